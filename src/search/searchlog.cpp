/*
 * Keeps the log tab's state between panels: the parsed log table, the log kind shown, and the
 * entry number a detail view returns to. A log reply rebuilds the table, stores a copy on the
 * connection and shows the All list. ShowLogPanel reuses or replaces the shown panel. Detail views
 * open from the table by record index and return to their list. LogView and PrintLog reach rights
 * and printing through the owner.
 */
#include "search/searchlog.h"

#include "net/recorderrights.h"
#include "net/sessionfacts.h"
#include "net/searchstore.h"
#include "platform/printer.h"
#include "search/logviews.h"
#include "search/remotesearch.h"
#include "search/searchpanels.h"
#include "search/searchtabs.h"
#include "ui/messagedlg.h"

namespace vidarc {

void CSearchLog::AskAllLog() {
  // Switching from another kind forgets the return number, so the All list selects no remembered
  // entry.
  if (m_nLogKind != 0) m_nLogReturnNumber.reset();
  m_nLogKind = 0;
}

void CSearchLog::OnLogInfo(const std::vector<uint8_t>& payload) {
  const uint8_t* data = payload.data();
  const size_t size = payload.size();
  m_logTable = MakeLogTable(SplitLogRecords(data, size));
  // The raw payload is kept on the connection; ShowLogPanel rebuilds the table from this copy for
  // the Event list, and for the All list during a playback.
  if (ISearchConnection* c = m_dlg.Recorder().Connection()) c->Store().SetLogCopy(payload);
  // The All list is made anew; it selects the entry a detail view came
  // back from.
  m_dlg.Panels().DestroyExcept(nullptr);
  m_nLogKind = 0;
  ShowLogPanel(0);
}

void CSearchLog::ShowLogPanel(int kind) {
  // A kind out of range falls back to 0, the All list.
  if (kind < 0 || kind >= kLogPanelCount) kind = 0;
  // The return number belongs to one kind, so changing kind drops it.
  if (m_nLogKind != kind) m_nLogReturnNumber.reset();
  m_nLogKind = kind;
  const auto k = LogPanelKind(kind);
  // When the shown panel is already of this kind it is kept and only shown again after the popups
  // close, so its list and selection survive.
  if (auto* p = m_dlg.Panels().ShownAs<CRemoteLogPanel>(); p && p->Kind() == k) {
    m_dlg.ClosePopups();
    p->show();
    return;
  }
  m_dlg.Panels().DestroyExcept(nullptr);
  ISearchConnection* c = m_dlg.Recorder().Connection();
  // During a playback started from a log the All list comes from the
  // connection's copy; the Event list always does.
  if (c && ((k == LogPanelKind::kAll && m_dlg.Recorder().PlayState().Active()) || k == LogPanelKind::kEvent)) {
    const std::vector<uint8_t> copy = c->Store().LogCopy();
    m_logTable = MakeLogTable(SplitLogRecords(copy.data(), copy.size()));
  }
  CRemoteLogPanel* p = nullptr;
  switch (k) {
    case LogPanelKind::kAll: p = new CRemoteAllLogDlg(&m_dlg); break;
    case LogPanelKind::kPower: p = new CRemotePowerLogDlg(&m_dlg); break;
    case LogPanelKind::kRecord: p = new CRemoteRecordLogDlg(&m_dlg); break;
    case LogPanelKind::kOperation: p = new CRemoteOperationLogDlg(&m_dlg); break;
    case LogPanelKind::kClient: p = new CRemoteClientLogDlg(&m_dlg); break;
    case LogPanelKind::kEvent: p = new CRemoteEventLogDlg(&m_dlg); break;
    case LogPanelKind::kArchive: p = new CRemoteArchiveLogDlg(&m_dlg); break;
  }
  m_dlg.m_panels.Put(p);
  p->show();
}

void CSearchLog::ShowLogDetailPanel(const LogDetailOpen& open) {
  m_dlg.Panels().DestroyExcept(nullptr);
  // With no table, or an index outside it, the detail view gets a null record.
  const RemoteLogRecord* r = m_logTable && open.recordIndex >= 0 && size_t(open.recordIndex) < m_logTable->size()
                                 ? &(*m_logTable)[size_t(open.recordIndex)]
                                 : nullptr;
  CSearchPanel* p = nullptr;
  switch (open.view) {
    case LogDetailView::kList: p = m_dlg.m_panels.Put(new CLogDetailDlg(&m_dlg, open, r)); break;
    case LogDetailView::kSchedule: p = m_dlg.m_panels.Put(new CLogScheduleDlg(&m_dlg, open, r)); break;
    case LogDetailView::kRegion: p = m_dlg.m_panels.Put(new CLogRegionDlg(&m_dlg, open, r)); break;
  }
  if (p) p->show();
}

void CSearchLog::ReturnFromLogDetail(const LogDetailOpen& open) {
  // Remembers the entry's log number so that the list reopened below can select it.
  if (m_logTable && open.recordIndex >= 0 && size_t(open.recordIndex) < m_logTable->size())
    m_nLogReturnNumber = (*m_logTable)[size_t(open.recordIndex)].LogNo();
  const LogReturn back = LogReturnFor(open.listKind);
  if (back.requestAll) {
    // While a request is pending no new one is sent, and the detail view stays shown.
    if (m_dlg.Busy()) return;
    // The list is asked for again; its strip button shows it.
    if (CSearchStrip* strip = m_dlg.Tabs().Strip(); strip && strip->Tab() == SearchTab::kLog) strip->Press(0);
    else m_dlg.Requests().RequestLogInfo();
    return;
  }
  ShowLogPanel(int(back.panel));
}

LogViewer CSearchLog::LogView() const {
  // Without an owner and a connection, or without facts or rights, the viewer is built as not
  // connected with slot 0.
  const bool connected = m_dlg.Recorder().Links().owner && m_dlg.Recorder().Connection();
  const CSessionFacts* facts = connected ? m_dlg.Recorder().Links().owner->Facts() : nullptr;
  const CRecorderRights* rights = connected ? m_dlg.Recorder().Links().owner->Rights() : nullptr;
  if (!facts || !rights) return MakeLogViewer(false, false, 0);
  return MakeLogViewer(true, facts->IsNewerFirmware(), rights->UserSlot());
}

void CSearchLog::PrintLog(const LogPrintJob& job) {
  // An empty list starts no job and needs no report.
  if (job.rowCount <= 0) return;
  std::unique_ptr<QPrinter> printer = m_printerSource ? m_printerSource() : OpenDefaultPrinter();
  const LogPrintResult r = PrintLogJob(printer.get(), job);
  // Only a missing printer or a failed job is reported; any other result ends quietly.
  if (r != LogPrintResult::kNoPrinter && r != LogPrintResult::kFailed) return;
  // When a reporter is set, it takes the result instead of the status box.
  if (m_printReporter) return m_printReporter(r);
  StatusBoxContent box;
  box.lines.push_back(r == LogPrintResult::kNoPrinter ? QStringLiteral("No default printer is set up.")
                                                      : QStringLiteral("The log could not be printed."));
  RunSkinStatusBox(&m_dlg, m_dlg.m_byAlpha, box);
}

}  // namespace vidarc
