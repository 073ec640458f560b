/*
 * Implements the remote search window's panels: a month calendar, a day time line, an event list,
 * channel selection and a go-to date panel, plus chart-painting helpers that other time lines can
 * reuse. Each panel keeps its model, passes clicks, keys and popup picks to it, and repaints or
 * re-places its buttons only when the model reports a change. Actions that reach the recorder
 * first ask the owner window's Busy(). Requests then go out through the owner's Requests() and
 * panel changes through PanelSwitch(). Settings such as the channel mask, the date format and the
 * play state are read from the owner's Recorder() when a panel is built.
 */
#include "search/searchpanels.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QTreeView>
#include <QWheelEvent>
#include <ctime>

#include "net/protocol.h"
#include "net/searchstore.h"
#include "platform/msgids.h"
#include "net/requests.h"
#include "search/searchtables.h"
#include "ui/reshelpers.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skinbutton.h"
#include "ui/skinlist.h"

namespace vidarc {

namespace {

// Texts on the light panel skin.
constexpr COLORREF kPanelText = 0x3C2828;
// Picture sets for LoadBitmaps: the calendar's day buttons, its month buttons, and the channel
// rows' On and Off buttons.
constexpr uint32_t kDayButtons = 2170;
constexpr uint32_t kMonthButtons = 2171;
constexpr uint32_t kOnButtons = 2136, kOffButtons = 2137;

// The colours of the record-type markers 0-5 on the time line.
constexpr COLORREF kMarkerColours[6] = {0x3CB44B, 0xE6194B, 0xF58231, 0x4363D8, 0x911EB4, 0x42D4F4};

// Captions come from the resource pack; when the pack's text is empty, the English literal is
// used, so every caption has a text.
QString Text(uint32_t id, const char* fallback) {
  const QString t = ResText(id);
  return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

// Weight 700 with the "Arial Bold" face; the size defaults to 9 points.
QFont PanelFont(int points = 9) { return MakeSkinFont(points, 700, QStringLiteral("Arial Bold")); }

}  // namespace

// Today on the PC (the time fields zero).
DateTimeFields PanelToday() {
  // localtime_r fills `tm` from the PC's local time zone, without the shared buffer that localtime
  // uses.
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  DateTimeFields f;
  f.year = tm.tm_year + 1900;
  // tm_mon is already 0-based, and the day is made 0-based too; the fifth day of the third month
  // gives month 2 and day 4.
  f.month = tm.tm_mon;
  f.day = tm.tm_mday - 1;
  return f;
}

// A chip picture, when present, is stretched over all of `r`. Otherwise a flat fill with a
// one-pixel border is drawn. The text is centred over either one.
void DrawPanelLabel(QPainter& p, const QRect& r, const QString& text, COLORREF colour, bool marker) {
  // The label chip and its marker from the skin where the pack has them.
  const QPixmap chip = ResBitmap(1700), mark = marker ? ResBitmap(1701) : QPixmap();
  if (!chip.isNull()) {
    DrawSkinBitmap(&p, chip, r, true, 0);
  } else {
    p.fillRect(r, ColorRef(0xF4F0E8));
    p.setPen(ColorRef(0x5A3C3C));
    // Qt's outline extends one pixel past the rectangle's size, so shrinking it by one keeps the
    // border inside `r`.
    p.drawRect(r.adjusted(0, 0, -1, -1));
  }
  p.setFont(PanelFont());
  p.setPen(ColorRef(colour));
  p.drawText(r, Qt::AlignCenter, text);
  if (!mark.isNull()) {
    // The marker picture covers the rightmost nine pixels of the label, from r.right() - 8 to
    // r.right(), over the full height.
    DrawSkinBitmap(&p, mark, QRect(r.right() - 8, r.top(), 9, r.height()), false, 0);
  } else if (marker) {
    // The right marker: a small triangle that says the label opens a popup.
    const int x = r.right() - 8, y = r.center().y();
    // A downward triangle: a six-pixel top edge three pixels above the label's centre, with its
    // tip two pixels below the centre.
    const QPoint tri[3] = {QPoint(x, y - 3), QPoint(x + 6, y - 3), QPoint(x + 3, y + 2)};
    p.setBrush(ColorRef(colour));
    p.drawPolygon(tri, 3);
    // The fill brush is cleared so that later drawing by the caller is not filled with the marker
    // colour.
    p.setBrush(Qt::NoBrush);
  }
}

// ---- Panel base -----------------------------------------------------------------

CSearchPanel::CSearchPanel(CRemoteSearchDlg* owner, int templateId, uint32_t skin)
    : CSkinPanel(owner, templateId, skin), m_pOwner(owner) {}

// Builds a flat list with no expand decorations and fixed row heights. It has fixed geometry
// inside the panel and no header.
QTreeView* MakeEventListView(QWidget* panel, QAbstractItemModel* model, std::function<void(int row)> chosen) {
  auto* view = new QTreeView(panel);
  view->setRootIsDecorated(false);
  view->setUniformRowHeights(true);
  view->setModel(model);
  view->setGeometry(2, 26, 399, 366);
  view->setHeaderHidden(true);
  SkinListScrollBars(view);
  // Start, end and the channels; the channels run past the list's width
  // and scroll into view.
  view->setColumnWidth(0, 180);
  // The widths sum to 694 pixels against a 399-pixel view, which is why the channels column
  // scrolls.
  view->setColumnWidth(1, 180);
  view->setColumnWidth(2, 334);
  // A choice is a selected row: the view makes its first row current
  // without selecting it when it takes the focus, and that chooses nothing.
  QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, panel,
                   [view, chosen = std::move(chosen)](const QItemSelection&, const QItemSelection&) {
                     // QTreeView selects whole rows, one at a time by default, so the first
                     // selected row is the choice. A cleared selection reports -1.
                     const QModelIndexList rows = view->selectionModel()->selectedRows();
                     chosen(rows.isEmpty() ? -1 : rows.first().row());
                   });
  return view;
}

// KindButtonStates gives one state for each of the three buttons, in the order of `buttons`, and
// each button is repainted after its state is set.
void ShowEventKind(const std::array<CSkinTextButton*, 3>& buttons, EventKind shown) {
  const std::array<int, 3> states = KindButtonStates(shown);
  for (size_t i = 0; i < 3; ++i) {
    buttons[i]->SetState(states[i]);
    buttons[i]->update();
  }
}

CSkinTextButton* CSearchPanel::MakeButton(int id, uint32_t textId, QRect r) {
  // Unlike Text(), there is no fallback: the caption is whatever the pack holds for `textId`.
  return MakeTextButton(id, ResText(textId), r);
}

CPlaceholderPanel::CPlaceholderPanel(CRemoteSearchDlg* owner, int templateId) : CSearchPanel(owner, templateId) {}

// ---- Calendar ---------------------------------------------------------------------

void CCalendarPanel::MakeButtons(int firstMonthId, int firstDayId) {
  // Month button k gets id firstMonthId + k and day button j gets firstDayId + j. With firstDayId
  // 1200, button 4 has id 1204, the caption "5", and calls ClickDay(4), so day indices are
  // 0-based. No geometry is set here; Refresh places the buttons.
  static const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int k = 0; k < 12; ++k) {
    auto* b = new CSkinHoverButton(this, firstMonthId + k);
    b->LoadBitmaps(kMonthButtons);
    b->SetFont(9, 700, QStringLiteral("Tahoma"));
    b->SetText(Text(5520 + uint32_t(k), kMonthNames[k]));
    QObject::connect(b, &QAbstractButton::clicked, this, [this, k] { ClickMonth(k); });
    m_monthButtons[size_t(k)] = b;
  }
  for (int j = 0; j < 31; ++j) {
    auto* b = new CSkinHoverButton(this, firstDayId + j);
    b->LoadBitmaps(kDayButtons);
    b->SetFont(10, 700, QStringLiteral("Tahoma"));
    b->SetText(QString::number(j + 1));
    QObject::connect(b, &QAbstractButton::clicked, this, [this, j] { ClickDay(j); });
    m_days[size_t(j)] = b;
  }
}

