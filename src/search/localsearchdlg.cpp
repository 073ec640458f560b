/*
 * Builds the local search window and runs its tabs, strips and panels. Each OnTab makes a
 * CLocalSearchStrip whose Press opens one panel at a time through m_panels, replacing the one
 * before. The calendar, event and file list panels open hidden while a CSetSummaryReading job
 * reads the sets, and OnSetsRead hands the sets over only if that panel is still the one shown.
 * Play paths queue a PlayRequest with PostLocalPlay and then call CloseLater; WM_LOCAL_PLAY later
 * destroys the panels and calls OpenRecording. The time line, event and file list panels also note
 * in the owner's LocalPlayOrigin where play came from, and the strip reads that to reopen the same
 * panel and row.
 */
#include "search/localsearchdlg.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QWheelEvent>
#include <algorithm>
#include <ctime>
#include <fstream>

#include "search/localpanels.h"
#include "search/searchpanels.h"
#include "ui/reshelpers.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skinbutton.h"
#include "ui/skinlist.h"

namespace vidarc {

namespace {

constexpr int kWindowWidth = 618, kWindowHeight = 546;
constexpr uint32_t kWindowSkin = 1650;
// Tabs in LocalTab order: Search, Log, Info, Backup.
constexpr int kTabIds[4] = {430, 432, 433, 431};
constexpr uint32_t kTabBitmaps[4] = {2160, 2162, 2163, 2161};
// Left edges in LocalTab order. In player-only mode Log and Backup are hidden and Info moves to
// 93, right after Search (22 plus the 71-pixel tab width).
constexpr int kTabX[4] = {22, 164, 235, 93};
constexpr int kIdClose = 435;
constexpr uint32_t kTextBusy = 5810;
// Where the panels sit; OnEraseBkgnd paints the busy text here, and it shows only while no panel
// covers it.
const QRect kPanelArea(194, 78, 409, 423);

constexpr uint32_t kListSkin = 1751;
constexpr uint32_t kPlayButton = 2258;
constexpr COLORREF kPanelText = 0x3C2828;
constexpr COLORREF kListText = 0x783C3C;
// Event kinds of the three filter buttons, in button order; Filter lights the button whose kind
// matches.
constexpr int kLocalEventKinds[3] = {1, 2, 4};

QString Text(uint32_t id, const char* fallback) {
  const QString t = ResText(id);
  return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

QFont PanelFont(int points = 9) { return MakeSkinFont(points, 700, QStringLiteral("Arial Bold")); }

}  // namespace

// ---- Panel base -------------------------------------------------------------------

CLocalPanel::CLocalPanel(CLocalSearchDlg* owner, int templateId, uint32_t skin)
    : CSkinPanel(owner, templateId, skin), m_pOwner(owner) {}

CSkinTextButton* CLocalPanel::MakeButton(int id, uint32_t textId, const char* fallback, QRect r) {
  return MakeTextButton(id, Text(textId, fallback), r, id == 482 ? kPlayButton : kPanelButtonBitmaps);
}

CLocalSlotPanel::CLocalSlotPanel(CLocalSearchDlg* owner, int templateId)
    : CLocalPanel(owner, templateId, kPanelSkinBitmap) {}

// ---- Calendar ---------------------------------------------------------------------

CLocalCalendarDlg::CLocalCalendarDlg(CLocalSearchDlg* owner)
    : CCalendarPanel(
          owner, kLocalCalendar, kCalendarPanelSkin, [this](int year) { return MarksOf(year); }, 890, 840),
      m_pOwner(owner) {}

// m_bRead is set before Open and Refresh, so Busy() already reads false while they run; a failed
// Open of today's year shows the no-recordings status, but the panel stays.
void CLocalCalendarDlg::SetsRead(std::vector<std::shared_ptr<const SetSummary>> sets) {
  m_sets = std::move(sets);
  m_bRead = true;
  if (!MutableModel().Open(PanelToday().year)) m_pOwner->Owner()->ShowLocalStatus(kStatusNoRecordings, 0);
  Refresh();
}

// Year callback of the calendar model: MarkYear fills m_marks for that year, and ClickDay later
// moves a day's segment list out of it.
YearMarks CLocalCalendarDlg::MarksOf(int year) {
  MarkYear(m_sets, year, &m_marks);
  return CalendarMarks(m_marks);
}

void CLocalCalendarDlg::ClickDay(int day) {
  m_pOwner->ClosePopups();
  // day is zero-based, 0 to 30; the popups close even when the click is out of range or the model
  // refuses it.
  if (day < 0 || day > 30 || !MutableModel().OnDayButton(day, false)) return;
  const int month = Model().ShownMonth();
  // The day's list moves to the time line, which owns it from then on.
  DaySegmentList list = std::move(m_marks.days[size_t(month)][size_t(day)]);
  // OpenTimeLine replaces this panel from inside its own click handler; the panel host retires
  // replaced panels later, so this object is still alive until the handler returns.
  m_pOwner->OpenTimeLine(Model().ShownYear(), month, day, std::move(list));
}

// ---- Time line --------------------------------------------------------------------

CLocalTimeLineDlg::CLocalTimeLineDlg(CLocalSearchDlg* owner, int year, int month, int day, DaySegmentList list)
    : CDayTimeLinePanel(owner, kLocalTimeLine, kPanelSkinBitmap, year, month, day), m_pOwner(owner),
      m_list(std::move(list)) {
  // The bars are built from the member m_list, already moved in by the initializer list; the list
  // itself is kept for Play, which copies it into the play origin.
  m_sources = LocalBarSources(m_list);
  const LocalPlayOrigin& origin = owner->Owner()->PlayOrigin();
  // An active origin sets the cursor to its time of day: negative times count as 0, and 2 *
  // kDaySeconds + 60 lands 60 seconds into the day.
  if (origin.active) m_model.SetCursor(std::max<int32_t>(origin.time, 0) % kDaySeconds);
  m_btnPlay = AddPrevAndPlay(483, 482, kPlayButton);
  m_btnPlay->EnableButton(!owner->Owner()->ConnectionFacts().PlayDisabled());
}

int CLocalTimeLineDlg::DateFormat() const { return m_pOwner->Owner()->DateFormatSetting(); }

// When PlayFromTime posts nothing, the play list and the origin are left untouched and the window
// stays open.
void CLocalTimeLineDlg::Play() {
  const int32_t t = int32_t(m_model.PlayStart());
  if (!m_pOwner->PlayFromTime(t)) return;
  ILocalSearchOwner* o = m_pOwner->Owner();
  o->ClearPlayList();
  LocalPlayOrigin& origin = o->PlayOrigin();
  origin.active = 1;
  origin.panel = kPlayPanelTimeLine;
  origin.time = t;
  // A copy of the day's segments, so the strip's calendar row can rebuild this time line after
  // this panel is gone.
  origin.segments = m_list;
  m_pOwner->CloseLater();
}

void CLocalTimeLineDlg::Prev() {
  m_pOwner->ClosePopups();
  m_pOwner->OpenCalendar();
}

// ---- List panels ------------------------------------------------------------------

CLocalListPanel::CLocalListPanel(CLocalSearchDlg* owner, int templateId, QRect listRect)
    : CLocalPanel(owner, templateId, kListSkin) {
  m_items = new QStandardItemModel(this);
  m_view = new QTreeView(this);
  m_view->setRootIsDecorated(false);
  m_view->setUniformRowHeights(true);
  m_view->setHeaderHidden(true);
  SkinListScrollBars(m_view);
  m_view->setSelectionMode(QAbstractItemView::SingleSelection);
  m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_view->setModel(m_items);
  m_view->setGeometry(listRect);
  m_view->setFont(PanelFont());
  QPalette pal = m_view->palette();
  pal.setColor(QPalette::Text, ColorRef(kListText));
  m_view->setPalette(pal);
  m_btnPlay = MakeButton(482, 5564, "Play", QRect(304, 396, 97, 22));
  m_btnPlay->EnableButton(false);
  QObject::connect(m_btnPlay, &QAbstractButton::clicked, this, [this] { Play(); });
  // m_nSelection holds the entry ordinal, not the view row: with 5 entries, row 0 gives ordinal 4,
  // the last entry. An empty selection gives -1 and a disabled Play.
  QObject::connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
      m_nSelection = -1;
      m_btnPlay->EnableButton(false);
      return;
    }
    m_nSelection = OrdinalOfRow(EntryCount(), rows.front().row());
    m_btnPlay->EnableButton(!m_pOwner->Owner()->ConnectionFacts().PlayDisabled());
  });
}

