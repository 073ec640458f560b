#pragma once
// The panels, strips and popups of the remote search window. Each panel is a
// thin view over its model: it lays out, paints and forwards input; the
// window does the requests.
//
// User-interface thread only.
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "search/calendarmodel.h"
#include "search/channelselect.h"
#include "search/eventlist.h"
#include "search/gotodate.h"
#include "search/remotesearch.h"
#include "search/timeline.h"

class QKeyEvent;
class QMouseEvent;
class QPainter;
class QTreeView;
class QSlider;

namespace vidarc {

class CSkinButton;
class CSkinHoverButton;
class CSkinTextButton;

// Today on the PC (time fields zero), and a value label of the panels.
DateTimeFields PanelToday();
void DrawPanelLabel(QPainter& p, const QRect& r, const QString& text);

// The base of every panel: a 403 x 417 child of the window at (197, 83) on
// the panel skin. The window deletes it when another panel opens.
class CSearchPanel : public QWidget {
 public:
  CSearchPanel(CRemoteSearchDlg* owner, int templateId);
  int Template() const { return m_nTemplate; }
  CRemoteSearchDlg* Owner() const { return m_pOwner; }
  // Popup answers; a panel that asked for none ignores them.
  virtual void OnListSelected(int kind, int index);
  virtual void OnTimeSelected(int kind, int h, int m, int s);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  // Paints over the skin.
  virtual void PaintPanel(QPainter& p);
  CSkinTextButton* MakeButton(int id, uint32_t textId, QRect r);
  QPoint Anchor(QRect label) const;

  CRemoteSearchDlg* m_pOwner;
  int m_nTemplate;
};

// A panel whose content is built by later work: the right class, size and
// skin in its slot.
class CPlaceholderPanel : public CSearchPanel {
 public:
  CPlaceholderPanel(CRemoteSearchDlg* owner, int templateId);
};

// Month calendar (226).
class CRemoteCalendarDlg : public CSearchPanel {
 public:
  explicit CRemoteCalendarDlg(CRemoteSearchDlg* owner);
  const CalendarModel& Model() const { return m_model; }
  CSkinHoverButton* DayButton(int j) const { return m_days[size_t(j)]; }
  CSkinHoverButton* MonthButton(int k) const { return m_monthButtons[size_t(k)]; }
  virtual void ClickDay(int j);
  void ClickMonth(int k);
  void ClickYear();
  void OnListSelected(int kind, int index) override;

 protected:
  // The download calendar is this calendar on its own template.
  CRemoteCalendarDlg(CRemoteSearchDlg* owner, int templateId);
  void PaintPanel(QPainter& p) override;
  CalendarModel& MutableModel() { return m_model; }

 private:
  void Refresh();
  CalendarModel m_model;
  std::array<CSkinHoverButton*, 12> m_monthButtons{};
  std::array<CSkinHoverButton*, 31> m_days{};
  QRect m_rcYear{150, 2, 100, 22};
};

// The day chart of the remote and local time lines: rows, bars, scale,
// band, cursor line and the date and time labels; the bars drawn are
// returned. Its mouse and keys: a click places the cursor, a drag zooms in,
// the right button zooms out, Left and Right step the cursor.
std::vector<ChartBar> PaintDayChart(QPainter& p, TimeLineModel& model, const std::vector<BarSource>& sources,
                                    const QString& dateText, QRect timeLabel);
void DayChartMouseMove(QWidget* w, TimeLineModel& model, QMouseEvent* e);
void DayChartMouseRelease(QWidget* w, TimeLineModel& model, QMouseEvent* e);
bool DayChartKey(QWidget* w, TimeLineModel& model, QKeyEvent* e);

// Day time line (227).
class CRemoteTimeLineDlg : public CSearchPanel {
 public:
  CRemoteTimeLineDlg(CRemoteSearchDlg* owner, int year, int month, int day);
  TimeLineModel& Model() { return m_model; }
  const std::vector<BarSource>& Sources() const { return m_sources; }
  // The bars drawn by the last paint.
  const std::vector<ChartBar>& LastBars() const { return m_lastBars; }
  void OnTimeSelected(int kind, int h, int m, int s) override;
  void Play();
  void Prev();

