#pragma once
// The year and month state of the remote search window: the month table
// (which days of a month have recordings) and the day table (the recordings
// of a day) the recorder sent last, which the calendars, time lines and
// event lists are made from. The window (CRemoteSearchDlg) owns one and
// fills it from the replies.
//
// Threads: user-interface thread only.
#include <vector>

#include "net/searchrecords.h"

namespace vidarc {

class CRemoteSearchDlg;

class CSearchTables {
 public:
  explicit CSearchTables(CRemoteSearchDlg& dlg) : m_dlg(dlg) {}
  CSearchTables(const CSearchTables&) = delete;
  CSearchTables& operator=(const CSearchTables&) = delete;

  const std::vector<MonthRecord>& MonthTable() const { return m_months; }
  const std::vector<DayRecord>& DayTable() const { return m_days; }
  // Reopening during a playback: the saved tables come back.
  void RestoreSavedTables(bool months);

  std::vector<MonthRecord> m_months;
  std::vector<DayRecord> m_days;

 private:
  CRemoteSearchDlg& m_dlg;
};

}  // namespace vidarc