int CLocalListPanel::RowCount() const { return m_items->rowCount(); }

std::vector<std::string> CLocalListPanel::RowTexts(int row) const {
  std::vector<std::string> v;
  for (int c = 0; c < m_items->columnCount(); ++c)
    v.push_back(m_items->index(row, c).data().toString().toStdString());
  return v;
}

void CLocalListPanel::Fill(const std::vector<std::vector<std::string>>& rows, const std::vector<int>& widths) {
  // Clearing the selection before the model lets the selection handler run while the old rows
  // still exist.
  m_view->selectionModel()->clearSelection();
  m_items->clear();
  m_items->setColumnCount(int(widths.size()));
  for (const auto& r : rows) {
    QList<QStandardItem*> items;
    for (const std::string& t : r) items.push_back(new QStandardItem(QString::fromStdString(t)));
    m_items->appendRow(items);
  }
  for (size_t c = 0; c < widths.size(); ++c) m_view->setColumnWidth(int(c), widths[c]);
  // Set again here, because the model's clear need not go through the selection handler.
  m_nSelection = -1;
  m_btnPlay->EnableButton(false);
}

// Goes through the selection model, so the selection handler sets m_nSelection and the Play
// button; rows outside the list are ignored.
void CLocalListPanel::SelectRow(int row) {
  if (row < 0 || row >= m_items->rowCount()) return;
  m_view->selectionModel()->setCurrentIndex(m_items->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CLocalListPanel::RestoreRow(int row) {
  // A saved row past the list (the list changed meanwhile) selects nothing.
  if (row < 0 || row >= m_items->rowCount()) return;
  SelectRow(row);
  m_view->scrollTo(m_items->index(row, 0), QAbstractItemView::PositionAtTop);
}

// ---- Event panel ------------------------------------------------------------------

CLocalEventDlg::CLocalEventDlg(CLocalSearchDlg* owner) : CLocalListPanel(owner, kLocalEvent, QRect(2, 26, 399, 366)) {
  // Each button's click captures its own kind, so a press filters by that kind.
  m_filters = MakeKindButtons(this);
  for (int i = 0; i < 3; ++i) {
    const int kind = kLocalEventKinds[i];
    QObject::connect(m_filters[size_t(i)], &QAbstractButton::clicked, this, [this, kind] { Filter(kind); });
  }
}

// Filter runs before RestoreRow because Fill clears the selection; the saved row is restored only
// when the play came from this panel.
void CLocalEventDlg::SetsRead(std::vector<std::shared_ptr<const SetSummary>> sets) {
  m_table = ExtractLocalEvents(sets);
  if (m_table.events.empty()) m_pOwner->Owner()->ShowLocalStatus(kStatusNoRecordings, 0);
  const LocalPlayOrigin& origin = m_pOwner->Owner()->PlayOrigin();
  Filter(FirstEventKind(m_table, origin));
  if (origin.active && origin.panel == kPlayPanelEvent) RestoreRow(origin.listRow);
}

void CLocalEventDlg::Filter(int kind) {
  // m_nKind is set before FillList, which reads its rows and EntryCount by it; only the matching
  // button is lit, and none when kind is not one of the three.
  m_nKind = kind;
  for (int i = 0; i < 3; ++i) m_filters[size_t(i)]->SetState(kLocalEventKinds[i] == kind ? 1 : 0);
  FillList();
}

void CLocalEventDlg::FillList() {
  std::vector<std::vector<std::string>> rows;
  const int format = m_pOwner->Owner()->DateFormatSetting();
  for (const LocalEvent* e : m_table.Rows(m_nKind))
    rows.push_back({FormatLocalTime(e->start, format), FormatLocalTime(e->end, format)});
  // A filter change clears the selection and disables Play.
  Fill(rows, {180, 180});
}

// MayPlayAt may refuse at the event's start, leaving the running playback, the lists and the
// origin as they are. Otherwise the display's event list is rebuilt from every event of the filter
// kind, in table order.
void CLocalEventDlg::Play() {
  ILocalSearchOwner* o = m_pOwner->Owner();
  if (o->ConnectionFacts().PlayIgnored() || m_nSelection < 0) return;
  const LocalEvent* e = m_table.Find(m_nKind, m_nSelection);
  if (!e) return;
  // The view row is saved for the origin: OrdinalOfRow maps an ordinal back to its row, since
  // count - 1 - x is its own inverse.
  const int row = OrdinalOfRow(EntryCount(), m_nSelection);
  if (m_pOwner->MayPlayAt(e->from)) {
    o->StopLocalPlay(false);
    DisplayEventList& list = o->DisplayEvents();
    list.FreeFileEntries();
    list.on = true;
    list.kind = uint8_t(m_nKind);
    list.index = m_nSelection;
    for (const LocalEvent& x : m_table.events)
      if (x.kind == m_nKind) {
        EventEntry c;
        c.kind = x.kind;
        c.ordinal = x.ordinal;
        c.start = uint32_t(x.start);
        c.end = uint32_t(x.end);
        list.entries.push_back(c);
      }
    PlayRequest r;
    // snprintf cuts a name longer than baseName and always ends it with a zero byte.
    std::snprintf(r.baseName, sizeof r.baseName, "%s", e->name.c_str());
    r.playFrom = e->from;
    r.value2 = e->end;
    m_pOwner->PostLocalPlay(r);
  } else {
    return;
  }
  o->ClearPlayList();
  LocalPlayOrigin& origin = o->PlayOrigin();
  origin.active = 1;
  origin.panel = kPlayPanelEvent;
  origin.eventKind = uint8_t(m_nKind);
  origin.listRow = row;
  m_pOwner->CloseLater();
}

// ---- File list --------------------------------------------------------------------

CLocalFileListDlg::CLocalFileListDlg(CLocalSearchDlg* owner)
    : CLocalListPanel(owner, kLocalFileList, QRect(2, 2, 399, 390)) {}

// Rows run from the last entry to the first, so view row r shows m_entries[size - 1 - r], which
// matches the ordinal the selection handler computes.
void CLocalFileListDlg::SetsRead(std::vector<std::shared_ptr<const SetSummary>> sets) {
  m_entries = BuildFileList(sets);
  if (m_entries.empty()) m_pOwner->Owner()->ShowLocalStatus(kStatusNoRecordings, 0);
  std::vector<std::vector<std::string>> rows;
  const int format = m_pOwner->Owner()->DateFormatSetting();
  for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
    rows.push_back({it->name, FormatLocalTime(it->start, format), FormatLocalTime(it->end, format)});
  Fill(rows, {200, 145, 145});
  const LocalPlayOrigin& origin = m_pOwner->Owner()->PlayOrigin();
  // Restored after Fill, since Fill clears the selection.
  if (origin.active && origin.panel == kPlayPanelFileList) RestoreRow(origin.listRow);
}

void CLocalFileListDlg::Play() {
  ILocalSearchOwner* o = m_pOwner->Owner();
  // m_nSelection indexes m_entries directly, hence the range check.
  if (o->ConnectionFacts().PlayIgnored() || m_nSelection < 0 || m_nSelection >= int(m_entries.size())) return;
  const FileListEntry& e = m_entries[size_t(m_nSelection)];
  // Unlike the event panel, this Play skips MayPlayAt and does not rebuild the display's event
  // list.
  o->StopLocalPlay(false);
  o->DisplayEvents().FreeFileEntries();
  PlayRequest r;
  std::snprintf(r.baseName, sizeof r.baseName, "%s", e.name.c_str());
  r.playFrom = e.from;
  r.value2 = e.end;
  m_pOwner->PostLocalPlay(r);
  o->ClearPlayList();
  LocalPlayOrigin& origin = o->PlayOrigin();
  origin.active = 1;
  origin.panel = kPlayPanelFileList;
  origin.listRow = OrdinalOfRow(EntryCount(), m_nSelection);
  m_pOwner->CloseLater();
}

// ---- Date and time ----------------------------------------------------------------

CLocalDateTimeDlg::CLocalDateTimeDlg(CLocalSearchDlg* owner)
    : CLocalPanel(owner, kLocalDateTime, kGoToPanelSkin), m_model(owner->Owner()->DateFormatSetting(), PanelToday()) {
  // Mouse tracking makes mouseMoveEvent fire without a button held, so any hover over the panel
  // closes open popups.
  setMouseTracking(true);
  m_btnPlay = MakeButton(482, 5564, "Play", QRect(304, 396, 97, 22));
  QObject::connect(m_btnPlay, &QAbstractButton::clicked, this, [this] { Play(); });
  m_btnPlay->EnableButton(!owner->Owner()->ConnectionFacts().PlayDisabled());
}

void CLocalDateTimeDlg::ClickDateLabel(int position) {
  // No popup opens when the model returns no ask for that label; a popup that opens is anchored at
  // the label's rectangle.
  if (auto ask = m_model.OnDateLabel(position)) m_pOwner->OpenListPopup(this, *ask, Anchor(DateLabelRect(position)));
}

void CLocalDateTimeDlg::ClickTimeLabel() {
  TimePopupAsk ask = m_model.TimePopup();
  ask.kind = 1;
  m_pOwner->OpenTimePopup(this, ask, Anchor(TimeLabelRect()));
}

void CLocalDateTimeDlg::OnListSelected(int kind, int index) {
  if (m_model.OnListSelected(kind, index)) update();
}

// The popup's kind is dropped; the model always gets kind 0.
void CLocalDateTimeDlg::OnTimeSelected(int, int h, int m, int s) {
  m_model.OnTimeSelected(0, h, m, s);
  update();
}

void CLocalDateTimeDlg::Play() {
  if (!m_pOwner->PlayFromTime(int32_t(m_model.PlayStart()))) return;
  // This panel leaves the play origin as it is.
  m_pOwner->CloseLater();
}

// The date label rectangles run at x 140, 215 and 290 (140 + 75 * position), each 50 wide.
void CLocalDateTimeDlg::PaintPanel(QPainter& p) {
  p.setFont(PanelFont());
  p.setPen(ColorRef(kPanelText));
  p.drawText(QRect(20, 8, 110, 14), Qt::AlignLeft | Qt::AlignVCenter, Text(5570, "Date"));
  p.drawText(QRect(20, 170, 360, 20), Qt::AlignLeft, Text(5571, "Time"));
  for (int i = 0; i < 3; ++i) DrawPanelLabel(p, DateLabelRect(i), QString::fromStdString(m_model.LabelText(i)));
  DrawPanelLabel(p, TimeLabelRect(), QString::fromStdString(m_model.TimeLabel()));
}

// Date labels are tested before the time label; a press on neither goes to the base panel.
void CLocalDateTimeDlg::mousePressEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  for (int i = 0; i < 3; ++i)
    if (DateLabelRect(i).contains(pt)) return ClickDateLabel(i);
  if (TimeLabelRect().contains(pt)) return ClickTimeLabel();
  CLocalPanel::mousePressEvent(e);
}

void CLocalDateTimeDlg::mouseMoveEvent(QMouseEvent* e) {
  m_pOwner->ClosePopups();
  QWidget::mouseMoveEvent(e);
}

// ---- Strips -----------------------------------------------------------------------

namespace {

struct StripButtonText {
  uint32_t text;
  const char* fallback;
};
// Texts of the Search strip's five rows, in Press row order.
constexpr StripButtonText kSearchButtons[5] = {
    {5560, "Date/Time"}, {5451, "Event"}, {5561, "Calendar"}, {6071, "Bookmark"}, {6173, "File List"}};

}  // namespace

CLocalSearchStrip::CLocalSearchStrip(CLocalSearchDlg* owner, LocalTab tab)
    : CPanelStrip(owner, 0x303030), m_pOwner(owner), m_tab(tab) {
  const bool player = owner->Owner()->PlayerOnlyMode();
  // Only the Search strip has five rows; every other tab gets a single button.
  const int n = tab == LocalTab::kSearch ? 5 : 1;
  for (int i = 0; i < n; ++i) {
    CSkinTextButton* b = AddButton(450 + i);
    if (tab == LocalTab::kSearch) {
      // Rows sit 40 pixels apart from y 1; in player-only mode the file list (row 4) takes slot 3
      // at y 121, where the hidden bookmark row would be.
      b->setGeometry(2, 40 * (player && i == 4 ? 3 : i) + 1, 170, 35);
      b->SetText(34, Text(kSearchButtons[i].text, kSearchButtons[i].fallback), false);
      if (i == 3 && player) b->hide();
    } else {
      // One-button strips open their panel at once.
      b->setGeometry(2, 1, 130, 35);
      b->hide();
    }
  }
}

void CLocalSearchStrip::OpenFirstPanel() {
  ILocalSearchOwner* o = m_pOwner->Owner();
  if (m_tab != LocalTab::kSearch) {
    // The Log tab reads the log file before its panel opens.
    if (m_tab == LocalTab::kLog) m_pOwner->LoadLocalLog();
    return Press(0);
  }
  // FirstLocalPanel chooses the starting row from bookmark mode, player-only mode and the play
  // origin.
  switch (FirstLocalPanel(m_pOwner->m_byBookmarkMode != 0, o->PlayerOnlyMode(), o->PlayOrigin())) {
    case LocalPanel::kBookmark:
      Press(3);
      // In bookmark mode every other tab and row is disabled, after the bookmark row has been
      // pressed.
      if (m_pOwner->m_byBookmarkMode) {
        for (LocalTab t : {LocalTab::kLog, LocalTab::kInfo, LocalTab::kBackup}) m_pOwner->TabButton(t)->EnableButton(false);
        for (int r : {0, 1, 2, 4}) m_buttons[size_t(r)]->EnableButton(false);
      }
      return;
    case LocalPanel::kEvent: return Press(1);
    case LocalPanel::kCalendar:
    // Both go through row 2, which reopens the time line when the origin came from it.
    case LocalPanel::kTimeLine: return Press(2);
    case LocalPanel::kFileList: return Press(4);
    default: return Press(0);
  }
}

void CLocalSearchStrip::Press(int row) {
  CLocalSearchDlg* w = m_pOwner;
  // Non-Search strips have one button, always lit, which opens their tab's slot panel.
  if (m_tab != LocalTab::kSearch) {
    m_buttons[0]->SetState(0);
    m_buttons[0]->SetState(1);
    switch (m_tab) {
      case LocalTab::kLog: return w->OpenLogPanel();
      case LocalTab::kInfo: return w->OpenInfoPanel();
      default: return w->OpenBackupPanel();
    }
  }
  ILocalSearchOwner* o = w->Owner();
  LocalPlayOrigin& origin = o->PlayOrigin();
  const bool bookmarkMode = w->m_byBookmarkMode != 0;
  // In bookmark mode rows other than the bookmark do nothing, not even light.
  if (row != 3 && bookmarkMode) return;
  Light(row);
  // Another panel than the one that made the play list forgets its origin.
  static constexpr uint8_t kOriginOf[5] = {kPlayPanelNone, kPlayPanelEvent, kPlayPanelTimeLine, kPlayPanelBookmark,
                                           kPlayPanelFileList};
  switch (row) {
    case 0: return w->OpenDateTime();
    case 2:
      if (origin.active && origin.panel == kPlayPanelTimeLine) {
        // A time line already shown is just shown again; otherwise it is rebuilt on the date of
        // the origin time, negative times counting as 0, with the saved copy of the segments.
        if (w->PanelShown() == PanelKind::kLocalTimeLine) {
          w->Panel()->show();
          return;
        }
        const DateTimeFields f = WallFields(std::max<int32_t>(origin.time, 0));
        return w->OpenTimeLine(f.year, f.month, f.day, origin.segments);
      }
      // Any other active origin is dropped before the calendar opens afresh.
      if (origin.active) o->ClearPlayList();
      return w->OpenCalendar();
    default:
      if (origin.active && origin.panel != kOriginOf[row]) o->ClearPlayList();
      if (row == 1) return w->OpenEvent();
      if (row == 3) return w->OpenBookmark();
      return w->OpenFileList();
  }
}

// ---- The window -------------------------------------------------------------------

CLocalSearchDlg::CLocalSearchDlg(ILocalSearchOwner* owner, uint8_t alpha)
    : m_pOwner(owner), m_byAlpha(alpha) {}

// Popups, panel and strip are deleted explicitly; m_pStrip reads null if its strip was already
// deleted.
CLocalSearchDlg::~CLocalSearchDlg() {
  ClosePopups();
  delete Panel();
  delete m_pStrip.data();
}

// Returns 1 only when exec accepts; a window ended during OnInitDialog skips exec and returns 2,
// and EndWindow always rejects.
int CLocalSearchDlg::DoModal() {
  OnInitDialog();
  if (m_bEnded) return 2;
  return exec() == QDialog::Accepted ? 1 : 2;
}

void CLocalSearchDlg::OnInitDialog() {
  if (m_bInitDone) return;
  m_bInitDone = true;
  setWindowTitle(QStringLiteral("Local search"));
  SetBackgroundId(kWindowSkin, QRect(0, 0, kWindowWidth, kWindowHeight));
  // Dragged from anywhere on its body.
  SetDragRect(QRect(0, 0, kWindowWidth, kWindowHeight));
  const bool player = m_pOwner->PlayerOnlyMode();
  for (int i = 0; i < 4; ++i) {
    auto* b = new CSkinButton(this, kTabIds[i]);
    b->LoadBitmaps(kTabBitmaps[i]);
    const LocalTab t = LocalTab(i);
    b->setGeometry(player && t == LocalTab::kInfo ? 93 : kTabX[i], 1, 71, 65);
    if (player && (t == LocalTab::kLog || t == LocalTab::kBackup)) b->hide();
    if (t == LocalTab::kBackup && m_pOwner->DownloadRunning()) b->hide();
    QObject::connect(b, &QAbstractButton::clicked, this, [this, t] { OnTab(t); });
    m_tabs[size_t(i)] = b;
  }
  auto textButton = [this](int id, uint32_t text, const char* fallback, QRect r) {
    auto* b = new CSkinTextButton(this, id);
    b->LoadBitmaps(2260);
    b->setGeometry(r);
    b->SetFont(9, 0, 700, QStringLiteral("Arial Bold"));
    b->SetTextColours(0xFFFFFF, 0xF1EB62, 0xF1EB62, 0xBEB9B3);
    b->SetText(0, Text(text, fallback), true);
    return b;
  };
  m_btnOk = textButton(1, 5541, "OK", QRect(400, 516, 97, 22));
  m_btnOk->hide();
  m_btnCancel = textButton(2, 5542, "Cancel", QRect(501, 516, 97, 22));
  QObject::connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { OnClose(); });
  m_btnClose = new CSkinButton(this, kIdClose);
  m_btnClose->LoadBitmaps(1651);
  m_btnClose->setGeometry(580, 12, 26, 26);
  QObject::connect(m_btnClose, &QAbstractButton::clicked, this, [this] { OnClose(); });
  SizeAndCentre(kWindowWidth, kWindowHeight);
  OnTab(LocalTab::kSearch);
  ApplyOpacity(m_byAlpha);
}

