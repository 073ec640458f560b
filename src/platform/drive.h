#pragma once
// The kind of drive a path lives on and its free space, from the mount table
// and sysfs. Both sources can be pointed elsewhere for tests.
#include <cstdint>
#include <string>

namespace vidarc {

enum DriveType : int {
  DRIVE_UNKNOWN = 0,
  DRIVE_NO_ROOT_DIR = 1,
  DRIVE_REMOVABLE = 2,
  DRIVE_FIXED = 3,
  DRIVE_REMOTE = 4,
  DRIVE_CDROM = 5,
};

void SetMountTable(const std::string& path);  // default /proc/self/mounts
void SetSysfsRoot(const std::string& path);   // default /sys

DriveType GetDriveType(const std::string& path);

// Free bytes available to this user on the file system of `path`; false when
// it cannot be read.
bool GetFreeBytes(const std::string& path, uint64_t& freeBytes);

}  // namespace vidarc
