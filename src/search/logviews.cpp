/*
 * Builds the Qt widgets of the log panels and of the three views behind Details. CRemoteLogPanel
 * shows a LogListModel, keeps a LogPanelSelection up to date from the list's current-row changes,
 * and hands Print, Details and Play to the owner's log and request objects. CLogDetailDlg lists a
 * record's rows and can open the region view. CLogScheduleDlg and CLogRegionDlg show a record's
 * old and new state in a read-only grid, switched by two buttons; the region view also grabs a
 * camera still on a timer. Prev of each view goes back through the owner with the LogDetailOpen it
 * was opened with: the region view reopens the detail list, the other two return to the panel.
 */
#include "search/logviews.h"

#include <QHeaderView>
#include <QPainter>
#include <QStandardItemModel>
#include <QTreeView>

#include "net/requests.h"
#include "setup/frame/channelstill.h"
#include "setup/record/gridctrl.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skinbutton.h"
#include "ui/skinlist.h"

namespace vidarc {

namespace {

constexpr uint32_t kRegionText = 5685, kPrevText = 5583, kOldText = 5937, kNewText = 5936;
constexpr uint32_t kFirstDayText = 5426;
constexpr COLORREF kListText = 0x783C3C;

// A list of the log panels' look: no header, no tree, whole rows, the
// panels' text colour and font.
QTreeView* MakeLogList(QWidget* parent, QAbstractItemModel* model, const std::array<int, kLogColumns>& widths,
                       QRect at) {
  auto* v = new QTreeView(parent);
  v->setRootIsDecorated(false);
  v->setUniformRowHeights(true);
  v->setHeaderHidden(true);
  SkinListScrollBars(v);
  v->setSelectionBehavior(QAbstractItemView::SelectRows);
  v->setSelectionMode(QAbstractItemView::SingleSelection);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->setModel(model);
  v->setGeometry(at);
  v->setFont(MakeSkinFont(9, 700, QStringLiteral("Arial Bold")));
  QPalette pal = v->palette();
  pal.setColor(QPalette::Text, ColorRef(kListText));
  v->setPalette(pal);
  for (int c = 0; c < kLogColumns; ++c) v->setColumnWidth(c, widths[size_t(c)]);
  // With kLogListControl 914 the object name is "list914".
  v->setObjectName(QStringLiteral("list%1").arg(kLogListControl));
  return v;
}

LogTextLookup ResLookup() {
  // Wrapping ResText in a lambda gives the models and the print job the same lookup type.
  return [](uint32_t id) { return ResText(id); };
}

}  // namespace

// ---- The log lists -------------------------------------------------------------------

CRemoteLogPanel::CRemoteLogPanel(CRemoteSearchDlg* owner, LogPanelKind kind)
    : CSearchPanel(owner, LogPanelSpecOf(kind).dialog), m_kind(kind) {
  // The table, the viewer and the date format are read from the owner once; the model keeps them
  // for its whole life.
  m_model = std::make_unique<LogListModel>(kind, owner->Log().LogRecords(), owner->Log().LogView(),
                                           owner->Recorder().DateFormat(), ResLookup());
  m_view = MakeLogList(this, m_model.get(), kLogColumnWidths, QRect(2, 2, 399, 389));
  // An invalid current index is passed on as row -1, for which RowLogRecord gives null and
  // RowRecord gives -1.
  QObject::connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                   [this](const QModelIndex& cur, const QModelIndex&) { OnCurrentChanged(cur.isValid() ? cur.row() : -1); });
  const LogPanelSpec& spec = LogPanelSpecOf(kind);
  // Slots with id 0 are skipped. Print is found by its id, Details by its text id 5892, and any
  // other button becomes Play.
  for (const LogButtonSpec& b : spec.buttons) {
    if (b.id == 0) continue;
    CSkinTextButton* button = MakeButton(b.id, b.textId, QRect(b.x, 396, 97, 22));
    if (b.id == kLogPrintButton) {
      m_btnPrint = button;
      QObject::connect(button, &QAbstractButton::clicked, this, [this] { OnPrintLog(); });
    } else if (b.textId == 5892) {
      m_btnDetails = button;
      QObject::connect(button, &QAbstractButton::clicked, this, [this] { OnLogDetails(); });
    } else {
      m_btnPlay = button;
      QObject::connect(button, &QAbstractButton::clicked, this, [this] { OnLogPlay(); });
    }
  }
  // Runs before the return row is selected; selecting it then fires currentChanged, which sets
  // m_sel and refreshes the buttons again.
  Refresh();
  // Back from a detail view: the same entry is selected again and comes to
  // the top.
  if (const auto row = m_model->FindReturnRow(owner->Log().LogReturnNumber())) {
    SelectRow(*row);
    m_view->scrollTo(m_model->index(*row, 0), QAbstractItemView::PositionAtTop);
  }
}