void CLocalSearchDlg::LoadLocalLog() {
  // Read bounded: a longer file fills the image and no more.
  std::ifstream f(m_pOwner->LocalLogFile(), std::ios::binary);
  if (!f) return;
  // A missing file keeps the previous image and count. The image is zero-filled to full size
  // first, and a 1000-byte log leaves m_nLogBytes at 1000 with the rest zero.
  m_logImage.assign(kLogImageSize, 0);
  f.read(reinterpret_cast<char*>(m_logImage.data()), std::streamsize(kLogImageSize));
  m_nLogBytes = size_t(f.gcount());
}

void CLocalSearchDlg::OnTab(LocalTab tab) {
  for (CSkinButton* b : m_tabs) b->SetState(0);
  m_tabs[size_t(tab)]->SetState(1);
  // Choosing the tab already shown only shows its strip again, and the panel is kept.
  if (m_pStrip && m_pStrip->Tab() == tab) {
    m_pStrip->show();
    return;
  }
  DestroyPanelsExcept(nullptr);
  if (m_pStrip) {
    m_pStrip->hide();
    m_pStrip->deleteLater();
  }
  if (tab != LocalTab::kSearch) {
    // Leaving for any tab but Search drops the display's file entries and the play list.
    m_pOwner->DisplayEvents().FreeFileEntries();
    m_pOwner->ClearPlayList();
  }
  m_pStrip = new CLocalSearchStrip(this, tab);
  m_pStrip->show();
  m_pStrip->OpenFirstPanel();
}

