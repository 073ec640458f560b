#pragma once
// The panels of the remote search window. Each panel is a
// thin view over its model: it lays out, paints and forwards input; the
// window does the requests.
//
// User-interface thread only.
#include <QAbstractItemModel>
#include <QPointer>
#include <QTreeView>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "search/calendarmodel.h"
#include "search/channelselect.h"
#include "search/eventlist.h"
#include "search/gotodate.h"
#include "search/panelhost.h"
#include "search/remotesearch.h"
#include "search/searchpopups.h"
#include "search/timeline.h"
#include "ui/skin.h"

class QKeyEvent;
class QWheelEvent;
class QMouseEvent;
class QPainter;
class QTreeView;
class QSlider;

namespace vidarc {

class CSkinHoverButton;
class CSkinTextButton;

// Today on the PC (time fields zero); a value label of the panels (the
// download panels draw theirs in other colours and with a popup marker).
DateTimeFields PanelToday();
void DrawPanelLabel(QPainter& p, const QRect& r, const QString& text, COLORREF colour = 0x5A3C3C,
                    bool marker = false);

// Prev and Play at the foot of the panels, on their own button pictures,
// and the skins of the event lists, the month calendars and the go-to date
// panels of both windows.
inline constexpr uint32_t kPanelPlayBitmaps = 2258;
inline const QRect kPanelPrevRect{205, 396, 97, 22};
inline const QRect kPanelPlayRect{304, 396, 97, 22};
inline constexpr uint32_t kEventListSkin = 1751;
inline constexpr uint32_t kCalendarPanelSkin = 1752;
inline constexpr uint32_t kGoToPanelSkin = 1749;

// The base of the remote window's panels. The window deletes it when
// another panel opens.
class CSearchPanel : public CSkinPanel {
 public:
  CSearchPanel(CRemoteSearchDlg* owner, int templateId, uint32_t skin = kPanelSkinBitmap);
  CRemoteSearchDlg* Owner() const { return m_pOwner; }
  CSkinTextButton* MakeButton(int id, uint32_t textId, QRect r);

 protected:

  CRemoteSearchDlg* m_pOwner;
};

// A panel whose content is built by later work: the right class, size and
// skin in its slot.
class CPlaceholderPanel : public CSearchPanel {
 public:
  CPlaceholderPanel(CRemoteSearchDlg* owner, int templateId);
};

// The month calendar of both windows: a year label that opens the year
// list, twelve month buttons and the day buttons of the shown month, the
// weekday captions and "No recordings". What a day click does, and whether
// the window is busy, is the window's own.
class CCalendarPanel : public CSkinPanel {
 public:
  const CalendarModel& Model() const { return m_model; }
  CSkinHoverButton* DayButton(int j) const { return m_days[size_t(j)]; }
  CSkinHoverButton* MonthButton(int k) const { return m_monthButtons[size_t(k)]; }
  virtual void ClickDay(int j) = 0;
  void ClickMonth(int k);
  void ClickYear();
  void OnListSelected(int kind, int index) override;

 protected:
  // The buttons take the control ids from `firstMonthId` and `firstDayId`
  // on; the model opens the year when the panel says so.
  template <class W>
  CCalendarPanel(W* window, int templateId, uint32_t skin, CalendarModel::MarkSource marks, int firstMonthId,
                 int firstDayId)
      : CSkinPanel(window, templateId, skin), m_model(std::move(marks)) {
    MakeButtons(firstMonthId, firstDayId);
  }
  virtual bool Busy() const = 0;
  void PaintPanel(QPainter& p) override;
  void mousePressEvent(QMouseEvent* e) override;
  CalendarModel& MutableModel() { return m_model; }
  // Buttons follow the model.
  void Refresh();

 private:
  void MakeButtons(int firstMonthId, int firstDayId);
  CalendarModel m_model;
  std::array<CSkinHoverButton*, 12> m_monthButtons{};
  std::array<CSkinHoverButton*, 31> m_days{};
  QRect m_rcYear{140, 8, 70, 14};
};

// Month calendar (226).
class CRemoteCalendarDlg : public CCalendarPanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kRemoteCalendar;
  explicit CRemoteCalendarDlg(CRemoteSearchDlg* owner);
  void ClickDay(int j) override;

 protected:
  // The download calendar is this calendar on its own template.
  CRemoteCalendarDlg(CRemoteSearchDlg* owner, int templateId);
  bool Busy() const override;
  CRemoteSearchDlg* m_pOwner;
};

// The pieces of the day chart that the search and download time lines
// share: its back, the channel rows with their captions, the bars, the
// scale texts from `top` down and the zoom band; and its mouse over the
// chart (the hand cursor, the band while dragging) and wheel.
void PaintChartBack(QPainter& p, const TimeLineChart& chart);
void PaintChartRows(QPainter& p, const TimeLineChart& chart, COLORREF text);
void PaintChartBars(QPainter& p, const std::vector<ChartBar>& bars);
void PaintChartScale(QPainter& p, const TimeLineChart& chart, int top, COLORREF text);
void PaintChartBand(QPainter& p, const TimeLineChart& chart);
// The colour of a record-type marker; kinds past the table draw kind 0's.
// The bars and the legend draw the record types' pictures, in this colour
// where the resource pack has none.
COLORREF MarkerColour(int marker);
// The legend under the chart of every day time line: a swatch per record
// type with its caption under it; a tooltip over a swatch names its type
// (true when `e` was the tooltip's question).
void PaintChartLegend(QPainter& p);
bool ChartLegendToolTip(QWidget* w, QEvent* e);
void ChartMouseMove(QWidget* w, TimeLineChart& chart, QMouseEvent* e);
void ChartWheel(QWidget* w, TimeLineChart& chart, QWheelEvent* e);