void CCalendarPanel::Refresh() {
  // The model supplies each button's rectangle, its look state, and a marked flag that becomes
  // m_bActive 1 or 0.
  auto place = [](CSkinHoverButton* b, const CalendarButton& m) {
    const PanelRect& r = m.rect;
    b->setGeometry(r.x, r.y, r.width, r.height);
    b->m_bActive = m.marked ? 1 : 0;
    b->SetState(m.look);
  };
  // The month buttons are always shown; a day button only in its month.
  for (int k = 0; k < 12; ++k) place(m_monthButtons[size_t(k)], m_model.Month(k));
  for (int j = 0; j < 31; ++j) {
    place(m_days[size_t(j)], m_model.Day(j));
    // All 31 day buttons always exist; the model's shown flag hides the days past the month's
    // length.
    m_days[size_t(j)]->setVisible(m_model.Day(j).shown);
  }
  // The panel's own paint also follows the model: the year label and the "No recordings" line.
  update();
}

void CCalendarPanel::ClickMonth(int k) {
  // An open year list is closed before the month changes, so it does not stay over a calendar that
  // no longer matches it.
  Popups()->ClosePopups();
  // The model gets the busy flag and returns false when nothing changed; then the buttons are left
  // as they are.
  if (m_model.OnMonthButton(k, Busy())) Refresh();
}

void CCalendarPanel::ClickYear() {
  // No list comes back, for example when the model declines because of Busy(), so nothing opens.
  // Otherwise the popup is anchored at the year label.
  if (auto ask = m_model.OnYearLabel(Busy())) Popups()->OpenListPopup(this, *ask, Anchor(m_rcYear));
}

