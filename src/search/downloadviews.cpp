/*
 * Three download panels share one cycle in CDownloadPanel, and a download calendar sits beside
 * them. Each panel turns mouse, key and popup answers into calls on its model from
 * downloadpanels.h, then brings its buttons and size label in line with the model's DownloadCycle.
 * Calculate sends the model's size request through the window's request channel. The size answer
 * comes back through OnBackupSizeInfo. Backup asks the download host for a base name, has it start
 * the download, and then closes the search window. The window's Busy flag is passed to every model
 * call so that nothing changes while a request is outstanding.
 */
#include "search/downloadviews.h"

#include "search/searchpanels.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QWheelEvent>
#include <ctime>

#include "net/protocol.h"
#include "net/searchstore.h"
#include "search/downloadhost.h"
#include "search/searchtables.h"
#include "net/requests.h"
#include "ui/reshelpers.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skinbutton.h"
#include "util/text.h"

namespace vidarc {

namespace {

constexpr COLORREF kCaption = 0x785A5A;
constexpr COLORREF kValue = 0x783C3C;
constexpr COLORREF kHighlight = 0x4A3A20;
constexpr COLORREF kStartLine = 0xFFFF00, kEndLine = 0x00FFFF;
const QRect kCalculateRect(2, 396, 97, 22), kPrevRect(205, 396, 97, 22), kBackupRect(304, 396, 97, 22);
const QRect kSizeRect(103, 400, 97, 14);

// A resource string that is empty falls back to the given Latin-1 text, so a caption never paints
// blank.
QString Text(uint32_t id, const char* fallback) {
  const QString t = ResText(id);
  return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

QFont BoldFont(int points = 9) { return MakeSkinFont(points, 700, QStringLiteral("Arial Bold")); }

void DrawValue(QPainter& p, const QRect& r, const QString& text, COLORREF colour = kValue, bool marker = false) {
  DrawPanelLabel(p, r, text, colour, marker);
}

void DrawCaption(QPainter& p, const QRect& r, const QString& text) {
  p.setFont(BoldFont());
  p.setPen(ColorRef(kCaption));
  p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
}

// Turns resource ids into byte strings, one line per id, in the form the host's message box takes
// them.
std::vector<std::string> TextLines(std::initializer_list<uint32_t> ids) {
  std::vector<std::string> out;
  for (uint32_t id : ids) out.push_back(TextToBytes(ResText(id)));
  return out;
}

}  // namespace

// ---- The shared download cycle ----------------------------------------------------

CDownloadPanel::CDownloadPanel(CRemoteSearchDlg* owner, int templateId, bool closesPopups, QRect sizeLabel)
    : CSearchPanel(owner, templateId), m_rcSize(sizeLabel), m_bClosesPopups(closesPopups) {
  // A button whose resource text is empty gets an English fallback, so it is never shown without a
  // label.
  m_btnCalculate = MakeButton(480, kTextCalculate, kCalculateRect);
  m_btnBackup = MakeButton(482, kTextBackup, kBackupRect);
  if (m_btnCalculate->Text().isEmpty()) m_btnCalculate->SetText(0, QStringLiteral("Calculate"), true);
  if (m_btnBackup->Text().isEmpty()) m_btnBackup->SetText(0, QStringLiteral("Backup"), true);
  QObject::connect(m_btnCalculate, &QAbstractButton::clicked, this, [this] { Calculate(); });
  QObject::connect(m_btnBackup, &QAbstractButton::clicked, this, [this] { Backup(); });
}

IDownloadHost* CDownloadPanel::Host() const {
  return m_pOwner->Recorder().Links().downloads;
}

QString CDownloadPanel::SizeText() const {
  // Model() has no const overload, so the const this is cast away only to read the cycle's label.
  return QString::fromStdString(const_cast<CDownloadPanel*>(this)->Model().Cycle().SizeLabel());
}

// Every change of the cycle goes through here: both buttons follow the cycle's enable rules, and
// the repaint redraws the size label.
void CDownloadPanel::Refresh() {
  const DownloadCycle& c = Model().Cycle();
  m_btnCalculate->setEnabled(c.CalculateEnabled());
  m_btnBackup->setEnabled(c.BackupEnabled());
  update();
}

void CDownloadPanel::PaintSize(QPainter& p) { DrawValue(p, m_rcSize, SizeText()); }

void CDownloadPanel::Calculate() {
  if (m_bClosesPopups) m_pOwner->ClosePopups();
  // The model returns nothing while busy or when its range has nothing to size. In that case
  // nothing is sent and the buttons stay as they are.
  const std::optional<DownloadRequest> req = Model().OnCalculate(m_pOwner->Busy());
  if (!req) return;
  m_pOwner->Requests().SendRequest(req->command, req->body.data(), req->body.size(), TRANS_ON_ACK);
  // Sending makes the window busy, so the refresh after the send disables the buttons for the
  // outstanding request.
  Refresh();
}

void CDownloadPanel::OnBackupSizeInfo(uint32_t sizeKB) {
  IDownloadHost* host = Host();
  ISearchConnection* c = m_pOwner->Recorder().Connection();
  // Without a download host the free space is unknown (nullopt). Without a connection the transfer
  // counts as off. The model decides the answer from these values.
  const SizeOutcome out = Model().OnBackupSizeInfo(sizeKB, host ? host->DataFolderFreeBytes() : std::nullopt,
                                                   c && c->IsTransferOn());
  Refresh();
  // Room is reported only after the refresh, so the buttons already show the refused state while
  // the box is up.
  if (out.answer == SizeAnswer::kNoRoom && host) host->ReportNoRoom(out.space);
  // Backup stays off for a stretch with nothing in it: the operator is told
  // why.
  if (out.answer == SizeAnswer::kNothingRecorded && host) host->ShowBox(m_pOwner, TextLines({kTextNothingRecorded}));
}

void CDownloadPanel::Backup() {
  if (m_bClosesPopups) m_pOwner->ClosePopups();
  IDownloadHost* host = Host();
  ISearchConnection* c = m_pOwner->Recorder().Connection();
  // The live-backup check needs a host. Without one, the model is told that no live backup runs.
  const bool live = host && host->LiveBackupRuns();
  const BackupGate gate = Model().OnBackup(c != nullptr, live);
  if (gate == BackupGate::kLiveBackupRuns) {
    // A running live backup blocks this download: the operator is told, and the window stays open.
    if (host) host->ShowBox(m_pOwner, TextLines({kTextLiveBackupRuns, kTextStopLiveBackup}));
    return;
  }
  const bool eventPanel = Template() == kPanelBackupEvent;
  // On a time-range or date panel with nothing to back up, the window stays open. On the event
  // panel the code falls through to the close below.
  if (gate == BackupGate::kNothing && !eventPanel) return;
  if (gate == BackupGate::kAskName && host) {
    // A name that is no file name is asked again before anything is sent;
    // a prompt closed without a name starts nothing, and the window stays
    // with Backup ready.
    BaseNameCheck name;
    // The prompt repeats until a name passes CheckBaseName. Each refused name shows a box before
    // the next prompt.
    for (;;) {
      const std::optional<std::string> entered = host->AskBaseName(m_pOwner);
      if (!entered) return;
      name = CheckBaseName(*entered);
      if (name.accepted) break;
      host->ShowBox(m_pOwner, TextLines({kTextNameRefused}));
    }
    BackupContext ctx;
    ctx.connected = c != nullptr;
    // The context is read after the prompt closes, so a live backup or download started while the
    // prompt was open is seen by StartBackup.
    ctx.liveBackupRuns = host->LiveBackupRuns();
    ctx.writerExists = host->DownloadRuns();
    ctx.transferOn = c && c->IsTransferOn();
    const BackupStart start = Model().StartBackup(name.name, ctx);
    if (start.start) host->StartDownload(start);
  }
  // The window closes whatever came of it; the download runs on without it.
  QPointer<CRemoteSearchDlg> owner = m_pOwner;
  // The QPointer stops the close from reaching a window that was destroyed before the timer fired.
  // The event panel closes on the next loop turn, the other panels after 50 ms.
  QTimer::singleShot(eventPanel ? 0 : 50, owner, [owner] {
    if (owner) PostMessage(owner->GetSafeHwnd(), WM_CLOSE);
  });
}

// ---- Download calendar --------------------------------------------------------------

CBackupCalendarDlg::CBackupCalendarDlg(CRemoteSearchDlg* owner) : CRemoteCalendarDlg(owner, kPanelBackupCalendar) {}

void CBackupCalendarDlg::ClickDay(int j) {
  // Popups close before the model sees the click, even when the model refuses it.
  m_pOwner->ClosePopups();
  const std::optional<DayInfoRequest> req = OnDownloadDayButton(MutableModel(), j, m_pOwner->Busy());
  if (!req) return;
  // Unlike the playback calendar, the play state is left as it is.
  m_pOwner->Requests().SendRequest(req->command, req->body.data(), req->body.size(), TRANS_INFO_DAY_ACK);
}

// ---- Download time range ------------------------------------------------------------

CBackupTimeLineDlg::CBackupTimeLineDlg(CRemoteSearchDlg* owner, int year, int month, int day)
    : CDownloadPanel(owner, kPanelBackupTimeLine, true, kSizeRect),
      m_model(owner->Recorder().ChannelMask(), year, month, day) {
  // The chart's bars come from the reply's day table, limited to the window's channels. They are
  // built once, and the paint code then lays them over the shown day.
  m_sources = BarSourcesFromDayRecords(owner->Tables().DayTable(), owner->Recorder().ChannelMask());
  // Tracking delivers moves without a button held, which the chart's move handler receives.
  setMouseTracking(true);
  // Strong focus lets the arrow keys reach keyPressEvent to step the edited end.
  setFocusPolicy(Qt::StrongFocus);
  auto* prev = MakeButton(483, 5583, kPrevRect);
  if (prev->Text().isEmpty()) prev->SetText(0, QStringLiteral("Prev"), true);
  QObject::connect(prev, &QAbstractButton::clicked, this, [this] { Prev(); });
  Refresh();
}

void CBackupTimeLineDlg::Changed() {
  Refresh();
  update();
}

void CBackupTimeLineDlg::ClickStartLabel() {
  // Busy is passed as false because mousePressEvent has already returned while busy.
  if (auto ask = m_model.OnStartTimeLabel(false)) m_pOwner->OpenTimePopup(this, *ask, Anchor(StartLabelRect()));
  update();
}

void CBackupTimeLineDlg::ClickEndLabel() {
  if (auto ask = m_model.OnEndTimeLabel(false)) m_pOwner->OpenTimePopup(this, *ask, Anchor(EndLabelRect()));
  update();
}

void CBackupTimeLineDlg::CheckStart() {
  m_model.OnStartCheck();
  update();
}

void CBackupTimeLineDlg::CheckEnd() {
  m_model.OnEndCheck();
  update();
}

void CBackupTimeLineDlg::OnTimeSelected(int kind, int h, int m, int s) {
  // A popup answer that changes the range refreshes the buttons, since the previous size no longer
  // applies.
  if (m_model.OnTimeSelected(kind, h, m, s, m_pOwner->Busy())) Changed();
}

void CBackupTimeLineDlg::Prev() {
  m_pOwner->ClosePopups();
  // Popups are closed even when Prev is refused while busy.
  if (!TimeRangeModel::OnPrev(m_pOwner->Busy())) return;
  m_pOwner->PanelSwitch().ShowBackupCalendarPanel();
}

void CBackupTimeLineDlg::PaintPanel(QPainter& p) {
  TimeLineChart& chart = m_model.Chart();
  // The layers are drawn in order: the highlight sits above the chart background but below the
  // rows and bars, and the two end lines sit above the bars.
  PaintChartBack(p, chart);
  // The chosen range is highlighted, its ends drawn as lines.
  const TimeRangeModel::RangePaint range = m_model.Paint();
  // An empty or reversed span from the model draws no highlight.
  if (range.highlightTo > range.highlightFrom)
    p.fillRect(QRect(range.highlightFrom, kChartTop, range.highlightTo - range.highlightFrom, kChartBottom - kChartTop),
               ColorRef(kHighlight));
  PaintChartRows(p, chart, kValue);
  PaintChartBars(p, chart.Bars(m_sources, m_model.DayStart()));
  // An end that falls outside the visible chart comes back as -1 and gets no line.
  if (range.startLineX >= 0) {
    p.setPen(ColorRef(kStartLine));
    p.drawLine(range.startLineX, kChartTop, range.startLineX, kChartBottom - 1);
  }
  if (range.endLineX >= 0) {
    p.setPen(ColorRef(kEndLine));
    p.drawLine(range.endLineX, kChartTop, range.endLineX, kChartBottom - 1);
  }
  PaintChartBand(p, chart);
  PaintChartLegend(p);
  PaintChartScale(p, chart, 54, kValue);
  // The two ends: check box, caption, date and time.
  for (int e = 0; e < 2; ++e) {
    const int y = e == 0 ? 7 : 30;
    const QRect box(105, y, 15, 15);
    p.fillRect(box, Qt::white);
    p.setPen(Qt::black);
    p.drawRect(box.adjusted(0, 0, -1, -1));
    // Only the edited end's box gets the two-stroke tick.
    if (m_model.EditEnd() == e) {
      p.drawLine(box.x() + 3, box.y() + 7, box.x() + 6, box.y() + 11);
      p.drawLine(box.x() + 6, box.y() + 11, box.x() + 12, box.y() + 3);
    }
    DrawCaption(p, QRect(15, y + 2, 85, 14), Text(e == 0 ? 5420 : 5421, e == 0 ? "Start" : "End"));
    DrawValue(p, QRect(130, y + 1, 120, 14),
              QString::fromStdString(m_model.DateLabel(m_pOwner->Recorder().DateFormat())));
    // The edited end's time is drawn in its own colour, so the operator can see which end clicks
    // and keys move.
    DrawValue(p, e == 0 ? StartLabelRect() : EndLabelRect(),
              QString::fromStdString(e == 0 ? m_model.StartLabel() : m_model.EndLabel()),
              m_model.EditEnd() == e ? 0xE6D200 : kValue, true);
  }
  PaintSize(p);
}

void CBackupTimeLineDlg::mousePressEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  // While a request is outstanding a press does nothing at all.
  if (m_pOwner->Busy()) return;
  if (e->button() == Qt::LeftButton) {
    // The labels and check boxes are tested before the chart, so clicks on them never start a drag
    // or close the popup they open.
    if (StartLabelRect().contains(pt)) return ClickStartLabel();
    if (EndLabelRect().contains(pt)) return ClickEndLabel();
    if (QRect(105, 7, 15, 15).contains(pt)) return CheckStart();
    if (QRect(105, 30, 15, 15).contains(pt)) return CheckEnd();
  }
  // Any other press, of any button, closes the window's popups first.
  m_pOwner->ClosePopups();
  // A left press that begins a drag repaints the chart.
  if (e->button() == Qt::LeftButton && m_model.PressLeft(pt.x(), pt.y(), false)) update();
}

void CBackupTimeLineDlg::mouseMoveEvent(QMouseEvent* e) { ChartMouseMove(this, m_model.Chart(), e); }

void CBackupTimeLineDlg::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  if (e->button() == Qt::LeftButton) {
    // Busy is checked again on release, because a request may have become outstanding since the
    // press.
    const TimeRangeModel::Release r = m_model.ReleaseLeft(pt.x(), m_pOwner->Busy());
    // Only a range change touches the buttons. A zoom only needs the repaint.
    if (r.rangeChanged) Refresh();
    update();
  } else if (e->button() == Qt::RightButton) {
    // Right release is left to the chart, which decides whether to repaint.
    if (m_model.Chart().ReleaseRight()) update();
  }
}

