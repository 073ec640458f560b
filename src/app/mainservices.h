#pragma once
// Small services of the main window that need no window: disk space of the
// data folder, the monitor records and what an alarm notice does.
#include <cstdint>
#include <string>
#include <vector>

namespace vidarc {

// Disk space is counted in units of 1,024,000 bytes.
constexpr uint64_t kDiskUnit = 1024000;
int BytesToMB(uint64_t bytes);

// Free and total space of the file system that holds `location` (the nearest
// folder of it that exists). False, with both outputs untouched, on an
// optical disc or when the space cannot be read.
bool GetDiskSpaceMB(const std::string& location, int* freeMB, int* totalMB);

// One monitor as the display window needs it for full screen.
struct MonitorRecord {
  uint32_t size = 72;
  int monitor[4] = {};  // left, top, right, bottom
  int work[4] = {};     // the part not taken by panels
  uint32_t flags = 0;   // 1: the primary monitor
  char device[32] = {};
};
constexpr int kMaxMonitors = 4;

// Fills the records from the monitors found, at most four, zeroing the rest.
// Every enumeration starts again at the first record.
void FillMonitorRecords(const std::vector<MonitorRecord>& found, MonitorRecord out[kMaxMonitors]);
// The monitor under a point (the main window's centre): the first record
// whose monitor rectangle holds it; 0 when none does.
int MonitorUnder(const MonitorRecord records[kMaxMonitors], int x, int y);

// What an alarm notice does to the main window.
enum class AlarmAction { kNone, kRestore, kRaise };
struct AlarmState {
  int maxAlarm = 0;          // the setting: 0 leaves the window alone
  bool minimised = false;
  bool dialogOpen = false;   // a dialog of the program that must keep the front
  bool fullScreen = false;   // the display window fills the screen
  bool appActive = false;    // the program itself is in front
};
AlarmAction DecideAlarmNotice(const AlarmState& s);

}  // namespace vidarc
