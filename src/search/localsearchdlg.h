#pragma once
// The local search window: four tabs (Search, Log, Info, Backup), each with a
// strip at the left that opens one panel at a time on the right; the Search
// strip's panels find the local recordings of the Download folder by date,
// event, calendar and time line, and file, and play them. The panels are thin
// views over the models of recordings/localsearch.h and the shared search
// models; a panel's Play posts WM_LOCAL_PLAY, which carries a copy of its
// request, and the window hands it to the owner's one road to local playback.
// The panels that show what the sets hold (calendar, events, file list) get
// them read off the window's thread: the panel waits hidden, the window's
// busy text showing, until they are read.
//
// Threads: user-interface thread only; the sets are read by a job
// (recordings/setread.h) that posts WM_LOCAL_READ_DONE.
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "search/localsearchowner.h"
#include "recordings/localsearch.h"
#include "recordings/playlist.h"
#include "recordings/playorigin.h"
#include "recordings/setread.h"
#include "search/calendarmodel.h"
#include "search/gotodate.h"
#include "search/panelhost.h"
#include "search/searchpanels.h"
#include "search/searchwindow.h"
#include "search/timeline.h"
#include "ui/skindialog.h"

class QTreeView;
class QStandardItemModel;

namespace vidarc {

class CSkinButton;
class CSkinTextButton;
class CRemotePickListDlg;
class CRemoteTimeSliderDlg;

class CLocalSearchDlg;

// Panel templates, also their numbers in tests.
enum LocalPanelTemplate : int {
  kLocalCalendar = 135,
  kLocalTimeLine = 136,
  kLocalEvent = 139,
  kLocalDateTime = 140,
  kLocalLog = 141,
  kLocalInfo = 142,
  kLocalBookmark = 1023,
  kLocalBackup = 1030,
  kLocalFileList = 10028,
};

enum class LocalTab : int { kSearch = 0, kLog = 1, kInfo = 2, kBackup = 3 };

// A panel that shows what the Download folder's sets hold: the window hands
// it their summaries once they are read.
class ILocalSetsPanel {
 public:
  virtual void SetsRead(std::vector<std::shared_ptr<const SetSummary>> sets) = 0;

 protected:
  ~ILocalSetsPanel() = default;
};

// The base of the local window's panels.
class CLocalPanel : public CSkinPanel {
 public:
  CLocalPanel(CLocalSearchDlg* owner, int templateId, uint32_t skin);

 protected:
  // Id 482 is Play, on the Play button's bitmaps.
  CSkinTextButton* MakeButton(int id, uint32_t textId, const char* fallback, QRect r);
  CLocalSearchDlg* m_pOwner;
};

// The slots the bookmark, log, information and backup panels fill: an empty
// panel of the right template until those panels are built.
class CLocalSlotPanel : public CLocalPanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kLocalSlot;
  CLocalSlotPanel(CLocalSearchDlg* owner, int templateId);
};

class CLocalCalendarDlg : public CCalendarPanel, public ILocalSetsPanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kLocalCalendar;
  explicit CLocalCalendarDlg(CLocalSearchDlg* owner);
  const LocalYearMarks& Marks() const { return m_marks; }
  void ClickDay(int day) override;
  void SetsRead(std::vector<std::shared_ptr<const SetSummary>> sets) override;

 protected:
  bool Busy() const override { return !m_bRead; }

 private:
  YearMarks MarksOf(int year);
  CLocalSearchDlg* m_pOwner;
  std::vector<std::shared_ptr<const SetSummary>> m_sets;
  bool m_bRead = false;
  LocalYearMarks m_marks;
};

class CLocalTimeLineDlg : public CDayTimeLinePanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kLocalTimeLine;
  CLocalTimeLineDlg(CLocalSearchDlg* owner, int year, int month, int day, DaySegmentList list);
  const DaySegmentList& Segments() const { return m_list; }
  CSkinTextButton* PlayButton() const { return m_btnPlay; }
  void Play() override;
  void Prev() override;

 protected:
  int DateFormat() const override;

 private:
  CLocalSearchDlg* m_pOwner;
  DaySegmentList m_list;
  CSkinTextButton* m_btnPlay = nullptr;
};

