#pragma once
// The remote search window: four tabs (Search, Backup, Log, Info), each with
// a menu strip at the left that opens one result panel at a time on the
// right. The window sends its requests through the connection's locked
// sender and takes the recorder's replies whole from the reply queue it
// registers with the connection; the panels are thin views over the models
// of this folder.
//
// Threads: user-interface thread only. The connection's receive thread
// never touches the window: it posts whole replies to the queue, which the
// window takes when WM_RECORDER_REPLY arrives.
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "net/recorderwindow.h"
#include "platform/messages.h"
#include "recordings/playlist.h"
#include "search/logpanels.h"
#include "search/logprint.h"
#include "search/logrecords.h"
#include "search/panelhost.h"
#include "net/playstate.h"
#include "net/searchrecords.h"
#include "ui/skindialog.h"

namespace vidarc {

class CSkinButton;
class CSkinTextButton;
class CSearchPanel;
class CSearchStrip;
class CRemotePickListDlg;
class CRemoteTimeSliderDlg;
class ISearchConnection;
struct PickListAsk;
struct TimePopupAsk;


// The panel templates, also the panels' numbers in tests.
enum PanelTemplate : int {
  kPanelDateTime = 224,
  kPanelEvent = 225,
  kPanelCalendar = 226,
  kPanelTimeLine = 227,
  kPanelBackupDateTime = 228,
  kPanelBackupEvent = 229,
  kPanelAllLog = 232,
  kPanelOperationLog = 233,
  kPanelEventLog = 234,
  kPanelPowerLog = 235,
  kPanelClientLog = 236,
  kPanelRecordLog = 237,
  kPanelArchiveLog = 238,
  kPanelSystemInfo = 239,
  kPanelStatusInfo = 240,
  kPanelBackupChannel = 980,
  kPanelChannel = 981,
  kPanelBackupTimeLine = 1021,
  kPanelBackupCalendar = 1022,
  kPanelEventInterval = 1026,
};

enum class SearchTab : int { kNone = -1, kSearch = 0, kBackup = 1, kLog = 2, kInfo = 3 };

// What opening the window does, from the recorder's version and the
// account's rights (a rule, so that it is tested as a table).
struct SearchOpenFacts {
  bool connected = false;
  bool newer = false;         // recorder version at least 1.1
  bool searchRight = true;
  bool backupRight = true;
  bool transferOn = false;
  bool rangeBackup = false;   // opened with an A-B range
  bool playFromLog = false;   // the running playback came from a log list
};
struct SearchOpenPlan {
  std::array<bool, 4> tabEnabled{true, true, true, true};
  SearchTab strip = SearchTab::kNone;
  bool close = false;
};
SearchOpenPlan PlanSearchOpening(const SearchOpenFacts& f);
// WM_RIGHT_TABS (0 both rights, 1 backup only, 2 search only) with the
// strip shown.
SearchOpenPlan PlanRightTabs(const SearchOpenFacts& f, int which, SearchTab shown);

class CRemoteSearchDlg : public CSkinDialog, public IPanelWindow {
 public:
  CRemoteSearchDlg(IRecorderWindowOwner* owner, uint8_t alpha);
  ~CRemoteSearchDlg() override;

  // Runs the window modally.
  int DoModal();
  // Lays the window out and opens its first strip (DoModal does it; tests
  // call it and show the window themselves).
  void OnInitDialog();

  IRecorderWindowOwner* m_pOwner;
  uint8_t m_byAlpha;
  uint8_t m_byBackup = 0;     // 1: open on the Backup strip with an A-B range
  int32_t m_nFromTime = 0;    // range to back up, local time values
  int32_t m_nToTime = 0;

  // ---- State the strips and panels share ----
  bool Busy() const { return m_bBusy; }
  void SetBusy(bool busy);
  uint32_t ChannelMask() const { return m_nChannelMask; }
  void SetChannelMask(uint32_t mask) { m_nChannelMask = mask; }
  int ChannelCount() const;
  int DateFormat() const;
  const std::vector<MonthRecord>& MonthTable() const { return m_months; }
  const std::vector<DayRecord>& DayTable() const { return m_days; }
  ISearchConnection* Connection() const;
  RemotePlayState PlayState() const;
  void ClearPlayState();
  bool Newer() const;
  // Above 1.1: the recorder keeps an archive log.
  bool NewerRecorder() const;
  // A local recording plays: the Play buttons look disabled.
  bool LocalPlayerRuns() const;