void CBackupTimeLineDlg::wheelEvent(QWheelEvent* e) { ChartWheel(this, m_model.Chart(), e); }

void CBackupTimeLineDlg::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) {
    // Left steps the edited end by -1 and Right by +1. Both keys are taken even when the model
    // refuses the step.
    if (m_model.StepRangeEnd(e->key() == Qt::Key_Left ? -1 : 1, m_pOwner->Busy())) Changed();
    return;
  }
  // Other keys bypass the panel's own handlers and go to QWidget directly.
  QWidget::keyPressEvent(e);
}

// The legend tooltip is tried first. Only events it does not handle reach the panel.
bool CBackupTimeLineDlg::event(QEvent* e) { return ChartLegendToolTip(this, e) || CDownloadPanel::event(e); }

// ---- Download event list ------------------------------------------------------------

CBackupEventDlg::CBackupEventDlg(CRemoteSearchDlg* owner)
    : CDownloadPanel(owner, kPanelBackupEvent, false, kSizeRect),
      m_model(owner->Tables().DayTable(), owner->Recorder().ChannelMask(), owner->Recorder().DateFormat()) {
  // Any row of 0 or more counts as selected and focused. The model still ignores the change while
  // busy, and the refresh follows in every case.
  m_view = MakeEventListView(this, &m_model.List(), [this](int row) {
    m_model.OnSelectionChanged(row, row >= 0, m_pOwner->Busy());
    Refresh();
  });
  m_kindButtons = MakeKindButtons(this);
  // Button i lists kEventKinds[i], so the button order follows the model's kind order.
  for (int i = 0; i < 3; ++i)
    QObject::connect(m_kindButtons[size_t(i)], &QAbstractButton::clicked, this, [this, i] { Filter(kEventKinds[i]); });
  auto* prev = MakeButton(481, 5583, kPrevRect);
  if (prev->Text().isEmpty()) prev->SetText(0, QStringLiteral("Prev"), true);
  // Prev here returns to the event interval page without a busy check.
  QObject::connect(prev, &QAbstractButton::clicked, this, [this] { m_pOwner->PanelSwitch().ShowEventIntervalPage(); });
  const EventKind first = m_model.Open();
  const RemotePlayState rp = owner->Recorder().PlayState();
  // The remembered row is reset only with a live connection. A copy of the play state with row 0
  // is written to the connection's store.
  if (owner->Recorder().Connection() && m_model.ResetsRememberedRow(&rp)) {
    RemotePlayState s = rp;
    s.eventRow = 0;
    owner->Recorder().Connection()->Store().SetPlayState(s);
  }
  // The buttons show the kind the model opened with, before the first refresh enables or disables
  // Calculate and Backup.
  ShowEventKind(m_kindButtons, first);
  Refresh();
}