template <class P, class... A>
P* CLocalSearchDlg::OpenPanel(A&&... args) {
  return m_panels.Open<P>([&] { return new P(this, std::forward<A>(args)...); });
}

template <class P>
void CLocalSearchDlg::OpenSetsPanel() {
  P* panel = OpenPanel<P>();
  // What the sets hold grows with their files (a set whose clock went back
  // takes a walk of its pairs): they are read off this thread, the panel
  // waiting hidden over the window's busy text.
  panel->hide();
  m_pSetsRead = std::make_unique<CSetSummaryReading>(m_pOwner->LocalSetsFolder(), GetSafeHwnd());
  m_pSetsFor = panel;
  // P must derive from ILocalSetsPanel for this to compile; OnSetsRead uses this raw pointer only
  // after checking that the guarded m_pSetsFor is still the shown panel.
  m_pSetsUser = panel;
}

void CLocalSearchDlg::OnSetsRead(WPARAM id) {
  // A message carrying the id of an older reading, or one arriving before the reading is done, is
  // ignored.
  if (!m_pSetsRead || m_pSetsRead->Id() != id || !m_pSetsRead->Done()) return;
  std::vector<std::shared_ptr<const SetSummary>> sets = m_pSetsRead->TakeSets();
  // The reading is released before the panel gets the sets, so ReadingSets() is already false
  // inside SetsRead.
  m_pSetsRead.reset();
  // A panel replaced meanwhile is not handed them.
  if (!m_pSetsFor || m_pSetsFor != Panel()) return;
  m_pSetsUser->SetsRead(std::move(sets));
  m_pSetsFor->show();
}

