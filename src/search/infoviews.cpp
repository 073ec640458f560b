/*
 * Draws the event interval page and builds the two Info list panels over the models of
 * intervalsearch.h and inforows.h. The interval page turns presses on its six date fields and two
 * time fields into popups anchored at those fields. It feeds the popup answers back to the model
 * and repaints; Search closes popups, asks the model for a plan and sends it. The Info panels fill
 * a read-only tree view at construction from rows built from the connection's facts, or from no
 * facts without a connection.
 */
#include "search/infoviews.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QTreeView>

#include "net/sessionfacts.h"
#include "net/searchstore.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skinbutton.h"
#include "ui/skinlist.h"

namespace vidarc {

namespace {

constexpr uint32_t kSearchText = 6092;
constexpr COLORREF kCaptionColour = 0x785A5A;
constexpr COLORREF kListText = 0x783C3C;

LogTextLookup ResLookup() {
  // Wraps ResText as the LogTextLookup the row builders take.
  return [](uint32_t id) { return ResText(id); };
}

QString Caption(uint32_t id, const char* fallback) {
  const QString t = ResText(id);
  // An empty resource text falls back to the Latin-1 caption given with it.
  return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

}  // namespace

// ---- Event interval ------------------------------------------------------------------

CEventIntervalDlg::CEventIntervalDlg(CRemoteSearchDlg* owner)
    : CSearchPanel(owner, kPanelEventInterval), m_model(owner->Recorder().DateFormat(), PanelToday()) {
  // Mouse tracking makes Qt deliver mouseMoveEvent without a pressed button, which the popup
  // closing in mouseMoveEvent relies on.
  setMouseTracking(true);
  auto* search = MakeButton(482, kSearchText, QRect(304, 396, 97, 22));
  QObject::connect(search, &QAbstractButton::clicked, this, [this] { OnSearch(); });
}

QRect CEventIntervalDlg::DateFieldRect(int field) {
  // field % 4 picks the column, and fields below 4 sit on the start row: field 5 gives x 215, y
  // 103.
  const int pos = field % 4;
  return QRect(140 + 75 * pos, field < 4 ? 30 : 103, 70, 18);
}

QRect CEventIntervalDlg::TimeFieldRect(bool end) { return QRect(180, end ? 126 : 53, 190, 18); }

void CEventIntervalDlg::ClickDateField(int field) {
  // An empty text means the number is no date field; a busy window gets no pick list from the
  // model.
  if (m_model.DateFieldText(field).empty()) return;
  if (auto ask = m_model.OnDateField(field, m_pOwner->Busy()))
    m_pOwner->OpenListPopup(this, *ask, Anchor(DateFieldRect(field)));
}

void CEventIntervalDlg::ClickTimeField(bool end) {
  if (auto ask = m_model.OnTimeField(end, m_pOwner->Busy()))
    m_pOwner->OpenTimePopup(this, *ask, Anchor(TimeFieldRect(end)));
}

void CEventIntervalDlg::OnListSelected(int kind, int index) {
  m_model.OnListSelected(kind, index);
  // Repaints even when the model refused the choice; the old text is then drawn again.
  update();
}

void CEventIntervalDlg::OnTimeSelected(int kind, int h, int m, int s) {
  m_model.OnTimeSelected(kind, h, m, s);
  update();
}

void CEventIntervalDlg::OnSearch() {
  // Popups close even when the model refuses the search for a busy window.
  m_pOwner->ClosePopups();
  const auto plan = m_model.OnSearch(m_pOwner->Busy());
  if (!plan) return;
  // A new search forgets the playback that came from an earlier one.
  if (m_pOwner->Recorder().PlayState().Active()) m_pOwner->Recorder().ClearPlayState();
  const auto body = EncodeSearchRangeBody(plan->body);
  m_pOwner->Requests().SendRequest(plan->command, body.data(), body.size(), EVENT_INFO_ACK);
}

void CEventIntervalDlg::PaintPanel(QPainter& p) {
  p.setFont(MakeSkinFont(9, 700, QStringLiteral("Arial Bold")));
  p.setPen(ColorRef(kCaptionColour));
  struct Cap {
    uint32_t id;
    const char* fallback;
    int y;
  };
  static const Cap caps[6] = {{5420, "Start", 9}, {5422, "Date", 32}, {5423, "Time", 55},
                              {5421, "End", 80},  {5422, "Date", 103}, {5423, "Time", 126}};
  // Captions sit in a 110-wide column at x 15, on the rows of the start and end fields.
  for (const Cap& c : caps) p.drawText(QRect(15, c.y, 110, 18), Qt::AlignLeft | Qt::AlignVCenter, Caption(c.id, c.fallback));
  for (int f : {0, 1, 2, 4, 5, 6})
    DrawPanelLabel(p, DateFieldRect(f), QString::fromStdString(m_model.DateFieldText(f)));
  DrawPanelLabel(p, TimeFieldRect(false), QString::fromStdString(m_model.TimeText(false)));
  DrawPanelLabel(p, TimeFieldRect(true), QString::fromStdString(m_model.TimeText(true)));
}

void CEventIntervalDlg::mousePressEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  for (int f : {0, 1, 2, 4, 5, 6})
    if (DateFieldRect(f).contains(pt)) return ClickDateField(f);
  if (TimeFieldRect(false).contains(pt)) return ClickTimeField(false);
  if (TimeFieldRect(true).contains(pt)) return ClickTimeField(true);
  CSearchPanel::mousePressEvent(e);
}

void CEventIntervalDlg::mouseMoveEvent(QMouseEvent* e) {
  // Moving over the page closes a popup left open.
  if (m_pOwner->Panels().ListPopup() || m_pOwner->Panels().TimePopup()) m_pOwner->ClosePopups();
  CSearchPanel::mouseMoveEvent(e);
}

// ---- Info lists ----------------------------------------------------------------------

CInfoListPanel::CInfoListPanel(CRemoteSearchDlg* owner, int templateId, const std::vector<InfoRow>& rows,
                               const std::array<int, 3>& widths)
    : CSearchPanel(owner, templateId), m_rows(rows) {
  // The item model is a child of the panel and gets one item per cell.
  auto* model = new QStandardItemModel(int(rows.size()), 3, this);
  for (size_t i = 0; i < rows.size(); ++i)
    for (int c = 0; c < 3; ++c) model->setItem(int(i), c, new QStandardItem(rows[i][size_t(c)].left(kLogCellChars)));
  m_view = new QTreeView(this);
  m_view->setRootIsDecorated(false);
  m_view->setUniformRowHeights(true);
  m_view->setHeaderHidden(true);
  SkinListScrollBars(m_view);
  // No selection and no editing leave the list display-only.
  m_view->setSelectionMode(QAbstractItemView::NoSelection);
  m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_view->setModel(model);
  m_view->setGeometry(2, 2, 399, 413);
  m_view->setFont(MakeSkinFont(9, 700, QStringLiteral("Arial Bold")));
  QPalette pal = m_view->palette();
  pal.setColor(QPalette::Text, ColorRef(kListText));
  m_view->setPalette(pal);
  for (int c = 0; c < 3; ++c) m_view->setColumnWidth(c, widths[size_t(c)]);
  m_view->setObjectName(QStringLiteral("list%1").arg(kInfoListControl));
}

namespace {

std::optional<int> ConnectionChannels(CRemoteSearchDlg* owner) {
  // Without an owner link, a connection or session facts the count is empty, and BuildStatusRows
  // then lists 16 channels.
  if (!owner->Recorder().Links().owner || !owner->Recorder().Connection()) return std::nullopt;
  const CSessionFacts* facts = owner->Recorder().Links().owner->Facts();
  if (!facts) return std::nullopt;
  return facts->Hello().channel_num;
}

std::vector<InfoRow> SystemRows(CRemoteSearchDlg* owner) {
  if (!owner->Recorder().Links().owner || !owner->Recorder().Connection()) return {};
  const CSessionFacts* facts = owner->Recorder().Links().owner->Facts();
  if (!facts) return {};
  // The source is a local copy; BuildSystemRows reads it only during the call.
  const SystemInfoSource source = facts->SystemInfo();
  return BuildSystemRows(&source, ResLookup());
}

}  // namespace

// The rows are built from the `status` argument because the base class is constructed before
// m_status is set.
CStatusInfoDlg::CStatusInfoDlg(CRemoteSearchDlg* owner, const StatusInfo& status)
    : CInfoListPanel(owner, kPanelStatusInfo, BuildStatusRows(status, ConnectionChannels(owner), ResLookup()),
                     kStatusColumnWidths),
      m_status(status) {}

CSystemInfoDlg::CSystemInfoDlg(CRemoteSearchDlg* owner)
    : CInfoListPanel(owner, kPanelSystemInfo, SystemRows(owner), kSystemColumnWidths) {}

}  // namespace vidarc