void CBackupEventDlg::Filter(EventKind k) {
  // While busy the kind button is ignored, and the view keeps its selection.
  if (!m_model.OnKindButton(k, m_pOwner->Busy())) return;
  // The model has just been reset with no row chosen, so the view's selection is cleared to match
  // it.
  m_view->clearSelection();
  ShowEventKind(m_kindButtons, k);
  Refresh();
}

void CBackupEventDlg::SelectRow(int row) {
  // Rows outside the listed kind's count are ignored.
  if (row < 0 || row >= m_model.List().rowCount()) return;
  m_view->selectionModel()->setCurrentIndex(m_model.List().index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The list and buttons are child widgets, so only the size label is painted here.
void CBackupEventDlg::PaintPanel(QPainter& p) { PaintSize(p); }

// ---- Download by date and time ------------------------------------------------------

CBackupDateTimeDlg::CBackupDateTimeDlg(CRemoteSearchDlg* owner)
    : CDownloadPanel(owner, kPanelBackupDateTime, true, kSizeRect),
      m_model(owner->Recorder().ChannelMask(), owner->Recorder().DateFormat(), PanelToday(),
              owner->m_byBackup == 1 ? std::optional<std::pair<uint32_t, uint32_t>>(
                                           {uint32_t(owner->m_nFromTime), uint32_t(owner->m_nToTime)})
                                     : std::nullopt) {
  // The range editor opens on today, or on the A-B range when m_byBackup is 1.
  Refresh();
}

// Kinds 0-3 belong to the start (y 30) and kinds 4-7 to the end (y 103). Worked example: kind 5
// gives k 1, so QRect(215, 103, 70, 14). Kind 7 is the end time, at QRect(180, 126, 190, 14).
QRect CBackupDateTimeDlg::LabelRect(int kind) {
  const int y = kind < 4 ? 30 : 103;
  const int k = kind % 4;
  if (k == 3) return QRect(180, y + 23, 190, 14);
  return QRect(140 + 75 * k, y, 70, 14);
}

void CBackupDateTimeDlg::ClickLabel(int kind) {
  if (kind == DateRangeEditor::kStartTimeKind || kind == DateRangeEditor::kEndTimeKind) {
    // The time labels open the time popup and every other kind opens the list popup. Both are
    // anchored at the clicked label.
    if (auto ask = m_model.OnTimeLabel(kind, m_pOwner->Busy())) m_pOwner->OpenTimePopup(this, *ask, Anchor(LabelRect(kind)));
    return;
  }
  if (auto ask = m_model.OnDateLabel(kind, m_pOwner->Busy())) m_pOwner->OpenListPopup(this, *ask, Anchor(LabelRect(kind)));
}

void CBackupDateTimeDlg::OnListSelected(int kind, int index) {
  // Any answer the editor does not ignore refreshes the buttons, a refused one included, because
  // the size has been forgotten.
  if (m_model.OnListSelected(kind, index, m_pOwner->Busy()) != RangeEdit::kIgnored) Refresh();
}

void CBackupDateTimeDlg::OnTimeSelected(int kind, int h, int m, int s) {
  if (m_model.OnTimeSelected(kind, h, m, s, m_pOwner->Busy()) != RangeEdit::kIgnored) Refresh();
}

void CBackupDateTimeDlg::PaintPanel(QPainter& p) {
  const DateRangeEditor& r = m_model.Range();
  for (int e = 0; e < 2; ++e) {
    const int y = e == 0 ? 9 : 80;
    DrawCaption(p, QRect(15, y, 120, 14), Text(e == 0 ? 5420 : 5421, e == 0 ? "Start" : "End"));
    DrawCaption(p, QRect(15, y + 23, 120, 14), Text(5422, "Date"));
    DrawCaption(p, QRect(15, y + 46, 120, 14), Text(5423, "Time"));
    for (int k = 0; k < 3; ++k)
      DrawValue(p, LabelRect(4 * e + k), QString::fromStdString(r.DateLabel(4 * e + k)), kValue, true);
    DrawValue(p, LabelRect(4 * e + 3), QString::fromStdString(e == 0 ? r.StartTimeLabel() : r.EndTimeLabel()), kValue,
              true);
  }
  PaintSize(p);
}

void CBackupDateTimeDlg::mousePressEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  // The first label that contains the point takes the press. Otherwise the press goes to the base
  // panel.
  if (e->button() == Qt::LeftButton)
    for (int kind = 0; kind < 8; ++kind)
      if (LabelRect(kind).contains(pt)) return ClickLabel(kind);
  CSearchPanel::mousePressEvent(e);
}

}  // namespace vidarc