  // ---- Tabs ----
  void OnSearchTab();
  void OnBackupTab();
  void OnLogTab();
  void OnInfoTab();
  void OnRightTabs(int which);
  SearchTab ShownTab() const;
  CSkinButton* TabButton(SearchTab t) const { return m_tabs[size_t(t)]; }
  CSearchStrip* Strip() const;

  // ---- Panels ----
  CSkinPanel* Panel() const { return m_panels.Panel(); }
  int PanelTemplateShown() const { return m_panels.TemplateShown(); }
  void DestroyPanelsExcept(CSkinPanel* keep) { m_panels.DestroyExcept(keep); }
  void ShowDateTimePanel();
  void ShowChannelPanel();
  void ShowEventIntervalPage();
  void ShowBackupDateTimePanel();
  void ShowBackupChannelPanel();
  void ShowSystemInfoPanel();
  void ShowTimeLinePanel(int year, int month, int day);
  // The month calendar on the month table the window holds (no request).
  void ShowCalendarPanel();
  // The download calendar (shown again when it exists, else made anew) and
  // the download time range of a day.
  void ShowBackupCalendarPanel();
  void ShowBackupTimeLinePanel(int year, int month, int day);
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
  void ShowEventList();
  // Reopening during a playback: the saved tables come back.
  void RestoreSavedTables(bool months);

  // ---- Requests (busy is set by the caller first) ----
  void RequestPlayMonthInfo();
  void RequestTransMonthInfo();
  void RequestLogInfo();
  void RequestStatusInfo();
  // A request of a panel: PLAY_INFO_DAY_REQ and its kin.
  bool SendRequest(uint16_t command, const uint8_t* body, size_t length, uint16_t awaited);
  // Play: hands the request to the connection and closes the window.
  void StartPlay(uint16_t command, const std::array<uint8_t, 24>& body, const RemotePlayState& state,
                 bool saveTables);

  // ---- Popups ----
  void OpenListPopup(CSkinPanel* panel, const PickListAsk& ask, QPoint at) override;
  void OpenTimePopup(CSkinPanel* panel, const TimePopupAsk& ask, QPoint at) override;
  void ClosePopups() override;
  void RoutePopupList(CSkinPanel* panel, int kind, int index) { m_panels.RouteList(panel, kind, index); }
  void RoutePopupTime(CSkinPanel* panel, int kind, int h, int m, int s) { m_panels.RouteTime(panel, kind, h, m, s); }
  CRemotePickListDlg* ListPopup() const { return m_panels.ListPopup(); }
  CRemoteTimeSliderDlg* TimePopup() const { return m_panels.TimePopup(); }

  // ---- Close and Cancel ----
  void OnClose();
  void OnCancelButton();

  // The reply the window waits for (0 none).
  uint16_t Awaited() const { return m_nAwaited; }

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnEraseBkgnd(QPainter& dc) override;
  void mousePressEvent(QMouseEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void OnReply(const RecorderReply& reply);
  void ShowStrip(SearchTab tab);
  // Deletes the shown strip; the Backup strip takes the A-B range with it.
  void CloseStrip();
  template <class P, class... A>
  P* OpenPanel(A&&... args);
  void EndWindow();

  CReplyQueue m_replies;
  CReplyRegistration m_registration;
  std::array<CSkinButton*, 4> m_tabs{};
  CSkinTextButton* m_btnCancel = nullptr;
  CSkinButton* m_btnClose = nullptr;
  QPointer<CSearchStrip> m_pStrip;
  // Replaced panels go at once.
  CPanelHost m_panels{this, CPanelHost::Retire::kNow};
  std::vector<MonthRecord> m_months;
  std::vector<DayRecord> m_days;
  bool m_bBusy = false;
  uint16_t m_nAwaited = 0;
  uint32_t m_nChannelMask = 0;
  bool m_bEnded = false;
  bool m_bInitDone = false;
  LogTable m_logTable = MakeLogTable({});
  int m_nLogKind = -1;
  std::optional<uint32_t> m_nLogReturnNumber;
  PrinterSource m_printerSource;
  PrintReporter m_printReporter;
};

}  // namespace vidarc
