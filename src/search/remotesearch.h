#pragma once
// The remote search window: four tabs (Search, Backup, Log, Info), each with
// a menu strip at the left that opens one result panel at a time on the
// right. The window keeps its life (open, close, busy) and its panel host
// (CPanelHost, panelhost.h: the panel shown and its popups); its
// capabilities are classes of their own that it owns: what it reads of the
// recorder and the connection (CSearchRecorder, searchrecorder.h), the tabs
// and strips (CSearchTabs, searchtabs.h),
// the panel switching (CSearchPanelSwitch, searchpanelswitch.h), the
// requests and the replies they await (CSearchRequests, searchrequests.h),
// the month and day tables (CSearchTables, searchtables.h) and the log lists
// (CSearchLog, searchlog.h). Those make the panels and strips, which call
// back into them; so this header names them only, the panels and strips
// reach the three that make panels by their roles (searchroles.h), and the
// window's own source puts it all together. The window sends its requests
// through the connection's locked sender and takes the recorder's replies
// whole from the reply queue it registers with the connection; the panels
// are thin views over the models of this folder.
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
#include "net/searchstore.h"
#include "platform/messages.h"
#include "recordings/playlist.h"
#include "search/panelhost.h"
#include "search/searchrecorder.h"
#include "search/searchroles.h"
#include "search/searchwindow.h"
#include "setup/frame/channelstill.h"
#include "net/playstate.h"
#include "net/searchrecords.h"
#include "ui/skindialog.h"

namespace vidarc {

class CSkinButton;
class CSkinTextButton;
class CSearchLog;
class CSearchPanelSwitch;
class CSearchRequests;
class CSearchTables;
class CSearchTabs;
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

class CRemoteSearchDlg : public CSearchWindow {
 public:
  // What the window and its panels use of the main window (searchrecorder.h).
  using Links = SearchLinks;
  CRemoteSearchDlg(const Links& links, uint8_t alpha);
  ~CRemoteSearchDlg() override;

  // Runs the window modally.
  int DoModal();
  // Lays the window out and opens its first strip (DoModal does it; tests
  // call it and show the window themselves).
  void OnInitDialog();

  uint8_t m_byAlpha;
  uint8_t m_byBackup = 0;     // 1: open on the Backup strip with an A-B range
  int32_t m_nFromTime = 0;    // range to back up, local time values
  int32_t m_nToTime = 0;

  // ---- State the strips and panels share ----
  bool Busy() const { return m_bBusy; }
  void SetBusy(bool busy);
  // The connection, the facts read through it and the channels searched.
  CSearchRecorder& Recorder() { return m_recorder; }
  const CSearchRecorder& Recorder() const { return m_recorder; }
  // The month and day tables the recorder sent last.
  CSearchTables& Tables() { return *m_tables; }
  const CSearchTables& Tables() const { return *m_tables; }

  // ---- Tabs and their strips ----
  CSearchTabs& Tabs() { return *m_tabs; }
  const CSearchTabs& Tabs() const { return *m_tabs; }

  // ---- Panels ----
  // The panel shown, which it is, and its popups.
  CPanelHost& Panels() { return m_panels; }
  const CPanelHost& Panels() const { return m_panels; }
  // Which panel a strip button or a reply opens.
  ISearchPanelSwitch& PanelSwitch();
  // The log lists, their detail views and printing.
  ISearchLogLists& Log();
  const ISearchLogLists& Log() const;

  // ---- Requests and their replies ----
  ISearchRequests& Requests();

  // ---- Popups ----
  void OpenListPopup(CSkinPanel* panel, const PickListAsk& ask, QPoint at) override;
  void OpenTimePopup(CSkinPanel* panel, const TimePopupAsk& ask, QPoint at) override;
  void ClosePopups() override;

  // ---- Close and Cancel ----
  void OnClose();
  void OnCancelButton();

  // The reply the window waits for (0 none).
  uint16_t Awaited() const { return m_nAwaited; }

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnEraseBkgnd(QPainter& dc) override;

 private:
  friend class CSearchLog;
  friend class CSearchTabs;
  friend class CSearchRequests;
  // Ends the window however it closes (its frame, WM_CLOSE from itself or
  // the connection, OnClose); it leaves the play state as it is.
  void EndWindow() override;

  CSearchRecorder m_recorder;
  CReplyQueue m_replies;
  CReplyRegistration m_registration;
  CSkinTextButton* m_btnCancel = nullptr;
  CSkinButton* m_btnClose = nullptr;
  // The pieces are made in the window's constructor in this order, and go
  // in the reverse order.
  std::unique_ptr<CSearchTabs> m_tabs;
  std::unique_ptr<CSearchRequests> m_requests;
  // Replaced panels go at once.
  CPanelHost m_panels{this, CPanelHost::Retire::kNow};
  std::unique_ptr<CSearchPanelSwitch> m_switch;
  std::unique_ptr<CSearchTables> m_tables;
  bool m_bBusy = false;
  uint16_t m_nAwaited = 0;
  bool m_bEnded = false;
  bool m_bInitDone = false;
  std::unique_ptr<CSearchLog> m_log;
};

}  // namespace vidarc