void CLocalSearchDlg::OpenDateTime() { OpenPanel<CLocalDateTimeDlg>(); }
void CLocalSearchDlg::OpenEvent() { OpenSetsPanel<CLocalEventDlg>(); }
void CLocalSearchDlg::OpenFileList() { OpenSetsPanel<CLocalFileListDlg>(); }

void CLocalSearchDlg::OpenCalendar() {
  // Always a fresh scan: Prev from the time line comes back here.
  DestroyPanelsExcept(nullptr);
  OpenSetsPanel<CLocalCalendarDlg>();
}

void CLocalSearchDlg::OpenTimeLine(int year, int month, int day, DaySegmentList list) {
  DestroyPanelsExcept(nullptr);
  // The time line needs no reading: it is put in the host directly, then shown and focused at
  // once.
  auto* p = m_panels.Put(new CLocalTimeLineDlg(this, year, month, day, std::move(list)));
  p->show();
  p->setFocus();
}

void CLocalSearchDlg::OpenSlot(int templateId) {
  // The same slot, if already shown, is only shown again.
  if (PanelTemplateShown() != templateId) {
    DestroyPanelsExcept(nullptr);
    m_panels.Put(new CLocalSlotPanel(this, templateId));
    QPointer<CLocalSearchDlg> self(this);
    // The close callback holds a guarded pointer, so a tool panel that calls it after this window
    // is gone does nothing.
    auto close = [self] {
      if (self) self->CloseLater();
    };
    // The owner may make no tool panel, which leaves the slot empty.
    if (QWidget* tool = m_pOwner->MakeToolPanel(templateId, Panel(), close)) {
      tool->move(0, 0);
      tool->show();
    }
  }
  Panel()->show();
}

