#pragma once
// The Log strip's panels: the seven log lists over the window's split
// table, the operation-log detail list, and the schedule and motion-region
// views of an operation entry. Thin views over logrecords/logrows/logpanels/
// logdetails; the window holds the table and does the requests.
//
// User-interface thread only.
#include <QTimer>

#include "search/logdetails.h"
#include "search/logpanels.h"
#include "search/logprint.h"
#include "search/logrows.h"
#include "search/searchpanels.h"

class QTreeView;

namespace vidarc {

class CMotionAreaCtrl;
class CScheduleGridCtrl;

// One log list (232-238): the list 914 of the rows the panel shows, Print
// 480 and, by kind, Details and Play.
class CRemoteLogPanel : public CSearchPanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kRemoteLog;
  CRemoteLogPanel(CRemoteSearchDlg* owner, LogPanelKind kind);
  LogPanelKind Kind() const { return m_kind; }
  const LogListModel& Model() const { return *m_model; }
  QTreeView* View() const { return m_view; }
  const LogPanelSelection& Selection() const { return m_sel; }
  // The list row shown selected; -1 none.
  int SelectedRow() const;
  // Selects a row as a click does (-1 clears).
  void SelectRow(int row);
  CSkinTextButton* PrintButton() const { return m_btnPrint; }
  CSkinTextButton* DetailsButton() const { return m_btnDetails; }
  CSkinTextButton* PlayButton() const { return m_btnPlay; }

  void OnPrintLog();
  void OnLogDetails();
  void OnLogPlay();

 private:
  void OnCurrentChanged(int row);
  void Refresh();

  LogPanelKind m_kind;
  std::unique_ptr<LogListModel> m_model;
  QTreeView* m_view = nullptr;
  CSkinTextButton* m_btnPrint = nullptr;
  CSkinTextButton* m_btnDetails = nullptr;
  CSkinTextButton* m_btnPlay = nullptr;
  LogPanelSelection m_sel;
};

// The panels by their own names.
class CRemoteAllLogDlg : public CRemoteLogPanel {
 public:
  explicit CRemoteAllLogDlg(CRemoteSearchDlg* o) : CRemoteLogPanel(o, LogPanelKind::kAll) {}
};
class CRemotePowerLogDlg : public CRemoteLogPanel {
 public:
  explicit CRemotePowerLogDlg(CRemoteSearchDlg* o) : CRemoteLogPanel(o, LogPanelKind::kPower) {}
};
class CRemoteRecordLogDlg : public CRemoteLogPanel {
 public:
  explicit CRemoteRecordLogDlg(CRemoteSearchDlg* o) : CRemoteLogPanel(o, LogPanelKind::kRecord) {}
};
class CRemoteOperationLogDlg : public CRemoteLogPanel {
 public:
  explicit CRemoteOperationLogDlg(CRemoteSearchDlg* o) : CRemoteLogPanel(o, LogPanelKind::kOperation) {}
};
class CRemoteClientLogDlg : public CRemoteLogPanel {
 public:
  explicit CRemoteClientLogDlg(CRemoteSearchDlg* o) : CRemoteLogPanel(o, LogPanelKind::kClient) {}
};
class CRemoteEventLogDlg : public CRemoteLogPanel {
 public:
  explicit CRemoteEventLogDlg(CRemoteSearchDlg* o) : CRemoteLogPanel(o, LogPanelKind::kEvent) {}
};
class CRemoteArchiveLogDlg : public CRemoteLogPanel {
 public:
  explicit CRemoteArchiveLogDlg(CRemoteSearchDlg* o) : CRemoteLogPanel(o, LogPanelKind::kArchive) {}
};

// The views below read the record of the opening values from the window's
// table, which the window hands them (null: a record outside the table,
// nothing shown); only a new log request replaces the table, and every
// request closes the view first.

// The detail list (997): the record's row, an empty row and the change.
class CLogDetailDlg : public CSearchPanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kLogDetail;
  CLogDetailDlg(CRemoteSearchDlg* owner, const LogDetailOpen& open, const RemoteLogRecord* record);
  const LogDetailOpen& Open() const { return m_open; }
  const LogDetailList& Details() const { return m_list; }
  QTreeView* View() const { return m_view; }
  CSkinTextButton* RegionButton() const { return m_btnRegion; }
  void OnRegion();
  void OnPrev();

 private:
  LogDetailOpen m_open;
  LogDetailList m_list;
  QTreeView* m_view = nullptr;
  CSkinTextButton* m_btnRegion = nullptr;
};

// The old and new weekly tables of sub-types 15 (mode 0) and 20 (mode 1).
class CLogScheduleDlg : public CSearchPanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kLogSchedule;
  CLogScheduleDlg(CRemoteSearchDlg* owner, const LogDetailOpen& open, const RemoteLogRecord* record);
  ~CLogScheduleDlg() override;
  // Shows the old (false) or new (true) table.
  void ShowTable(bool newTable);
  bool ShowsNew() const { return m_bShowsNew; }
  CScheduleGridCtrl* Grid() const { return m_grid; }
  const ScheduleTable& Working() const { return m_working; }
  void OnPrev();

 protected:
  void PaintPanel(QPainter& p) override;

 private:
  LogDetailOpen m_open;
  ScheduleTable m_old{}, m_new{}, m_working{};
  CScheduleGridCtrl* m_grid = nullptr;
  CSkinTextButton* m_btnOld = nullptr;
  CSkinTextButton* m_btnNew = nullptr;
  bool m_bShowsNew = true;
};

// The old and new motion masks of a sub-type 17 entry over the camera's
// picture, grabbed again every 100 ms (timer 21083).
class CLogRegionDlg : public CSearchPanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kLogRegion;
  static constexpr int kTimerId = 21083;
  static constexpr int kTimerMs = 100;
  CLogRegionDlg(CRemoteSearchDlg* owner, const LogDetailOpen& open, const RemoteLogRecord* record);
  ~CLogRegionDlg() override;
  void ShowMask(bool newMask);
  bool ShowsNew() const { return m_bShowsNew; }
  CMotionAreaCtrl* Grid() const { return m_grid; }
  int Channel() const { return m_nChannel; }
  // One tick of the timer: grab the picture again and repaint.
  void OnTimer();
  void OnPrev();

 private:
  void Grab();
  LogDetailOpen m_open;
  RegionGrid m_old{}, m_new{};
  // The control's mask: the shown grid laid out for camera 0.
  std::array<uint8_t, kRegionCellCount> m_shown{};
  CMotionAreaCtrl* m_grid = nullptr;
  CSkinTextButton* m_btnOld = nullptr;
  CSkinTextButton* m_btnNew = nullptr;
  QTimer m_timer;
  int m_nChannel = 0;
  bool m_bShowsNew = true;
};

}  // namespace vidarc