// The day time line of both windows: the chart of the day's recordings with
// its cursor, and the date and time labels; the time label opens the time
// popup. A click places the cursor, a drag zooms in, the right button zooms
// out, Left and Right step the cursor. Play and Prev are the window's own.
class CDayTimeLinePanel : public CSkinPanel {
 public:
  TimeLineModel& Model() { return m_model; }
  const std::vector<BarSource>& Sources() const { return m_sources; }
  // The bars drawn by the last paint.
  const std::vector<ChartBar>& LastBars() const { return m_lastBars; }
  void OnTimeSelected(int kind, int h, int m, int s) override;
  virtual void Play() = 0;
  virtual void Prev() = 0;

 protected:
  template <class W>
  CDayTimeLinePanel(W* window, int templateId, uint32_t skin, int year, int month, int day)
      : CSkinPanel(window, templateId, skin), m_model(year, month, day) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
  }
  // The date format setting the date label follows.
  virtual int DateFormat() const = 0;
  // Prev and Play under the chart, with the window's control ids and Play's
  // bitmaps; Play is returned.
  CSkinTextButton* AddPrevAndPlay(int prevId, int playId, uint32_t playBitmaps);
  void PaintPanel(QPainter& p) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;

  TimeLineModel m_model;
  std::vector<BarSource> m_sources;

 private:
  std::vector<ChartBar> m_lastBars;
  QRect m_rcTime{150, 31, 210, 14};
};

// Day time line (227).
class CRemoteTimeLineDlg : public CDayTimeLinePanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kRemoteTimeLine;
  CRemoteTimeLineDlg(CRemoteSearchDlg* owner, int year, int month, int day);
  void Play() override;
  void Prev() override;

 protected:
  int DateFormat() const override;

 private:
  CRemoteSearchDlg* m_pOwner;
};

// Event list (225).
// The list view of both event lists over `model` (start, end and channels,
// 180, 180 and 334 pixels wide); `chosen` gets the selected row, or -1 when
// none is selected.
QTreeView* MakeEventListView(QWidget* panel, QAbstractItemModel* model, std::function<void(int row)> chosen);
// Shows the listed kind on the Alarm, Motion and Audio buttons
// (MakeKindButtons) of both event lists.
void ShowEventKind(const std::array<CSkinTextButton*, 3>& buttons, EventKind shown);

class CRemoteEventDlg : public CSearchPanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kRemoteEvent;
  explicit CRemoteEventDlg(CRemoteSearchDlg* owner);
  EventListModel& Model() { return *m_model; }
  QTreeView* View() const { return m_view; }
  CSkinTextButton* KindButton(int i) const { return m_kindButtons[size_t(i)]; }
  CSkinTextButton* PlayButton() const { return m_btnPlay; }
  void SelectRow(int row);
  void Play();
  void Filter(EventKind k);

 private:
  void ShowPlay();
  std::unique_ptr<EventListModel> m_model;
  QTreeView* m_view = nullptr;
  std::array<CSkinTextButton*, 3> m_kindButtons{};
  CSkinTextButton* m_btnPlay = nullptr;
};

// Channel selection (981 search, 980 download).
class CChannelSelectPanel : public CSearchPanel {
 public:
  CChannelSelectPanel(CRemoteSearchDlg* owner, int templateId);
  const ChannelSelectModel& Model() const { return m_model; }
  void On(int row);
  void Off(int row);
  void Check(int row, bool on);
  void AllCheck();
  void ReturnAll();

 protected:
  void PaintPanel(QPainter& p) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void Refresh();
  ChannelSelectModel m_model;
  std::array<CSkinTextButton*, kMaxChannelRows> m_on{}, m_off{};
};
class CRemoteChannelSelectDlg : public CChannelSelectPanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kRemoteChannel;
  explicit CRemoteChannelSelectDlg(CRemoteSearchDlg* owner) : CChannelSelectPanel(owner, kPanelChannel) {}
};
class CBackupChannelSelectDlg : public CChannelSelectPanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kBackupChannel;
  explicit CBackupChannelSelectDlg(CRemoteSearchDlg* owner) : CChannelSelectPanel(owner, kPanelBackupChannel) {}
};

// Go-to date and time (224).
class CRemoteDateTimeDlg : public CSearchPanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kRemoteDateTime;
  explicit CRemoteDateTimeDlg(CRemoteSearchDlg* owner);
  GoToDateModel& Model() { return m_model; }
  void ClickDateLabel(int position);
  void ClickTimeLabel();
  void OnListSelected(int kind, int index) override;
  void OnTimeSelected(int kind, int h, int m, int s) override;
  void Play();
  static QRect DateLabelRect(int position) { return QRect(140 + 75 * position, 8, 70, 14); }
  static QRect TimeLabelRect() { return QRect(180, 31, 190, 14); }

 protected:
  void PaintPanel(QPainter& p) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  GoToDateModel m_model;
};

}  // namespace vidarc