int CRemoteLogPanel::SelectedRow() const {
  const QModelIndex cur = m_view->selectionModel()->currentIndex();
  // A current index that is not selected counts as no row.
  return cur.isValid() && m_view->selectionModel()->isSelected(cur) ? cur.row() : -1;
}

void CRemoteLogPanel::SelectRow(int row) {
  if (row < 0 || row >= m_model->RowCount()) {
    // Clearing the current index as well as the selection makes the next valid pick fire
    // currentChanged.
    m_view->selectionModel()->clearCurrentIndex();
    m_view->selectionModel()->clearSelection();
    return;
  }
  // ClearAndSelect together with Rows selects the whole row and makes it current in one call.
  m_view->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CRemoteLogPanel::OnCurrentChanged(int row) {
  const RemoteLogRecord* r = m_model->RowLogRecord(row);
  // Whether a local playback runs is passed in, so Play stays off while one does.
  m_sel = OnLogItemChanged(m_kind, m_sel, r, m_model->RowRecord(row), m_pOwner->Recorder().LocalPlayerRuns());
  Refresh();
}

void CRemoteLogPanel::Refresh() {
  // Panels without Details or Play have null buttons here.
  if (m_btnDetails) m_btnDetails->EnableButton(m_sel.details);
  if (m_btnPlay) m_btnPlay->EnableButton(m_sel.play);
}

void CRemoteLogPanel::OnPrintLog() {
  const LogPrintJob job = MakeRemoteLogPrintJob(*m_model, ResLookup());
  m_pOwner->Log().PrintLog(job);
}

void CRemoteLogPanel::OnLogDetails() {
  // Details acts on the table index kept in m_sel, not on the list's current row at the time of
  // the click.
  const RemoteLogRecord* r = m_model->Record(m_sel.record);
  if (!r) return;
  // Nothing opens when Details is off or the panel has no detail view.
  if (const auto open = RouteLogDetails(m_kind, m_sel, *r)) m_pOwner->Log().ShowLogDetailPanel(*open);
}

void CRemoteLogPanel::OnLogPlay() {
  const RemoteLogRecord* r = m_model->Record(m_sel.record);
  // Play is checked again at click time, and nothing is sent while the owner is busy.
  if (!r || !m_sel.play || m_pOwner->Busy()) return;
  const PlayRequestPlan plan = PlanLogPlay(*r, m_pOwner->Recorder().ChannelMask(), m_kind);
  m_pOwner->Requests().StartPlay(plan.command, EncodeSearchRangeBody(plan.body), plan.state, plan.saveTables);
}

// ---- The detail list ---------------------------------------------------------------------

CLogDetailDlg::CLogDetailDlg(CRemoteSearchDlg* owner, const LogDetailOpen& open, const RemoteLogRecord* record)
    : CSearchPanel(owner, int(LogDetailView::kList)), m_open(open) {
  // Without a record the list stays empty and the model gets zero rows.
  if (record) m_list = BuildLogDetailList(*record, open.third, owner->Recorder().DateFormat(), ResLookup());
  auto* model = new QStandardItemModel(int(m_list.rows.size()), kLogColumns, this);
  for (size_t i = 0; i < m_list.rows.size(); ++i)
    for (int c = 0; c < kLogColumns; ++c)
      model->setItem(int(i), c, new QStandardItem(m_list.rows[i][size_t(c)].left(kLogCellChars)));
  m_view = MakeLogList(this, model, kLogDetailColumnWidths, QRect(2, 2, 399, 389));
  m_btnRegion = MakeButton(480, kRegionText, QRect(205, 396, 97, 22));
  auto* prev = MakeButton(482, kPrevText, QRect(304, 396, 97, 22));
  // The region button is shown only when the list allows it, and OnRegion checks the same flag
  // again.
  m_btnRegion->setVisible(m_list.showRegion);
  QObject::connect(m_btnRegion, &QAbstractButton::clicked, this, [this] { OnRegion(); });
  QObject::connect(prev, &QAbstractButton::clicked, this, [this] { OnPrev(); });
}

void CLogDetailDlg::OnRegion() {
  if (!m_list.showRegion) return;
  // The copy keeps the list kind, the record and the third value; only the view changes.
  LogDetailOpen o = m_open;
  o.view = LogDetailView::kRegion;
  m_pOwner->Log().ShowLogDetailPanel(o);
}

void CLogDetailDlg::OnPrev() { m_pOwner->Log().ReturnFromLogDetail(m_open); }

// ---- The schedule view ---------------------------------------------------------------------

CLogScheduleDlg::CLogScheduleDlg(CRemoteSearchDlg* owner, const LogDetailOpen& open, const RemoteLogRecord* record)
    : CSearchPanel(owner, int(LogDetailView::kSchedule)), m_open(open) {
  if (record) {
    m_old = UnpackScheduleTable(*record, open.third, false);
    m_new = UnpackScheduleTable(*record, open.third, true);
  }
  m_grid = new CScheduleGridCtrl(this);
  SetDlgCtrlID(m_grid, 437);
  m_grid->setGeometry(53, 30, 350, 360);
  // The third opening value is the mode (0 on/off cells, 1 value cells), used for both the bitmaps
  // and the cell drawing.
  m_grid->LoadBitmaps(open.third);
  m_grid->m_nMode = open.third;
  m_grid->m_pData = m_working.data();
  m_grid->m_bReadOnly = 1;
  // 24 hour rows by 7 day columns of 50 x 15; hour 3 of day 2 is the rect (100, 45)-(150, 60).
  for (int i = 0; i < 24; ++i)
    for (int j = 0; j < 7; ++j) m_grid->AddCell(50 * j, 15 * i, 50 * (j + 1), 15 * (i + 1));
  m_btnOld = MakeButton(480, kOldText, QRect(2, 396, 97, 22));
  m_btnNew = MakeButton(481, kNewText, QRect(103, 396, 97, 22));
  auto* prev = MakeButton(482, kPrevText, QRect(304, 396, 97, 22));
  QObject::connect(m_btnOld, &QAbstractButton::clicked, this, [this] { ShowTable(false); });
  QObject::connect(m_btnNew, &QAbstractButton::clicked, this, [this] { ShowTable(true); });
  QObject::connect(prev, &QAbstractButton::clicked, this, [this] { OnPrev(); });
  // The view opens on the new table, with the New button marked.
  ShowTable(true);
}

CLogScheduleDlg::~CLogScheduleDlg() {
  // Runs while the grid still exists, because QWidget deletes its child widgets only after this
  // body.
  if (m_grid) m_grid->RemoveAllCells();
}

void CLogScheduleDlg::ShowTable(bool newTable) {
  ScheduleTable& t = newTable ? m_new : m_old;
  for (int i = 0; i < 24; ++i)
    for (int j = 0; j < 7; ++j) {
      // Tables are stored day by day, 24 values each: day j at hour i is j * 24 + i, so day 1 at
      // hour 5 is entry 29.
      uint8_t& v = t[size_t(j * 24 + i)];
      // The limited value is written back into the table, so it stays limited when that table is
      // shown again.
      v = LimitScheduleValue(m_open.third, v);
      m_grid->SetCellByRect(CellRect{50 * j, 15 * i, 50 * (j + 1), 15 * (i + 1)}, v);
    }
  m_bShowsNew = newTable;
  // The two button states mark which table is on screen.
  m_btnOld->SetState(newTable ? 0 : 1);
  m_btnNew->SetState(newTable ? 1 : 0);
  update();
}

void CLogScheduleDlg::PaintPanel(QPainter& p) {
  p.setFont(MakeSkinFont(9, 700, QStringLiteral("Arial Bold")));
  static const char* kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  for (int i = 0; i < 7; ++i) {
    QString t = ResText(kFirstDayText + uint32_t(i));
    // The built-in short names are used when the resource text for a day is empty.
    if (t.isEmpty()) t = QString::fromLatin1(kDays[i]);
    // The first day's label gets its own colour.
    p.setPen(ColorRef(i == 0 ? 0x0000FF : 0x785A5A));
    // Labels start 3 pixels inside each 50-wide column of the grid at x 53, and are 46 wide to
    // match.
    p.drawText(QRect(56 + 50 * i, 14, 46, 14), Qt::AlignCenter | Qt::TextSingleLine, t);
  }
}

void CLogScheduleDlg::OnPrev() { m_pOwner->Log().ReturnFromLogDetail(m_open); }

// ---- The region view ---------------------------------------------------------------------

CLogRegionDlg::CLogRegionDlg(CRemoteSearchDlg* owner, const LogDetailOpen& open, const RemoteLogRecord* record)
    : CSearchPanel(owner, int(LogDetailView::kRegion)), m_open(open) {
  if (record) {
    m_old = UnpackRegionGrid(*record, false);
    m_new = UnpackRegionGrid(*record, true);
    // The still is taken from the channel that RegionChannel derives from the record's camera
    // field.
    m_nChannel = RegionChannel(record->CamInfo());
  }
  m_grid = new CMotionAreaCtrl(this);
  SetDlgCtrlID(m_grid, 437);
  m_grid->setGeometry(21, 72, 363, 288);
  m_grid->LoadBitmaps();
  m_grid->m_bPal = 1;
  m_grid->m_bReadOnly = 1;
  m_grid->m_nCamera = 0;
  m_grid->m_pMask = m_shown.data();
  for (int r = 0; r < kRegionRows; ++r)
    for (int c = 0; c < kRegionColumns; ++c) m_grid->AddCell(33 * c, 32 * r, 33 * (c + 1), 32 * (r + 1));
  m_btnOld = MakeButton(480, kOldText, QRect(2, 396, 97, 22));
  m_btnNew = MakeButton(481, kNewText, QRect(103, 396, 97, 22));
  auto* prev = MakeButton(482, kPrevText, QRect(304, 396, 97, 22));
  QObject::connect(m_btnOld, &QAbstractButton::clicked, this, [this] { ShowMask(false); });
  QObject::connect(m_btnNew, &QAbstractButton::clicked, this, [this] { ShowMask(true); });
  QObject::connect(prev, &QAbstractButton::clicked, this, [this] { OnPrev(); });
  ShowMask(true);
  m_timer.setInterval(kTimerMs);
  QObject::connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
  m_timer.start();
}

CLogRegionDlg::~CLogRegionDlg() {
  // The timer is stopped first, so no tick reaches Grab while the grid's cells are being removed.
  m_timer.stop();
  if (m_grid) m_grid->RemoveAllCells();
}

void CLogRegionDlg::Grab() {
  // The picture-ready flag is cleared before a new still is asked for; without a stills link no
  // grab is requested.
  m_grid->m_bPictureReady = 0;
  if (IChannelStills* stills = m_pOwner->Recorder().Links().stills) stills->GrabChannelImage(m_grid, m_nChannel);
}

void CLogRegionDlg::ShowMask(bool newMask) {
  const RegionGrid& g = newMask ? m_new : m_old;
  Grab();
  for (int r = 0; r < kRegionRows; ++r)
    for (int c = 0; c < kRegionColumns; ++c) {
      const CellRect rect{33 * c, 32 * r, 33 * (c + 1), 32 * (r + 1)};
      // Only a value of 1 marks a cell; any other value clears it.
      if (g[size_t(r * kRegionColumns + c)] == 1)
        m_grid->SetCellByRect(rect);
      else
        m_grid->ClearCellByRect(rect);
    }
  m_bShowsNew = newMask;
  m_btnOld->SetState(newMask ? 0 : 1);
  m_btnNew->SetState(newMask ? 1 : 0);
}

// On each tick a fresh still is asked for, and both the panel and the grid are repainted.
void CLogRegionDlg::OnTimer() {
  Grab();
  update();
  m_grid->update();
}

void CLogRegionDlg::OnPrev() {
  // Prev of the region view reopens the detail list it came from, not the panel.
  LogDetailOpen o = m_open;
  o.view = LogDetailView::kList;
  m_pOwner->Log().ShowLogDetailPanel(o);
}

}  // namespace vidarc
