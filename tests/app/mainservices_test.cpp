/*
 * Tests the window's free helpers apart from any window. BytesToMB sizes disks in units of
 * 1,024,000 bytes. GetDiskSpaceMB reads the mount table that SetMountTable points at.
 * FillMonitorRecords copies found monitors into a fixed array and clears what is left.
 * MonitorUnder finds the monitor holding a point. DecideAlarmNotice picks an alarm action from an
 * AlarmState.
 */
#include "app/mainservices.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <fstream>

#include "platform/drive.h"
#include "util/text.h"

namespace vidarc {
namespace {

TEST(MainServices, DiskUnitIs1024000Bytes) {
  EXPECT_EQ(BytesToMB(4096ull * 1000000ull), 4000);  // 4096-byte clusters, 1,000,000 free
  // The result is truncated: one byte short of a unit gives 0, and 1,048,576 bytes (1.024 units)
  // gives 1.
  EXPECT_EQ(BytesToMB(1024000ull - 1), 0);
  EXPECT_EQ(BytesToMB(1048576ull), 1);
  // A byte count too large for an int is clamped to INT_MAX rather than wrapping.
  EXPECT_EQ(BytesToMB(~0ull), INT_MAX);
}

TEST(MainServices, DiskSpaceOfTheDataFolder) {
  QTemporaryDir dir;
  std::string root = TextToBytes(dir.path());
  int freeMB = -1, totalMB = -1;
  // A folder not made yet counts on its parent's drive.
  ASSERT_TRUE(GetDiskSpaceMB(root + "/Vidarc/not/yet", &freeMB, &totalMB));
  EXPECT_GE(freeMB, 0);
  EXPECT_GE(totalMB, freeMB);
  EXPECT_GT(totalMB, 0);
}

TEST(MainServices, DiskSpaceFailuresLeaveTheOutputs) {
  QTemporaryDir dir;
  std::string root = TextToBytes(dir.path());
  // Only / and a read-only iso9660 mount are listed; the expectations below show a folder on the
  // latter is refused.
  std::ofstream(root + "/mounts") << "/dev/sda2 / ext4 rw 0 0\n/dev/sr0 /media/cdrom iso9660 ro 0 0\n";
  SetMountTable(root + "/mounts");
  int freeMB = 7, totalMB = 9;
  EXPECT_FALSE(GetDiskSpaceMB("/media/cdrom/Vidarc", &freeMB, &totalMB));
  EXPECT_FALSE(GetDiskSpaceMB("", &freeMB, &totalMB));
  EXPECT_FALSE(GetDiskSpaceMB("relative/Vidarc", &freeMB, &totalMB));
  // None of the three refusals writes to the outputs, so the sentinel values 7 and 9 survive.
  EXPECT_EQ(freeMB, 7);
  EXPECT_EQ(totalMB, 9);
  SetMountTable("/proc/self/mounts");
}

TEST(MainServices, MonitorRecords) {
  std::vector<MonitorRecord> found(5);
  for (int i = 0; i < 5; ++i) {
    found[i].monitor[2] = 1920 * (i + 1);
    std::strcpy(found[i].device, ("SCREEN" + std::to_string(i)).c_str());
  }
  MonitorRecord out[kMaxMonitors];
  FillMonitorRecords(found, out);
  EXPECT_EQ(out[3].monitor[2], 1920 * 4);  // the fifth changes nothing
  EXPECT_STREQ(out[3].device, "SCREEN3");
  // A later enumeration with one monitor starts again and clears the rest.
  FillMonitorRecords({found[1]}, out);
  EXPECT_EQ(out[0].monitor[2], 1920 * 2);
  EXPECT_EQ(out[0].size, 72u);
  EXPECT_EQ(out[1].monitor[2], 0);
  EXPECT_EQ(out[3].device[0], 0);
}

TEST(MainServices, MonitorUnderThePoint) {
  MonitorRecord m[kMaxMonitors];
  // Each rect is left, top, right, bottom; the second monitor spans x 1920 to 3200 and y -200 to
  // 824.
  const int rects[2][4] = {{0, 0, 1920, 1080}, {1920, -200, 3200, 824}};
  for (int i = 0; i < 2; ++i) std::copy(rects[i], rects[i] + 4, m[i].monitor);
  struct Case {
    int x, y, want;
  } cases[] = {{960, 540, 0}, {1919, 1079, 0}, {1920, 0, 1}, {2500, -100, 1},
               {1920, 900, 0},  // below the second monitor: none holds it
               {-5, 10, 0}};
  for (const Case& c : cases) EXPECT_EQ(MonitorUnder(m, c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST(MainServices, AlarmNotice) {
  // As the case names show, the fields are the alarm setting, then minimised, a dialog open, full
  // screen and the program itself in front.
  struct { const char* what; AlarmState s; AlarmAction want; } cases[] = {
      {"setting off, even minimised", {0, true, false, false, false}, AlarmAction::kNone},
      {"minimised restores even with a dialog open", {1, true, true, false, true}, AlarmAction::kRestore},
      {"another program in front", {1, false, false, false, false}, AlarmAction::kRaise},
      {"the program itself in front", {1, false, false, false, true}, AlarmAction::kNone},
      {"a dialog open", {1, false, true, false, false}, AlarmAction::kNone},
      {"full screen", {2, false, false, true, false}, AlarmAction::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecideAlarmNotice(c.s), c.want);
  }
}

}  // namespace
}  // namespace vidarc
