#pragma once
// The log lists of the remote search window: the split log they list, the
// kind shown last and the record to select again after a detail view, the
// log panels and detail views it opens, and printing a list. The window
// (CRemoteSearchDlg) owns one; the log reply is handed to it whole.
//
// Threads: user-interface thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "search/logpanels.h"
#include "search/logprint.h"
#include "search/logrecords.h"

class QPrinter;

namespace vidarc {

class CRemoteSearchDlg;

class CSearchLog {
 public:
  explicit CSearchLog(CRemoteSearchDlg& dlg) : m_dlg(dlg) {}
  CSearchLog(const CSearchLog&) = delete;
  CSearchLog& operator=(const CSearchLog&) = delete;

  // A log list by kind 0-6 (All, Power, Record, Operation, Client, Event,
  // Archive). It sends nothing: the All list is made by the log reply (or,
  // during a playback, from the connection's copy), the Event list always
  // lists the connection's copy, the others the window's table.
  void ShowLogPanel(int kind);
  // The operation-log views behind Details, and the way back from them: the
  // record's number is selected again in the list it came from.
  void ShowLogDetailPanel(const LogDetailOpen& open);
  void ReturnFromLogDetail(const LogDetailOpen& open);
  // The split log the panels list, the viewer they list it for, the log
  // kind shown last (-1 none) and the number to select again.
  const LogTable& LogRecords() const { return m_logTable; }
  LogViewer LogView() const;
  int LogKind() const { return m_nLogKind; }
  std::optional<uint32_t> LogReturnNumber() const { return m_nLogReturnNumber; }
  // The All list is asked for: the number to select again belongs to it
  // only when it was shown last.
  void AskAllLog();
  // The log reply: the table is made anew, the connection keeps a copy, and
  // the All list shows it.
  void OnLogInfo(const std::vector<uint8_t>& payload);
  // Prints a log list on the default printer; a missing printer or a
  // failed job is reported, an empty list prints nothing.
  void PrintLog(const LogPrintJob& job);
  // Where printing goes and how its failures are told (tests print to a
  // file and collect the reports); by default the system's default printer
  // and a skinned box.
  using PrinterSource = std::function<std::unique_ptr<QPrinter>()>;
  using PrintReporter = std::function<void(LogPrintResult)>;
  void SetPrinterSource(PrinterSource source) { m_printerSource = std::move(source); }
  void SetPrintReporter(PrintReporter reporter) { m_printReporter = std::move(reporter); }

 private:
  CRemoteSearchDlg& m_dlg;
  LogTable m_logTable = MakeLogTable({});
  int m_nLogKind = -1;
  std::optional<uint32_t> m_nLogReturnNumber;
  PrinterSource m_printerSource;
  PrintReporter m_printReporter;
};

}  // namespace vidarc
