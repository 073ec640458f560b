#pragma once
// What the remote search window's panels and strips ask of the window's
// pieces that make panels: the panel switching (searchpanelswitch.h), the
// requests (searchrequests.h) and the log lists (searchlog.h). A piece makes
// the panels that call it, so the panels and strips reach each piece by its
// role alone, through the window's PanelSwitch(), Requests() and Log().
//
// User-interface thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "search/logpanels.h"
#include "search/logprint.h"
#include "search/logrecords.h"

class QPrinter;

namespace vidarc {

struct RemotePlayState;

// Which panel a strip button or a panel opens: shown again when it is
// already the window's panel, else made anew in place of the one before.
class ISearchPanelSwitch {
 public:
  virtual void ShowDateTimePanel() = 0;
  virtual void ShowChannelPanel() = 0;
  virtual void ShowEventIntervalPage() = 0;
  virtual void ShowBackupDateTimePanel() = 0;
  virtual void ShowBackupChannelPanel() = 0;
  virtual void ShowSystemInfoPanel() = 0;
  virtual void ShowTimeLinePanel(int year, int month, int day) = 0;
  // The month calendar on the month table the window holds (no request).
  virtual void ShowCalendarPanel() = 0;
  // The download calendar (shown again when it exists, else made anew) and
  // the download time range of a day.
  virtual void ShowBackupCalendarPanel() = 0;
  virtual void ShowBackupTimeLinePanel(int year, int month, int day) = 0;
  virtual void ShowEventList() = 0;

 protected:
  ~ISearchPanelSwitch() = default;
};

// The window's requests; each sets the window busy and names the reply it
// awaits, whose arrival opens the panel that shows it.
class ISearchRequests {
 public:
  // ---- Requests (busy is set by the caller first) ----
  virtual void RequestPlayMonthInfo() = 0;
  virtual void RequestTransMonthInfo() = 0;
  virtual void RequestLogInfo() = 0;
  virtual void RequestStatusInfo() = 0;
  // A request of a panel: PLAY_INFO_DAY_REQ and its kin.
  virtual bool SendRequest(uint16_t command, const uint8_t* body, size_t length, uint16_t awaited) = 0;
  // Play: hands the request to the connection and closes the window.
  virtual void StartPlay(uint16_t command, const std::array<uint8_t, 24>& body, const RemotePlayState& state,
                         bool saveTables) = 0;

 protected:
  ~ISearchRequests() = default;
};

// The log lists: the split log they list, the panels and detail views that
// show it, and printing a list.
class ISearchLogLists {
 public:
  // A log list by kind 0-6 (All, Power, Record, Operation, Client, Event,
  // Archive).
  virtual void ShowLogPanel(int kind) = 0;
  // The operation-log views behind Details, and the way back from them: the
  // record's number is selected again in the list it came from.
  virtual void ShowLogDetailPanel(const LogDetailOpen& open) = 0;
  virtual void ReturnFromLogDetail(const LogDetailOpen& open) = 0;
  // The split log the panels list, the viewer they list it for and the
  // number to select again.
  virtual const LogTable& LogRecords() const = 0;
  virtual LogViewer LogView() const = 0;
  virtual std::optional<uint32_t> LogReturnNumber() const = 0;
  // Prints a log list on the default printer; a missing printer or a
  // failed job is reported, an empty list prints nothing.
  virtual void PrintLog(const LogPrintJob& job) = 0;
  // Where printing goes and how its failures are told (tests print to a
  // file and collect the reports); by default the system's default printer
  // and a skinned box.
  using PrinterSource = std::function<std::unique_ptr<QPrinter>()>;
  using PrintReporter = std::function<void(LogPrintResult)>;
  virtual void SetPrinterSource(PrinterSource source) = 0;
  virtual void SetPrintReporter(PrintReporter reporter) = 0;

 protected:
  ~ISearchLogLists() = default;
};

}  // namespace vidarc
