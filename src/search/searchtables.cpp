/*
 * Reloads the month and day tables from the connection's saved store, so a reopened playback
 * reuses them without asking the recorder again.
 */
#include "search/searchtables.h"

#include "net/searchstore.h"
#include "search/remotesearch.h"

namespace vidarc {

void CSearchTables::RestoreSavedTables(bool months) {
  ISearchConnection* c = m_dlg.Recorder().Connection();
  if (!c) return;
  if (months) {
    const auto bytes = c->Store().SavedMonths();
    m_months = ParseMonthRecords(bytes.data(), bytes.size());
  }
  const auto days = c->Store().SavedDays();
  m_days = ParseDayRecords(days.data(), days.size());
}

}  // namespace vidarc