void CCalendarPanel::OnListSelected(int kind, int index) {
  // The list popup reports its pick here. Buttons move only when the model accepts the pick.
  if (m_model.OnListSelected(kind, index)) Refresh();
}

void CCalendarPanel::PaintPanel(QPainter& p) {
  p.setFont(PanelFont());
  p.setPen(ColorRef(0x785A5A));
  p.drawText(QRect(15, 9, 70, 14), Qt::AlignLeft | Qt::AlignVCenter, Text(5424, "Year"));
  p.drawText(QRect(15, 32, 70, 14), Qt::AlignLeft | Qt::AlignVCenter, Text(5425, "Month"));
  // The year label carries the popup marker because clicking it opens the year list.
  DrawPanelLabel(p, m_rcYear, QString::fromStdString(m_model.YearLabel()), 0x783C3C, true);
  static const char* kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  for (int d = 0; d < 7; ++d) {
    // Sunday in red.
    p.setPen(ColorRef(d == 0 ? 0x0000FF : 0x785A5A));
    // Seven columns, each 57 pixels wide, start at x = 14; Saturday (d = 6) spans 356 to 413.
    p.drawText(QRect(14 + 57 * d, 89, 57, 14), Qt::AlignLeft | Qt::AlignVCenter, Text(5532 + uint32_t(d), kWeekdays[d]));
  }
  p.setFont(PanelFont(8));
  p.setPen(ColorRef(kPanelText));
  if (m_model.NoRecordings()) {
    p.setPen(ColorRef(0xD7D700));
    // Drawn across the full panel width in a 24-pixel band starting at y = 380.
    p.drawText(QRect(0, 380, width(), 24), Qt::AlignCenter, Text(5812, "No recordings"));
  }
}

void CCalendarPanel::mousePressEvent(QMouseEvent* e) {
  // A left click on the year label opens the list and is not passed on; every other press goes to
  // CSkinPanel.
  if (e->button() == Qt::LeftButton && m_rcYear.contains(e->position().toPoint())) return ClickYear();
  CSkinPanel::mousePressEvent(e);
}

CRemoteCalendarDlg::CRemoteCalendarDlg(CRemoteSearchDlg* owner) : CRemoteCalendarDlg(owner, kPanelCalendar) {}

// The mark source reads the owner's month table again for whichever year the model asks about. The
// month buttons take ids from 1100 and the day buttons from 1200.
CRemoteCalendarDlg::CRemoteCalendarDlg(CRemoteSearchDlg* owner, int templateId)
    : CCalendarPanel(
          owner, templateId, kCalendarPanelSkin,
          [owner](int year) { return MarksFromMonthRecords(owner->Tables().MonthTable(), year); }, 1100, 1200),
      m_pOwner(owner) {
  // The calendar opens on the PC's current year, and Refresh then places the buttons for it.
  MutableModel().Open(PanelToday().year);
  Refresh();
  // No year holds recordings: the operator is told so, as of any search
  // that found nothing.
  IRecorderWindowOwner* main = owner->Recorder().Links().owner;
  // With no recorder window owner linked, `main` is null and no status is posted.
  if (Model().NoRecordings() && main) main->PostStatus(kStatusNoData, 0);
}

bool CRemoteCalendarDlg::Busy() const { return m_pOwner->Busy(); }

void CRemoteCalendarDlg::ClickDay(int j) {
  // The model refuses a day while the window is busy; in that case no request is sent and the play
  // state is kept.
  m_pOwner->ClosePopups();
  if (!MutableModel().OnDayButton(j, m_pOwner->Busy())) return;
  // A new day: the playback state of an earlier one no longer applies.
  m_pOwner->Recorder().ClearPlayState();
  // The request body comes from the model's chosen day. The window's Requests() sends it as
  // PLAY_INFO_DAY_REQ and waits for PLAY_INFO_DAY_ACK.
  const auto body = Model().DayRequest();
  m_pOwner->Requests().SendRequest(PLAY_INFO_DAY_REQ, body.data(), body.size(), PLAY_INFO_DAY_ACK);
}

// ---- Day chart --------------------------------------------------------------------

COLORREF MarkerColour(int marker) { return kMarkerColours[marker >= 0 && marker < 6 ? marker : 0]; }

namespace {
// The record types' pictures: the bars' markers, the legend's swatches and
// the legend's captions under them, one per record-type bit 0-5.
constexpr uint32_t kMarkerBitmaps = 1763;
// Each of these ids is the first of six consecutive resources, picked with + k for record type k.
constexpr uint32_t kLegendSwatches = 1704;
constexpr uint32_t kLegendCaptions = 2330;
// Fallback captions, one for each record type, used when the caption pictures are missing.
constexpr uint32_t kLegendTexts[6] = {5208, 5130, 5131, 5209, 5132, 5210};

// A picture stretched over `r`, or the marker's colour where the pack has none.
void DrawMarker(QPainter& p, uint32_t id, int marker, const QRect& r) {
  // A picture is stretched over `r`; without one, a flat fill in the type's colour is used.
  const QPixmap bmp = ResBitmap(id);
  if (bmp.isNull())
    p.fillRect(r, ColorRef(MarkerColour(marker)));
  else
    DrawSkinBitmap(&p, bmp, r, true, 0);
}
}  // namespace

