/*
 * Helpers that need no window: they convert byte counts to the program's disk units, read the free
 * and total space under a folder, fill and search the fixed table of monitor records, and decide
 * what an alarm notice does to the window.
 */
#include "app/mainservices.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>

#include "platform/drive.h"

namespace vidarc {

// Rounds down and clamps, so 2,048,000 bytes gives 2, and a count past INT_MAX units gives
// INT_MAX.
int BytesToMB(uint64_t bytes) {
  uint64_t mb = bytes / kDiskUnit;
  return mb > uint64_t(INT_MAX) ? INT_MAX : int(mb);
}

bool GetDiskSpaceMB(const std::string& location, int* freeMB, int* totalMB) {
  if (location.empty() || location[0] != '/') return false;
  if (GetDriveType(location) == DRIVE_CDROM) return false;
  // The data folder may not exist yet; its drive is that of its nearest
  // existing parent.
  std::filesystem::path p(location);
  std::error_code ec;
  while (!std::filesystem::exists(p, ec) && p.has_parent_path() && p != p.parent_path()) p = p.parent_path();
  if (GetDriveType(p.string()) == DRIVE_CDROM) return false;
  struct statvfs st {};
  if (statvfs(p.c_str(), &st) != 0) return false;
  uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
  if (freeMB) *freeMB = BytesToMB(uint64_t(st.f_bavail) * unit);
  if (totalMB) *totalMB = BytesToMB(uint64_t(st.f_blocks) * unit);
  return true;
}

void FillMonitorRecords(const std::vector<MonitorRecord>& found, MonitorRecord out[kMaxMonitors]) {
  // All four records are cleared first, so any record past those found is a zero rectangle that
  // matches no point in MonitorUnder.
  for (int i = 0; i < kMaxMonitors; ++i) out[i] = MonitorRecord{};
  size_t n = std::min(found.size(), size_t(kMaxMonitors));
  for (size_t i = 0; i < n; ++i) {
    out[i] = found[i];
    out[i].size = 72;
    out[i].device[sizeof out[i].device - 1] = 0;
  }
}

int MonitorUnder(const MonitorRecord records[kMaxMonitors], int x, int y) {
  for (int i = 0; i < kMaxMonitors; ++i) {
    const int* m = records[i].monitor;
    // Right and bottom are exclusive edges, as EnumMonitors stores them.
    if (x >= m[0] && x < m[2] && y >= m[1] && y < m[3]) return i;
  }
  return 0;
}

AlarmAction DecideAlarmNotice(const AlarmState& s) {
  // A minimised window is restored even with a dialog open, but a visible one is raised only when
  // nothing of the program is in front.
  if (s.maxAlarm == 0) return AlarmAction::kNone;
  if (s.minimised) return AlarmAction::kRestore;
  if (s.dialogOpen || s.fullScreen || s.appActive) return AlarmAction::kNone;
  return AlarmAction::kRaise;
}

}  // namespace vidarc