// A list panel (events, files): rows newest first, one remembered selection.
class CLocalListPanel : public CLocalPanel {
 public:
  CLocalListPanel(CLocalSearchDlg* owner, int templateId, QRect listRect);
  QTreeView* View() const { return m_view; }
  CSkinTextButton* PlayButton() const { return m_btnPlay; }
  int Selection() const { return m_nSelection; }
  int RowCount() const;
  std::vector<std::string> RowTexts(int row) const;
  // Selects a row (the view's own click does the same).
  void SelectRow(int row);
  virtual void Play() = 0;

 protected:
  // The rows, column texts each; the selection is cleared.
  void Fill(const std::vector<std::vector<std::string>>& rows, const std::vector<int>& widths);
  // Count of the entries the rows show (the ordinal is count - row - 1).
  virtual int EntryCount() const = 0;
  // Selects the saved row of the origin, if inside the list, at the top.
  void RestoreRow(int row);

  QTreeView* m_view = nullptr;
  QStandardItemModel* m_items = nullptr;
  CSkinTextButton* m_btnPlay = nullptr;
  int m_nSelection = -1;
};

class CLocalEventDlg : public CLocalListPanel, public ILocalSetsPanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kLocalEvent;
  explicit CLocalEventDlg(CLocalSearchDlg* owner);
  void SetsRead(std::vector<std::shared_ptr<const SetSummary>> sets) override;
  const LocalEventTable& Table() const { return m_table; }
  int FilterKind() const { return m_nKind; }
  void Filter(int kind);
  void Play() override;

 protected:
  int EntryCount() const override { return m_table.Count(m_nKind); }

 private:
  void FillList();
  LocalEventTable m_table;
  int m_nKind = 1;
  std::array<CSkinTextButton*, 3> m_filters{};
};

class CLocalFileListDlg : public CLocalListPanel, public ILocalSetsPanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kLocalFileList;
  explicit CLocalFileListDlg(CLocalSearchDlg* owner);
  void SetsRead(std::vector<std::shared_ptr<const SetSummary>> sets) override;
  const std::vector<FileListEntry>& Entries() const { return m_entries; }
  void Play() override;

 protected:
  int EntryCount() const override { return int(m_entries.size()); }

 private:
  std::vector<FileListEntry> m_entries;
};

class CLocalDateTimeDlg : public CLocalPanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kLocalDateTime;
  explicit CLocalDateTimeDlg(CLocalSearchDlg* owner);
  GoToDateModel& Model() { return m_model; }
  CSkinTextButton* PlayButton() const { return m_btnPlay; }
  void ClickDateLabel(int position);
  void ClickTimeLabel();
  void OnListSelected(int kind, int index) override;
  void OnTimeSelected(int kind, int h, int m, int s) override;
  void Play();
  static QRect DateLabelRect(int position) { return QRect(140 + 75 * position, 8, 50, 14); }
  static QRect TimeLabelRect() { return QRect(110, 200, 180, 24); }

 protected:
  void PaintPanel(QPainter& p) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  GoToDateModel m_model;
  CSkinTextButton* m_btnPlay = nullptr;
};

// A strip at the window's left (174 x 430 at (14, 74)).
class CLocalSearchStrip : public CPanelStrip {
 public:
  CLocalSearchStrip(CLocalSearchDlg* owner, LocalTab tab);
  LocalTab Tab() const { return m_tab; }
  // Opens the strip's first panel.
  void OpenFirstPanel();
  // Search strip rows: 0 date/time, 1 event, 2 calendar, 3 bookmark, 4 file list.
  void Press(int row) override;

 private:
  CLocalSearchDlg* m_pOwner;
  LocalTab m_tab;
};

class CLocalSearchDlg : public CSearchWindow {
 public:
  CLocalSearchDlg(ILocalSearchOwner* owner, uint8_t alpha);
  ~CLocalSearchDlg() override;
  // Dialog result: 1 OK, 2 cancel.
  int DoModal();
  // Lays out and opens the Search tab (DoModal does it; tests call it).
  void OnInitDialog();

