/*
 * Checks how startup decides on player mode from the kind of drive a folder sits on, where the
 * default data folder goes, and the UTC offset. Each test points a process-wide setting (mount
 * table path, sysfs root, or an environment variable) at its own value and puts the old one back
 * at its end, so later tests see the host's settings.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/drive.h"
#include "util/text.h"

namespace vidarc {
namespace {

namespace fs = std::filesystem;

TEST(Startup, PlayerModeFromTheDriveKind) {
  QTemporaryDir dir;
  std::string root = TextToBytes(dir.path());
  // A mount table in the /proc/mounts line format: a fixed disk, a USB stick, a CD, and NFS and
  // CIFS shares.
  std::ofstream(root + "/mounts") << "/dev/sda2 / ext4 rw 0 0\n"
                                     "/dev/sdb /media/stick vfat rw 0 0\n"
                                     "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
                                     "server:/export /mnt/share nfs4 rw 0 0\n"
                                     "//nas/video /mnt/nas cifs rw 0 0\n";
  fs::create_directories(root + "/sys/devices/sda");
  fs::create_directories(root + "/sys/devices/sdb");
  std::ofstream(root + "/sys/devices/sda/removable") << "0\n";
  std::ofstream(root + "/sys/devices/sdb/removable") << "1\n";
  fs::create_directories(root + "/sys/block");
  // The /sys/block entries link to device folders holding each disk's removable flag.
  fs::create_symlink(root + "/sys/devices/sda", root + "/sys/block/sda");
  fs::create_symlink(root + "/sys/devices/sdb", root + "/sys/block/sdb");
  SetMountTable(root + "/mounts");
  SetSysfsRoot(root + "/sys");
  struct { const char* folder; bool player; } cases[] = {
      {"/opt/vidarc/bin", false},
      {"/media/stick/Player", true},
      {"/media/cdrom", true},
      {"/mnt/share/vidarc", true},
      {"/mnt/nas/vidarc", true},
      {"relative/folder", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    // The cases expect only a folder on the fixed, non-removable disk to be left out of player
    // mode.
    EXPECT_EQ(IsPlayerModeFolder(c.folder), c.player);
  }
  SetMountTable("/proc/self/mounts");
  SetSysfsRoot("/sys");
}

TEST(Startup, DefaultDataFolderUnderHome) {
  const char* old = std::getenv("VIDARC_HOME");
  std::string saved = old ? old : "";
  setenv("VIDARC_HOME", "/home/op", 1);
  ProgramSettings s;
  s.defFolder = "Site7";
  EXPECT_EQ(DefaultDataFolder(s), "/home/op/Site7");
  if (old) setenv("VIDARC_HOME", saved.c_str(), 1); else unsetenv("VIDARC_HOME");
}

// The offset is the standard one, in parts that each carry its sign.
TEST(Startup, UtcOffsetInANegativeHalfHourZone) {
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  setenv("TZ", "NST3:30NDT,M3.2.0,M11.1.0", 1);  // UTC-03:30, daylight saving in summer
  // tzset makes the C library read the changed TZ.
  tzset();
  int64_t winter = 1705320000;  // 2024-01-15 12:00 UTC
  int64_t summer = 1720872000;  // 2024-07-13 12:00 UTC
  // Both instants are expected to give the standard -3:30, even in summer: -3 h and -30 min, so
  // Seconds is -10800 - 1800 = -12600.
  for (int64_t t : {winter, summer}) {
    UtcOffset o = ComputeUtcOffset(t);
    EXPECT_EQ(o.h, -3);
    EXPECT_EQ(o.m, -30);
    EXPECT_EQ(o.s, 0);
    EXPECT_EQ(o.Seconds(), -12600);
  }
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace vidarc
