#pragma once
// The kind of drive a path lives on and its free space, from the mount table
// and sysfs. Both sources can be pointed elsewhere for tests.
#include <cstdint>
#include <string>
#include <vector>

namespace vidarc {

enum DriveType : int {
  DRIVE_UNKNOWN = 0,
  DRIVE_NO_ROOT_DIR = 1,
  DRIVE_REMOVABLE = 2,
  DRIVE_FIXED = 3,
  DRIVE_REMOTE = 4,
  DRIVE_CDROM = 5,
  DRIVE_RAMDISK = 6,
};

void SetMountTable(const std::string& path);  // default /proc/self/mounts
void SetSysfsRoot(const std::string& path);   // default /sys
void SetLabelFolder(const std::string& path); // default /dev/disk/by-label

DriveType GetDriveType(const std::string& path);

// Free bytes available to this user on the file system of `path`; false when
// it cannot be read.
bool GetFreeBytes(const std::string& path, uint64_t& freeBytes);

// A mounted file system a user can copy to.
struct DriveEntry {
  std::string root;   // its mount point
  std::string label;  // its volume label, empty when it has none
  DriveType type = DRIVE_UNKNOWN;
};
// The mount points of real file systems (block devices and network shares)
// in the mount table's order, each once: optical drives, pseudo file systems
// and mount points this user cannot enter are left out. Volume labels come
// from the label folder's links.
std::vector<DriveEntry> ListDrives();

}  // namespace vidarc
