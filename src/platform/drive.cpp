#include "platform/drive.h"

#include <sys/statvfs.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

namespace vidarc {
namespace {

std::mutex g_lock;
std::string g_mounts = "/proc/self/mounts";
std::string g_sysfs = "/sys";

// Mount-table fields escape blanks as octal (\040).
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size()) {
      int v = 0;
      bool ok = true;
      for (size_t k = 1; k <= 3; ++k) {
        if (s[i + k] < '0' || s[i + k] > '7') { ok = false; break; }
        v = v * 8 + (s[i + k] - '0');
      }
      if (ok) { out += char(v); i += 3; continue; }
    }
    out += s[i];
  }
  return out;
}

bool IsUnder(const std::string& path, const std::string& mount) {
  if (mount == "/") return true;
  if (path.compare(0, mount.size(), mount) != 0) return false;
  return path.size() == mount.size() || path[mount.size()] == '/';
}

// /dev/sdb1 -> sdb; /dev/mmcblk0p1 -> mmcblk0; /dev/nvme0n1p2 -> nvme0n1.
std::string BaseBlockDevice(const std::string& dev, const std::string& sysfs) {
  std::string name = dev.substr(dev.find_last_of('/') + 1);
  std::error_code ec;
  // A partition's sysfs entry sits inside its disk's folder.
  auto link = std::filesystem::canonical(sysfs + "/class/block/" + name, ec);
  if (!ec && std::filesystem::exists(link / "partition", ec))
    return link.parent_path().filename().string();
  return name;
}

}  // namespace

void SetMountTable(const std::string& path) {
  std::lock_guard<std::mutex> g(g_lock);
  g_mounts = path;
}

void SetSysfsRoot(const std::string& path) {
  std::lock_guard<std::mutex> g(g_lock);
  g_sysfs = path;
}

DriveType GetDriveType(const std::string& path) {
  std::string mounts, sysfs;
  {
    std::lock_guard<std::mutex> g(g_lock);
    mounts = g_mounts;
    sysfs = g_sysfs;
  }
  if (path.empty() || path[0] != '/') return DRIVE_NO_ROOT_DIR;
  std::ifstream in(mounts);
  if (!in) return DRIVE_UNKNOWN;
  std::string line, bestDev, bestType, bestMount;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string dev, mnt, type;
    if (!(ls >> dev >> mnt >> type)) continue;
    mnt = Unescape(mnt);
    if (IsUnder(path, mnt) && mnt.size() >= bestMount.size()) {
      bestDev = Unescape(dev);
      bestType = type;
      bestMount = mnt;
    }
  }
  if (bestMount.empty()) return DRIVE_UNKNOWN;
  static const std::set<std::string> kRemote = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs",
                                                "fuse.sshfs", "9p", "afs", "ncpfs", "davfs", "fuse.rclone"};
  static const std::set<std::string> kOptical = {"iso9660", "udf"};
  if (kRemote.count(bestType)) return DRIVE_REMOTE;
  if (kOptical.count(bestType)) return DRIVE_CDROM;
  if (bestDev.rfind("/dev/", 0) == 0) {
    std::string disk = BaseBlockDevice(bestDev, sysfs);
    if (disk.rfind("sr", 0) == 0) return DRIVE_CDROM;
    std::ifstream rem(sysfs + "/block/" + disk + "/removable");
    int removable = 0;
    if (rem >> removable && removable == 1) return DRIVE_REMOVABLE;
    // USB sticks often report 0 there; their device path says USB.
    std::error_code ec;
    auto devpath = std::filesystem::canonical(sysfs + "/block/" + disk, ec);
    if (!ec && devpath.string().find("/usb") != std::string::npos) return DRIVE_REMOVABLE;
  }
  return DRIVE_FIXED;
}

bool GetFreeBytes(const std::string& path, uint64_t& freeBytes) {
  struct statvfs st {};
  if (statvfs(path.c_str(), &st) != 0) return false;
  freeBytes = uint64_t(st.f_bavail) * uint64_t(st.f_frsize);
  return true;
}

}  // namespace vidarc