  ILocalSearchOwner* m_pOwner;
  uint8_t m_byAlpha;
  // Set by the playback sub-toolbar before the window runs: only the
  // bookmark panel is used.
  uint8_t m_byBookmarkMode = 0;
  // The local event log read when the Log tab opens (at most kLogImageSize
  // bytes).
  static constexpr size_t kLogImageSize = 2400000;
  std::vector<uint8_t> m_logImage;
  size_t m_nLogBytes = 0;
  void LoadLocalLog();

  ILocalSearchOwner* Owner() const { return m_pOwner; }
  bool Ended() const { return m_bEnded; }

  // ---- Tabs ----
  void OnTab(LocalTab tab);
  CSkinButton* TabButton(LocalTab t) const { return m_tabs[size_t(t)]; }
  CLocalSearchStrip* Strip() const { return m_pStrip.data(); }

  // ---- Panels ----
  CSkinPanel* Panel() const { return m_panels.Panel(); }
  int PanelTemplateShown() const { return m_panels.TemplateShown(); }
  PanelKind PanelShown() const { return m_panels.Shown(); }
  void DestroyPanelsExcept(CSkinPanel* keep) { m_panels.DestroyExcept(keep); }
  void OpenDateTime();
  void OpenEvent();
  void OpenCalendar();
  // The sets being read for the panel shown (it waits hidden meanwhile).
  bool ReadingSets() const { return m_pSetsRead != nullptr; }
  void OpenTimeLine(int year, int month, int day, DaySegmentList list);
  void OpenFileList();
  // The slots of the bookmark, log, information and backup panels: each
  // makes its panel in one place.
  void OpenBookmark();
  void OpenLogPanel();
  void OpenInfoPanel();
  void OpenBackupPanel();

  // ---- Popups ----
  void OpenListPopup(CSkinPanel* panel, const PickListAsk& ask, QPoint at) override;
  void OpenTimePopup(CSkinPanel* panel, const TimePopupAsk& ask, QPoint at) override;
  void ClosePopups() override;
  CRemotePickListDlg* ListPopup() const { return m_panels.ListPopup(); }
  CRemoteTimeSliderDlg* TimePopup() const { return m_panels.TimePopup(); }

  // ---- Playback ----
  // Posts WM_LOCAL_PLAY with a copy of the request.
  void PostLocalPlay(const PlayRequest& request);
  // WM_LOCAL_PLAY: the oldest request posted.
  void StartLocalPlayback();
  // Whether a Play at t may start: no running list, or one that still
  // reaches t. When not, the no-recording box says so and the running
  // playback goes on.
  bool MayPlayAt(int32_t t);
  // The time line's and the date panel's Play: unless remote playback runs
  // or MayPlayAt refuses, stops the running player, empties the display's
  // event list and posts a request for any set at t. False when nothing
  // was posted.
  bool PlayFromTime(int32_t t);

  void OnClose();
  // Leaves the window once the request (if any) has been handled.
  void CloseLater();

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnEraseBkgnd(QPainter& dc) override;

 private:
  template <class P, class... A>
  P* OpenPanel(A&&... args);
  // Opens a panel that shows the sets: hidden until they are read.
  template <class P>
  void OpenSetsPanel();
  void OnSetsRead(WPARAM id);
  void OpenSlot(int templateId);
  void EndWindow() override;

  std::array<CSkinButton*, 4> m_tabs{};
  CSkinTextButton* m_btnOk = nullptr;
  CSkinTextButton* m_btnCancel = nullptr;
  CSkinButton* m_btnClose = nullptr;
  QPointer<CLocalSearchStrip> m_pStrip;
  // A panel may end itself from one of its own handlers (a day click opens
  // the time line), so a replaced one goes once its handler has returned.
  CPanelHost m_panels{this, CPanelHost::Retire::kLater};
  std::deque<PlayRequest> m_requests;
  // The sets read for the panel that waits for them (a panel replaced
  // meanwhile is not handed them).
  std::unique_ptr<CSetSummaryReading> m_pSetsRead;
  QPointer<CSkinPanel> m_pSetsFor;
  ILocalSetsPanel* m_pSetsUser = nullptr;
  bool m_bEnded = false;
  bool m_bInitDone = false;
};

}  // namespace vidarc
