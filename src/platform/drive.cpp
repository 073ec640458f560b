/*
 * Answers drive questions from three sources read on each call: the mount table, sysfs and the
 * label folder. The setters replace their paths under one lock, and Folders copies all three
 * before any reading. GetDriveType picks the longest mount point holding a path and classifies it
 * with KindOf. ListDrives walks the table in order, filters and classifies each entry and looks up
 * its label, and GetFreeBytes asks statvfs directly.
 */
#include "platform/drive.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

namespace vidarc {
namespace {

// Guards the three path strings only; the files themselves are read after Folders has copied the
// paths, outside the lock.
std::mutex g_lock;
std::string g_mounts = "/proc/self/mounts";
std::string g_sysfs = "/sys";
std::string g_labels = "/dev/disk/by-label";

// Mount-table fields escape blanks as octal (\040).
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash followed by three octal digits becomes one byte, so \040 turns back into a
    // blank; anything else is kept as it stands.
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
  // The root holds every absolute path; other mounts match only at a separator, so /media/usb
  // covers /media/usb/a but not /media/usb2.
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
  // When the entry is not a partition or its sysfs link cannot be resolved, the name itself is
  // taken as the disk.
  return name;
}

struct MountLine {
  std::string dev, mnt, type;
};

std::vector<MountLine> ReadMounts(const std::string& table) {
  std::vector<MountLine> out;
  std::ifstream in(table);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    MountLine m;
    // Only device, mount point and type are used; a line with fewer fields is skipped, and an
    // unreadable table yields an empty list.
    if (!(ls >> m.dev >> m.mnt >> m.type)) continue;
    m.dev = Unescape(m.dev);
    m.mnt = Unescape(m.mnt);
    out.push_back(std::move(m));
  }
  return out;
}

bool IsRemoteType(const std::string& type) {
  static const std::set<std::string> kRemote = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs",
                                                "fuse.sshfs", "9p", "afs", "ncpfs", "davfs", "fuse.rclone"};
  return kRemote.count(type) != 0;
}

DriveType KindOf(const MountLine& m, const std::string& sysfs) {
  static const std::set<std::string> kOptical = {"iso9660", "udf"};
  // The checks run in order: network types, then optical file-system types, then, for /dev devices
  // only, the disk's name, its removable flag and its USB path. Anything left counts as fixed.
  if (IsRemoteType(m.type)) return DRIVE_REMOTE;
  if (kOptical.count(m.type)) return DRIVE_CDROM;
  if (m.dev.rfind("/dev/", 0) == 0) {
    std::string disk = BaseBlockDevice(m.dev, sysfs);
    if (disk.rfind("sr", 0) == 0) return DRIVE_CDROM;
    if (disk.rfind("ram", 0) == 0 || disk.rfind("zram", 0) == 0) return DRIVE_RAMDISK;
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

void Folders(std::string& mounts, std::string& sysfs, std::string& labels) {
  std::lock_guard<std::mutex> g(g_lock);
  mounts = g_mounts;
  sysfs = g_sysfs;
  labels = g_labels;
}

// The label whose link in the label folder leads to the device.
std::string LabelOf(const std::string& dev, const std::string& labels) {
  std::error_code ec;
  const auto want = std::filesystem::weakly_canonical(dev, ec);
  if (ec) return {};
  for (auto it = std::filesystem::directory_iterator(labels, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    // Read the link itself: its device need not exist for weakly_canonical
    // to follow it.
    std::error_code ec2;
    std::filesystem::path to = std::filesystem::read_symlink(it->path(), ec2);
    if (ec2) continue;
    // A relative link target is resolved from the label folder, as the link itself would be.
    if (to.is_relative()) to = it->path().parent_path() / to;
    if (std::filesystem::weakly_canonical(to, ec2) == want && !ec2) {
      // udev escapes blanks and other bytes as \xNN.
      const std::string raw = it->path().filename().string();
      std::string out;
      for (size_t i = 0; i < raw.size(); ++i) {
        // Each \xNN with two hex digits becomes one byte, so \x20 turns back into a blank.
        if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x' && std::isxdigit((unsigned char)raw[i + 2]) &&
            std::isxdigit((unsigned char)raw[i + 3])) {
          out += char(std::stoi(raw.substr(i + 2, 2), nullptr, 16));
          i += 3;
        } else {
          out += raw[i];
        }
      }
      return out;
    }
  }
  return {};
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

void SetLabelFolder(const std::string& path) {
  std::lock_guard<std::mutex> g(g_lock);
  g_labels = path;
}

DriveType GetDriveType(const std::string& path) {
  std::string mounts, sysfs, labels;
  Folders(mounts, sysfs, labels);
  // Relative and empty paths are answered before the table is read.
  if (path.empty() || path[0] != '/') return DRIVE_NO_ROOT_DIR;
  if (!std::ifstream(mounts)) return DRIVE_UNKNOWN;
  const MountLine* best = nullptr;
  const std::vector<MountLine> table = ReadMounts(mounts);
  for (const MountLine& m : table)
    if (IsUnder(path, m.mnt) && (!best || m.mnt.size() >= best->mnt.size())) best = &m;
  if (!best) return DRIVE_UNKNOWN;
  return KindOf(*best, sysfs);
}

std::vector<DriveEntry> ListDrives() {
  std::string mounts, sysfs, labels;
  Folders(mounts, sysfs, labels);
  std::vector<DriveEntry> out;
  std::set<std::string> seen;
  for (const MountLine& m : ReadMounts(mounts)) {
    if (m.dev.rfind("/dev/", 0) != 0 && !IsRemoteType(m.type)) continue;  // proc, tmpfs, overlay ...
    // A mount point already reported is skipped, so the first usable entry for it is the one
    // listed.
    if (m.mnt.empty() || m.mnt[0] != '/' || seen.count(m.mnt)) continue;
    const DriveType kind = KindOf(m, sysfs);
    if (kind == DRIVE_CDROM) continue;
    // The point is marked seen only after this check, so a later entry for the same point is still
    // tried when this one is refused.
    if (::access(m.mnt.c_str(), R_OK | X_OK) != 0) continue;
    seen.insert(m.mnt);
    out.push_back({m.mnt, m.dev.rfind("/dev/", 0) == 0 ? LabelOf(m.dev, labels) : std::string(), kind});
  }
  return out;
}

bool GetFreeBytes(const std::string& path, uint64_t& freeBytes) {
  struct statvfs st {};
  if (statvfs(path.c_str(), &st) != 0) return false;
  // f_bavail counts the blocks free to unprivileged users in units of f_frsize; both are widened
  // to 64 bits before the multiplication.
  freeBytes = uint64_t(st.f_bavail) * uint64_t(st.f_frsize);
  return true;
}

}  // namespace vidarc