 protected:
  void PaintPanel(QPainter& p) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  TimeLineModel m_model;
  std::vector<BarSource> m_sources;
  std::vector<ChartBar> m_lastBars;
  QRect m_rcTime{150, 370, 120, 20};
};

// Event list (225).
class CRemoteEventDlg : public CSearchPanel {
 public:
  explicit CRemoteEventDlg(CRemoteSearchDlg* owner);
  EventListModel& Model() { return *m_model; }
  QTreeView* View() const { return m_view; }
  void SelectRow(int row);
  void Play();
  void Filter(EventKind k);

 private:
  std::unique_ptr<EventListModel> m_model;
  QTreeView* m_view = nullptr;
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
  explicit CRemoteChannelSelectDlg(CRemoteSearchDlg* owner) : CChannelSelectPanel(owner, kPanelChannel) {}
};
class CBackupChannelSelectDlg : public CChannelSelectPanel {
 public:
  explicit CBackupChannelSelectDlg(CRemoteSearchDlg* owner) : CChannelSelectPanel(owner, kPanelBackupChannel) {}
};

// Go-to date and time (224).
class CRemoteDateTimeDlg : public CSearchPanel {
 public:
  explicit CRemoteDateTimeDlg(CRemoteSearchDlg* owner);
  GoToDateModel& Model() { return m_model; }
  void ClickDateLabel(int position);
  void ClickTimeLabel();
  void OnListSelected(int kind, int index) override;
  void OnTimeSelected(int kind, int h, int m, int s) override;
  void Play();
  static QRect DateLabelRect(int position) { return QRect(60 + 95 * position, 120, 85, 24); }
  static QRect TimeLabelRect() { return QRect(110, 200, 180, 24); }

 protected:
  void PaintPanel(QPainter& p) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  GoToDateModel m_model;
};

// A menu strip (174 x 430 at (14, 74)): a column of text buttons.
class CSearchStrip : public QWidget {
 public:
  CSearchStrip(CRemoteSearchDlg* owner, SearchTab tab);
  SearchTab Tab() const { return m_tab; }
  CSkinTextButton* Button(int row) const;
  int Buttons() const { return int(m_buttons.size()); }
  // Opens the strip's first panel.
  void OpenFirstPanel();
  void Press(int row);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  void Mark(int row);
  void SearchEvent();
  void SearchCalendar();
  CRemoteSearchDlg* m_pOwner;
  SearchTab m_tab;
  std::vector<CSkinTextButton*> m_buttons;
};

// The pick list: up to 39 entries in one or four columns; a chosen entry
// goes to the panel that opened it, if it still exists.
class CRemotePickListDlg : public QWidget {
 public:
  // The chosen entry's kind and index (the local search window routes them
  // itself).
  using Chosen = std::function<void(int kind, int index)>;
  CRemotePickListDlg(CRemoteSearchDlg* owner, CSearchPanel* panel, const PickListAsk& ask, QPoint at);
  CRemotePickListDlg(QWidget* window, Chosen chosen, const PickListAsk& ask, QPoint at);
  int Columns() const { return m_bFour ? 4 : 1; }
  QRect EntryRect(int index) const;
  bool EntryEnabled(int index) const { return index >= m_nFirstEnabled && index < int(m_texts.size()); }
  void Choose(int index);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  Chosen m_chosen;
  int m_nKind;
  std::vector<std::string> m_texts;
  int m_nFirstEnabled;
  bool m_bFour;
  int m_nWidth;
};

// The slider popup: up to three sliders (hour, minute, second); the values
// go to the panel when the popup closes.
class CRemoteTimeSliderDlg : public QWidget {
 public:
  // The values when the popup closes.
  using Closed = std::function<void(int kind, int h, int m, int s)>;
  CRemoteTimeSliderDlg(CRemoteSearchDlg* owner, CSearchPanel* panel, const TimePopupAsk& ask, QPoint at);
  CRemoteTimeSliderDlg(QWidget* window, Closed closed, const TimePopupAsk& ask, QPoint at);
  ~CRemoteTimeSliderDlg() override;
  QSlider* Slider(int i) const { return m_sliders[size_t(i)]; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  Closed m_closed;
  int m_nKind;
  int m_nCount;
  std::array<QSlider*, 3> m_sliders{};
};

}  // namespace vidarc