// Draws six entries. The swatch is 36 by 8 at LegendRect(k). The caption box is 57 by 12, at x =
// 69 * k and 12 pixels below the swatch. For k = 2 the caption spans x 138 to 195.
void PaintChartLegend(QPainter& p) {
  p.setFont(PanelFont(7));
  for (int k = 0; k < 6; ++k) {
    const LegendSwatch s = LegendRect(k);
    DrawMarker(p, kLegendSwatches + uint32_t(k), k, QRect(s.x, s.y, 36, 8));
    const QRect caption(69 * k, s.y + 12, 57, 12);
    const QPixmap bmp = ResBitmap(kLegendCaptions + uint32_t(k));
    if (!bmp.isNull()) {
      DrawSkinBitmap(&p, bmp, caption, true, 0);
      // When a caption picture exists, it replaces the text for that entry.
      continue;
    }
    // Without the caption pictures the type's own name stands there.
    p.setPen(ColorRef(kPanelText));
    p.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, ResText(kLegendTexts[k]));
  }
}

bool ChartLegendToolTip(QWidget* w, QEvent* e) {
  // Only ToolTip events are handled here; returning false lets the caller pass every other event
  // to the base class.
  if (e->type() != QEvent::ToolTip) return false;
  auto* help = static_cast<QHelpEvent*>(e);
  // LegendTipText returns 0 away from any swatch. The old tip is then hidden, and the event still
  // counts as handled.
  if (const uint32_t id = LegendTipText(help->pos().x(), help->pos().y()))
    QToolTip::showText(help->globalPos(), ResText(id), w);
  else
    QToolTip::hideText();
  return true;
}

void PaintChartBack(QPainter& p, const TimeLineChart& chart) {
  // Covers from kChartLeft to the chart's current Right() and from kChartTop to kChartBottom.
  p.fillRect(QRect(kChartLeft, kChartTop, chart.Right() - kChartLeft, kChartBottom - kChartTop), ColorRef(0x202020));
}

void PaintChartRows(QPainter& p, const TimeLineChart& chart, COLORREF text) {
  // Integer division: any remainder rows of pixels below the last channel row get no line.
  const int rowH = (kChartBottom - kChartTop) / kChartRows;
  const QString ch = Text(5152, "CH");
  p.setFont(PanelFont(9));
  for (int r = 0; r < kChartRows; ++r) {
    const int y = kChartTop + r * rowH;
    p.setPen(ColorRef(0x505050));
    p.drawLine(kChartLeft, y, chart.Right() - 1, y);
    p.setPen(ColorRef(text));
    // Captions are 1-based and padded to two digits, so row 0 reads "CH01" and row 9 reads "CH10".
    p.drawText(QRect(32, 75 + rowH * r, 70, 14), Qt::AlignVCenter | Qt::AlignLeft,
               ch + QStringLiteral("%1").arg(r + 1, 2, 10, QChar('0')));
  }
}

void PaintChartBars(QPainter& p, const std::vector<ChartBar>& bars) {
  for (const ChartBar& b : bars)
    DrawMarker(p, kMarkerBitmaps + uint32_t(b.marker), b.marker, QRect(QPoint(b.x1, b.y1), QPoint(b.x2 - 1, b.y2 - 1)));
}