// The four slots filled by the bookmark, log, information and backup panels.
void CLocalSearchDlg::OpenBookmark() { OpenSlot(kLocalBookmark); }
void CLocalSearchDlg::OpenLogPanel() { OpenSlot(kLocalLog); }
void CLocalSearchDlg::OpenInfoPanel() { OpenSlot(kLocalInfo); }
void CLocalSearchDlg::OpenBackupPanel() { OpenSlot(kLocalBackup); }

void CLocalSearchDlg::OpenListPopup(CSkinPanel* panel, const PickListAsk& ask, QPoint at) {
  m_panels.OpenListPopup(panel, ask, at);
}

void CLocalSearchDlg::OpenTimePopup(CSkinPanel* panel, const TimePopupAsk& ask, QPoint at) {
  m_panels.OpenTimePopup(panel, ask, at);
}

void CLocalSearchDlg::ClosePopups() { m_panels.ClosePopups(); }

void CLocalSearchDlg::PostLocalPlay(const PlayRequest& request) {
  m_requests.push_back(request);
  PostMessage(GetSafeHwnd(), WM_LOCAL_PLAY);
}

void CLocalSearchDlg::StartLocalPlayback() {
  if (m_requests.empty()) return;
  const PlayRequest r = m_requests.front();
  m_requests.pop_front();
  // The panels go before playback starts.
  DestroyPanelsExcept(nullptr);
  m_pOwner->OpenRecording(r);
}

