#pragma once
// The log lists of the remote search window: the split log they list, the
// kind shown last and the record to select again after a detail view, the
// log panels and detail views it opens, and printing a list. The window
// (CRemoteSearchDlg) owns one; the log reply is handed to it whole.
//
// Threads: user-interface thread only.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "search/searchroles.h"

namespace vidarc {

class CRemoteSearchDlg;

class CSearchLog : public ISearchLogLists {
 public:
  explicit CSearchLog(CRemoteSearchDlg& dlg) : m_dlg(dlg) {}
  CSearchLog(const CSearchLog&) = delete;
  CSearchLog& operator=(const CSearchLog&) = delete;

  // It sends nothing: the All list is made by the log reply (or, during a
  // playback, from the connection's copy), the Event list always lists the
  // connection's copy, the others the window's table.
  void ShowLogPanel(int kind) override;
  void ShowLogDetailPanel(const LogDetailOpen& open) override;
  void ReturnFromLogDetail(const LogDetailOpen& open) override;
  const LogTable& LogRecords() const override { return m_logTable; }
  LogViewer LogView() const override;
  std::optional<uint32_t> LogReturnNumber() const override { return m_nLogReturnNumber; }
  void PrintLog(const LogPrintJob& job) override;
  void SetPrinterSource(PrinterSource source) override { m_printerSource = std::move(source); }
  void SetPrintReporter(PrintReporter reporter) override { m_printReporter = std::move(reporter); }

  // The log kind shown last (-1 none).
  int LogKind() const { return m_nLogKind; }
  // The All list is asked for: the number to select again belongs to it
  // only when it was shown last.
  void AskAllLog();
  // The log reply: the table is made anew, the connection keeps a copy, and
  // the All list shows it.
  void OnLogInfo(const std::vector<uint8_t>& payload);

 private:
  CRemoteSearchDlg& m_dlg;
  LogTable m_logTable = MakeLogTable({});
  int m_nLogKind = -1;
  std::optional<uint32_t> m_nLogReturnNumber;
  PrinterSource m_printerSource;
  PrintReporter m_printReporter;
};

}  // namespace vidarc