void PaintChartScale(QPainter& p, const TimeLineChart& chart, int top, COLORREF text) {
  // ScaleTexts must hold at least four entries, because indices 0 to 3 are read below.
  const auto scale = chart.ScaleTexts();
  p.setFont(PanelFont(8));
  p.setPen(ColorRef(text));
  // One text every 72 pixels from the chart's left edge.
  for (int i = 0; i < 4; ++i) {
    const int x = kChartLeft + 72 * i;
    // The first text starts at the chart's edge. The others are centred in an 80-pixel box around
    // x = kChartLeft + 72 * i, at 72, 144 and 216 pixels in.
    const QRect r = i == 0 ? QRect(x, top, 80, 14) : QRect(x - 40, top, 80, 14);
    p.drawText(r, (i == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter,
               QString::fromStdString(scale[size_t(i)]));
  }
}

void PaintChartBand(QPainter& p, const TimeLineChart& chart) {
  // A band exists only while the chart reports one. It is drawn with alpha 80 of 255, so the bars
  // stay visible under it.
  if (auto band = chart.Band()) {
    QColor c = ColorRef(0xF1EB62);
    c.setAlpha(80);
    p.fillRect(QRect(QPoint(band->left, kChartTop), QPoint(band->right, kChartBottom - 1)), c);
  }
}

void ChartMouseMove(QWidget* w, TimeLineChart& chart, QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  // The hand cursor is shown only over the chart's cursor region. The held left button is passed
  // on so that a drag can extend the band.
  w->setCursor(chart.InCursorRegion(pt.x(), pt.y()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // When MoveMouse returns true, the panel is not repainted.
  if (chart.MoveMouse(pt.x(), (e->buttons() & Qt::LeftButton) != 0)) return;
  w->update();
}

void ChartWheel(QWidget* w, TimeLineChart& chart, QWheelEvent* e) {
  // Only the vertical wheel delta is used; Qt reports 120 per standard notch. The panel is always
  // repainted afterwards.
  chart.Wheel(e->angleDelta().y());
  w->update();
}

// ---- Time line ----------------------------------------------------------------------

CSkinTextButton* CDayTimeLinePanel::AddPrevAndPlay(int prevId, int playId, uint32_t playBitmaps) {
  // Prev sits at a fixed spot, bottom left. Both buttons use the picture set the caller passes,
  // and their clicks go to the virtual Prev() and Play() that each window supplies.
  auto* prev = MakeTextButton(prevId, Text(5583, "Prev"), QRect(2, 396, 97, 22), playBitmaps);
  auto* play = MakeTextButton(playId, Text(5563, "Play"), kPanelPlayRect, playBitmaps);
  QObject::connect(prev, &QAbstractButton::clicked, this, [this] { Prev(); });
  QObject::connect(play, &QAbstractButton::clicked, this, [this] { Play(); });
  return play;
}

void CDayTimeLinePanel::PaintPanel(QPainter& p) {
  TimeLineChart& chart = m_model.Chart();
  PaintChartBack(p, chart);
  PaintChartRows(p, chart, kPanelText);
  // The bars are rebuilt on every paint from the sources and the day's start, and are kept for
  // LastBars().
  m_lastBars = chart.Bars(m_sources, m_model.DayStart());
  PaintChartBars(p, m_lastBars);
  // The scale over the chart, the legend under it.
  PaintChartScale(p, chart, 54, kPanelText);
  PaintChartLegend(p);
  // The band is painted after the bars and the legend so that it lies over them. The cursor line
  // is painted last, over everything.
  PaintChartBand(p, chart);
  const auto cursor = m_model.Paint();
  // A negative lineX means the model has no cursor line to show, so none is drawn.
  if (cursor.lineX >= 0) {
    p.setPen(ColorRef(0xF1EB62));
    p.drawLine(cursor.lineX, kChartTop, cursor.lineX, kChartBottom - 1);
  }
  p.setFont(PanelFont());
  p.setPen(ColorRef(0x785A5A));
  p.drawText(QRect(15, 9, 70, 14), Qt::AlignLeft | Qt::AlignVCenter, Text(5422, "Date"));
  p.drawText(QRect(15, 32, 70, 14), Qt::AlignLeft | Qt::AlignVCenter, Text(5423, "Time"));
  p.drawText(QRect(32, 55, 70, 14), Qt::AlignLeft | Qt::AlignVCenter, Text(5350, " hour"));
  // The date label has no marker and default colours because clicking it opens nothing; the time
  // label opens the time popup.
  DrawPanelLabel(p, QRect(150, 8, 210, 14), QString::fromStdString(m_model.DateLabel(DateFormat())));
  DrawPanelLabel(p, m_rcTime, QString::fromStdString(m_model.TimeLabel()), 0x783C3C, true);
}

// Tooltip events go to the legend helper; everything else reaches CSkinPanel::event.
bool CDayTimeLinePanel::event(QEvent* e) { return ChartLegendToolTip(this, e) || CSkinPanel::event(e); }

void CDayTimeLinePanel::mousePressEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  // A left click on the time label opens the time popup anchored there and does not reach the
  // chart.
  if (e->button() == Qt::LeftButton && m_rcTime.contains(pt)) {
    Popups()->OpenTimePopup(this, m_model.TimePopup(), Anchor(m_rcTime));
    return;
  }
  // Any other press closes open popups first. A right press does nothing more here, because
  // zooming out happens on release.
  Popups()->ClosePopups();
  if (e->button() == Qt::LeftButton && m_model.Chart().PressLeft(pt.x(), pt.y())) update();
}

void CDayTimeLinePanel::mouseMoveEvent(QMouseEvent* e) { ChartMouseMove(this, m_model.Chart(), e); }

void CDayTimeLinePanel::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  if (e->button() == Qt::LeftButton) {
    // ReleaseLeft tells a click apart from a drag. Only a click moves the cursor to the returned
    // time. The panel is repainted either way, which also clears a finished band.
    const auto r = m_model.Chart().ReleaseLeft(pt.x());
    if (r.click) m_model.SetCursor(r.time);
    update();
  } else if (e->button() == Qt::RightButton) {
    if (m_model.Chart().ReleaseRight()) update();
  }
}

void CDayTimeLinePanel::wheelEvent(QWheelEvent* e) { ChartWheel(this, m_model.Chart(), e); }

void CDayTimeLinePanel::keyPressEvent(QKeyEvent* e) {
  // Keys other than Left and Right get QWidget's default handling. The StrongFocus set in the
  // constructor is what lets the panel receive keys at all.
  if (e->key() != Qt::Key_Left && e->key() != Qt::Key_Right) return QWidget::keyPressEvent(e);
  m_model.StepCursor(e->key() == Qt::Key_Left ? -1 : 1);
  update();
}

void CDayTimeLinePanel::OnTimeSelected(int kind, int h, int m, int s) {
  // The time popup's result is applied by the model, then the panel is repainted.
  m_model.OnTimeSelected(kind, h, m, s);
  update();
}

CRemoteTimeLineDlg::CRemoteTimeLineDlg(CRemoteSearchDlg* owner, int year, int month, int day)
    : CDayTimeLinePanel(owner, kPanelTimeLine, kPanelSkinBitmap, year, month, day), m_pOwner(owner) {
  // The bars' sources are the owner's day table, filtered by the recorder's current channel mask.
  m_sources = BarSourcesFromDayRecords(owner->Tables().DayTable(), owner->Recorder().ChannelMask());
  const RemotePlayState rp = owner->Recorder().PlayState();
  // A playback started from the time line restores the cursor to its position; a playback of any
  // other kind leaves the model's own cursor.
  if (rp.Active() && rp.kind == kPlayFromTimeLine) m_model.SetCursorFromPlayState(rp);
  // Prev takes control id 483 and Play takes 482.
  CSkinTextButton* play = AddPrevAndPlay(483, 482, kPanelPlayBitmaps);
  if (owner->Recorder().LocalPlayerRuns()) play->EnableButton(false);
}

int CRemoteTimeLineDlg::DateFormat() const { return m_pOwner->Recorder().DateFormat(); }

void CRemoteTimeLineDlg::Play() {
  // While busy, Play sends nothing. Otherwise the model plans the request from the cursor and the
  // channel mask, and the body is encoded before StartPlay.
  if (m_pOwner->Busy()) return;
  const PlayRequestPlan plan = m_model.PlayPlan(m_pOwner->Recorder().ChannelMask());
  m_pOwner->Requests().StartPlay(plan.command, EncodeSearchRangeBody(plan.body), plan.state, plan.saveTables);
}

void CRemoteTimeLineDlg::Prev() {
  if (m_pOwner->Busy()) return;
  // The month table is still the window's: the calendar comes back without
  // asking the recorder again.
  m_pOwner->ClosePopups();
  // Going back closes popups first so that none stays over the calendar.
  m_pOwner->PanelSwitch().ShowCalendarPanel();
}

// ---- Event list ---------------------------------------------------------------------

CRemoteEventDlg::CRemoteEventDlg(CRemoteSearchDlg* owner) : CSearchPanel(owner, kPanelEvent, kEventListSkin) {
  const CSearchRecorder& recorder = owner->Recorder();
  // The list model takes the day table, the channel mask and the date format as they are at
  // opening.
  m_model = std::make_unique<EventListModel>(owner->Tables().DayTable(), recorder.ChannelMask(), recorder.DateFormat());
  const RemotePlayState rp = recorder.PlayState();
  // The play state is offered only when a connection exists. Open returns the row to select, or a
  // negative value, and whether the remembered row must be reset.
  const auto opening = m_model->Open(recorder.Connection() ? &rp : nullptr);
  // The view must exist before SelectRow below, because selecting a row goes through its selection
  // model and this callback.
  m_view = MakeEventListView(this, m_model.get(), [this](int row) {
    m_model->OnSelectionChanged(row, row >= 0);
    ShowPlay();
  });
  m_kindButtons = MakeKindButtons(this);
  for (int i = 0; i < 3; ++i)
    QObject::connect(m_kindButtons[size_t(i)], &QAbstractButton::clicked, this, [this, i] { Filter(kEventKinds[i]); });
  auto* prev = MakeTextButton(481, Text(5583, "Prev"), kPanelPrevRect, kPanelPlayBitmaps);
  m_btnPlay = MakeTextButton(482, Text(5563, "Play"), kPanelPlayRect, kPanelPlayBitmaps);
  QObject::connect(prev, &QAbstractButton::clicked, this, [this] {
    if (m_pOwner->Busy()) return;
    // Prev does nothing while busy; otherwise it switches to the event interval page.
    m_pOwner->PanelSwitch().ShowEventIntervalPage();
  });
  QObject::connect(m_btnPlay, &QAbstractButton::clicked, this, [this] { Play(); });
  // A copy of the play state gets row 0 and is stored back on the connection, so the next opening
  // does not return to the old row.
  if (opening.resetRememberedRow && owner->Recorder().Connection()) {
    RemotePlayState s = rp;
    s.eventRow = 0;
    owner->Recorder().Connection()->Store().SetPlayState(s);
  }
  ShowEventKind(m_kindButtons, m_model->ShownKind());
  // Selecting the row fires the view's callback, which updates the model's selection and Play's
  // state.
  if (opening.selectRow >= 0) SelectRow(opening.selectRow);
  // Run unconditionally so that Play is set correctly even when no row was selected.
  ShowPlay();
}

void CRemoteEventDlg::ShowPlay() {
  const bool local = m_pOwner->Recorder().LocalPlayerRuns();
  // A local player keeps Play disabled in look as well as in deed.
  m_btnPlay->EnableButton(m_model->PlayEnabled(local));
}

void CRemoteEventDlg::Filter(EventKind k) {
  // When the model declines, for example because the window is busy, neither the selection nor the
  // buttons change.
  if (!m_model->SetFilter(k, m_pOwner->Busy())) return;
  // Clearing fires the callback with -1 when a row was selected, so the model drops the selection
  // before the buttons follow.
  m_view->clearSelection();
  ShowEventKind(m_kindButtons, k);
  ShowPlay();
}

void CRemoteEventDlg::SelectRow(int row) {
  // Rows outside the model are ignored. Otherwise the whole row becomes current and selected,
  // replacing any earlier selection.
  if (row < 0 || row >= m_model->rowCount()) return;
  const QModelIndex i = m_model->index(row, 0);
  m_view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CRemoteEventDlg::Play() {
  if (m_pOwner->Busy()) return;
  const auto plan = m_model->PlayPlan();
  // When the model gives no plan, nothing is sent.
  if (!plan) return;
  m_pOwner->Requests().StartPlay(plan->command, EncodeSearchRangeBody(plan->body), plan->state, plan->saveTables);
}

// ---- Channel selection ----------------------------------------------------------------

CChannelSelectPanel::CChannelSelectPanel(CRemoteSearchDlg* owner, int templateId)
    : CSearchPanel(owner, templateId), m_model(owner->Recorder().ChannelCount(), owner->Recorder().ChannelMask()) {
  // Rows() must not exceed kMaxChannelRows, the size of m_on and m_off. Row r's On button gets id
  // 1500 + r and its Off button 1520 + r.
  for (int r = 0; r < m_model.Rows(); ++r) {
    auto make = [this](int id, uint32_t bmp, const PanelRect& pr) {
      auto* b = new CSkinTextButton(this, id);
      b->LoadBitmaps(bmp);
      b->setGeometry(pr.x, pr.y, pr.width, pr.height);
      b->SetFont(8, 0, 700, QStringLiteral("Arial Bold"));
      return b;
    };
    m_on[size_t(r)] = make(1500 + r, kOnButtons, ChannelSelectModel::OnButtonRect(r));
    m_off[size_t(r)] = make(1520 + r, kOffButtons, ChannelSelectModel::OffButtonRect(r));
    m_on[size_t(r)]->SetText(40, Text(5565, "On"), false);
    m_off[size_t(r)]->SetText(40, Text(5566, "Off"), false);
    QObject::connect(m_on[size_t(r)], &QAbstractButton::clicked, this, [this, r] { On(r); });
    QObject::connect(m_off[size_t(r)], &QAbstractButton::clicked, this, [this, r] { Off(r); });
  }
  // The All and Return buttons get ids 1540 and 1541 and take their captions from the pack.
  auto* all = MakeButton(1540, 5567, QRect(196, 392, 97, 22));
  auto* ret = MakeButton(1541, 5568, QRect(298, 392, 97, 22));
  QObject::connect(all, &QAbstractButton::clicked, this, [this] { AllCheck(); });
  QObject::connect(ret, &QAbstractButton::clicked, this, [this] { ReturnAll(); });
  Refresh();
}

void CChannelSelectPanel::Refresh() {
  for (int r = 0; r < m_model.Rows(); ++r) {
    // The On and Off states are opposite, so in each row exactly one of the two buttons shows
    // state 1.
    m_on[size_t(r)]->SetState(m_model.IsOn(r) ? 1 : 0);
    m_off[size_t(r)]->SetState(m_model.IsOn(r) ? 0 : 1);
  }
  update();
}

void CChannelSelectPanel::On(int row) {
  // The model returns the new mask, which goes straight to the recorder, so later play plans and
  // bar sources use it.
  m_pOwner->Recorder().SetChannelMask(m_model.OnChannelOn(row));
  Refresh();
}

void CChannelSelectPanel::Off(int row) {
  m_pOwner->Recorder().SetChannelMask(m_model.OnChannelOff(row));
  Refresh();
}

void CChannelSelectPanel::Check(int row, bool on) {
  // A tick changes only the model's check state; the channel mask is left alone.
  m_model.SetChecked(row, on);
  Refresh();
}

void CChannelSelectPanel::AllCheck() {
  m_model.OnAllCheck();
  Refresh();
}

void CChannelSelectPanel::ReturnAll() {
  m_model.OnReturnAll();
  Refresh();
}

void CChannelSelectPanel::PaintPanel(QPainter& p) {
  p.setFont(PanelFont(8));
  const QString channel = Text(5569, "CH");
  // The search and download templates place the channel names at slightly different x positions.
  const int nameX = Template() == kPanelChannel ? 28 : 26;
  for (int r = 0; r < m_model.Rows(); ++r) {
    const PanelRect c = ChannelSelectModel::CheckRect(r);
    p.fillRect(QRect(c.x, c.y, c.width, c.height), Qt::white);
    p.setPen(Qt::black);
    p.drawRect(QRect(c.x, c.y, c.width - 1, c.height - 1));
    if (m_model.IsChecked(r)) {
      // Two lines form the tick inside the white box, which has a one-pixel black border.
      p.drawLine(c.x + 3, c.y + 7, c.x + 6, c.y + 11);
      p.drawLine(c.x + 6, c.y + 11, c.x + 12, c.y + 3);
    }
    const PanelRect n = ChannelSelectModel::NameRect(r, nameX);
    p.setPen(ColorRef(kPanelText));
    // The name box is widened by 40 pixels beyond NameRect so that longer names are not cut off.
    p.drawText(QRect(n.x, n.y, n.width + 40, n.height), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(ChannelSelectModel::RowName(channel.toStdString(), r)));
  }
}

void CChannelSelectPanel::mousePressEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  // A press on a row's check box flips its tick; presses anywhere else go to the base panel.
  for (int r = 0; r < m_model.Rows(); ++r) {
    const PanelRect c = ChannelSelectModel::CheckRect(r);
    if (QRect(c.x, c.y, c.width, c.height).contains(pt)) {
      Check(r, !m_model.IsChecked(r));
      return;
    }
  }
  CSearchPanel::mousePressEvent(e);
}

// ---- Go-to date and time ----------------------------------------------------------------

CRemoteDateTimeDlg::CRemoteDateTimeDlg(CRemoteSearchDlg* owner)
    : CSearchPanel(owner, kPanelDateTime, kGoToPanelSkin), m_model(owner->Recorder().DateFormat(), PanelToday()) {
  // Play uses control id 482 and the shared picture set.
  auto* play = MakeTextButton(482, Text(5563, "Play"), kPanelPlayRect, kPanelPlayBitmaps);
  QObject::connect(play, &QAbstractButton::clicked, this, [this] { Play(); });
  // A local player keeps Play disabled in look as well as in deed.
  if (owner->Recorder().LocalPlayerRuns()) play->EnableButton(false);
}

void CRemoteDateTimeDlg::ClickDateLabel(int position) {
  // Position 0 to 2 selects one of the three date labels. When the model returns no list, nothing
  // opens.
  if (auto ask = m_model.OnDateLabel(position))
    m_pOwner->OpenListPopup(this, *ask, Anchor(DateLabelRect(position)));
}

void CRemoteDateTimeDlg::ClickTimeLabel() { m_pOwner->OpenTimePopup(this, m_model.TimePopup(), Anchor(TimeLabelRect())); }

void CRemoteDateTimeDlg::OnListSelected(int kind, int index) {
  // Repainted only when the model accepts the pick.
  if (m_model.OnListSelected(kind, index)) update();
}

void CRemoteDateTimeDlg::OnTimeSelected(int kind, int h, int m, int s) {
  m_model.OnTimeSelected(kind, h, m, s);
  update();
}

void CRemoteDateTimeDlg::Play() {
  // While busy, nothing is sent. Otherwise the plan is built from the chosen date, time and
  // current channel mask.
  if (m_pOwner->Busy()) return;
  const PlayRequestPlan plan = m_model.PlayPlan(m_pOwner->Recorder().ChannelMask());
  m_pOwner->Requests().StartPlay(plan.command, EncodeSearchRangeBody(plan.body), plan.state, plan.saveTables);
}

void CRemoteDateTimeDlg::PaintPanel(QPainter& p) {
  p.setFont(PanelFont());
  p.setPen(ColorRef(0x785A5A));
  p.drawText(QRect(15, 9, 70, 14), Qt::AlignLeft | Qt::AlignVCenter, Text(5422, "Date"));
  p.drawText(QRect(15, 32, 70, 14), Qt::AlignLeft | Qt::AlignVCenter, Text(5423, "Time"));
  for (int i = 0; i < 3; ++i)
    DrawPanelLabel(p, DateLabelRect(i), QString::fromStdString(m_model.LabelText(i)), 0x783C3C, true);
  DrawPanelLabel(p, TimeLabelRect(), QString::fromStdString(m_model.TimeLabel()), 0x783C3C, true);
}

void CRemoteDateTimeDlg::mousePressEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  // Any mouse button on a label opens its popup, unlike the calendar's year label, which needs the
  // left button.
  for (int i = 0; i < 3; ++i)
    if (DateLabelRect(i).contains(pt)) return ClickDateLabel(i);
  if (TimeLabelRect().contains(pt)) return ClickTimeLabel();
  CSearchPanel::mousePressEvent(e);
}

}  // namespace vidarc