bool CLocalSearchDlg::MayPlayAt(int32_t t) {
  const CPlayList* list = m_pOwner->RunningPlayList();
  if (!list || PlayListReaches(*list, t)) return true;
  // Nothing recorded from there on: the running playback goes on.
  m_pOwner->ShowLocalStatus(kStatusNoData, 0);
  return false;
}

bool CLocalSearchDlg::PlayFromTime(int32_t t) {
  ClosePopups();
  if (m_pOwner->ConnectionFacts().PlayIgnored() || !MayPlayAt(t)) return false;
  m_pOwner->StopLocalPlay(false);
  m_pOwner->DisplayEvents().FreeFileEntries();
  PlayRequest r;
  r.playFrom = t;
  PostLocalPlay(r);
  return true;
}

void CLocalSearchDlg::OnClose() { EndWindow(); }

// Every Play path calls this right after PostLocalPlay.
void CLocalSearchDlg::CloseLater() { PostMessage(GetSafeHwnd(), WM_CLOSE); }

void CLocalSearchDlg::EndWindow() {
  // A second call does nothing, so done and hide run only once.
  if (m_bEnded) return;
  m_bEnded = true;
  // A reading of the sets still underway is given up.
  m_pSetsRead.reset();
  ClosePopups();
  done(QDialog::Rejected);
  hide();
}

LRESULT CLocalSearchDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_LOCAL_PLAY:
      StartLocalPlayback();
      return 0;
    case WM_LOCAL_READ_DONE:
      OnSetsRead(wParam);
      return 0;
    default:
      return CSearchWindow::OnMessage(msg, wParam, lParam);
  }
}

void CLocalSearchDlg::OnEraseBkgnd(QPainter& dc) {
  CSkinDialog::OnEraseBkgnd(dc);
  // The busy text is painted on every erase; a panel shown over kPanelArea covers it.
  PaintBusyText(dc, kPanelArea, Text(kTextBusy, "Searching..."));
}

}  // namespace vidarc
