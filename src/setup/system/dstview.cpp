// The DST page, its confirmation box and the recorder's time it asks for.
#include <QDateTime>
#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <chrono>

#include "setup/system/systemviews.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skinbutton.h"
#include "ui/skinlabel.h"
#include "util/calendar.h"

namespace vidarc {

namespace {

constexpr uint32_t kFormBitmap = 2137;
constexpr int kFormTexts[2] = {5498, 6195};

uint64_t TickMs() {
  // A steady clock keeps tick differences unaffected by changes to the PC clock.
  return uint64_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// The PC's local clock as a wall-clock value.
int64_t PcWallNow(int delaySeconds) {
  // Qt months are 1-based, and WallValue takes 0-based months.
  const QDateTime now = QDateTime::currentDateTime().addSecs(delaySeconds);
  const QDate d = now.date();
  const QTime t = now.time();
  return WallValue(d.year(), d.month() - 1, d.day(), t.hour(), t.minute(), t.second());
}

// The confirmation box: text 5503 over its strip, OK and Cancel; dragged by
// its body.
class CDstConfirmDlg : public QDialog {
 public:
  explicit CDstConfirmDlg(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setFixedSize(308, 136);
    m_back = ResBitmap(kDstConfirmBackground);
    auto* label = new CSkinLabel(this, 790);
    label->SetBitmap(0, kDstConfirmTextBitmap);
    label->SetStyle(0xFFFFFF, 0xFFFFFF, 0, 0, true, 9, QStringLiteral("Arial Bold"));
    const QString text = ResText(kDstConfirmText);
    label->SetText(text);
    // The label is 1.2 times the text's width plus 8, capped at 300, and centred in 309. A text
    // 200 wide gives 248, placed at x 30.
    const int width = std::min(300, int(1.2 * label->fontMetrics().horizontalAdvance(text)) + 8);
    label->setGeometry((309 - width) / 2, 45, width, 20);
    auto* ok = new CSkinTextButton(this, IDOK);
    auto* cancel = new CSkinTextButton(this, IDCANCEL);
    int x = 50;
    // OK sits at x 50 and Cancel at x 158, each 100 wide.
    for (auto [b, t] : {std::pair{ok, 5541}, std::pair{cancel, 5542}}) {
      b->LoadBitmaps(kDstConfirmButtonBitmap);
      b->SetFont(9, 0, 700, QStringLiteral("Arial Bold"));
      b->SetTextColours(0xFFFFFF, 0xFFFFFF, 0xFFFF00, 0xA6A6A6);
      b->SetText(0, ResText(uint32_t(t)), true);
      b->setGeometry(x, 103, 100, 27);
      x += 108;
    }
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    DrawSkinBitmap(&p, m_back, rect(), true, 0);
  }
  void mousePressEvent(QMouseEvent* e) override {
    // The grab offset from the window's corner is kept so the same point stays under the cursor
    // while dragging.
    m_drag = e->globalPosition().toPoint() - pos();
    QDialog::mousePressEvent(e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (e->buttons() & Qt::LeftButton) move(e->globalPosition().toPoint() - m_drag);
  }

 private:
  QPixmap m_back;
  QPoint m_drag;
};

CDstSetupDlg::ConfirmRunner g_confirmRunner = nullptr;

}  // namespace

void CDstSetupDlg::SetConfirmRunner(ConfirmRunner runner) { g_confirmRunner = runner; }

bool CDstSetupDlg::RunConfirmBox(QWidget* parent) {
  // When a runner is installed, it replaces the modal box and gives the answer.
  if (g_confirmRunner) return g_confirmRunner(parent);
  CDstConfirmDlg box(parent);
  return box.exec() == QDialog::Accepted;
}

CDstSetupDlg::CDstSetupDlg(CRemoteSetupDlg* frame) : CSystemPageDlg(frame, kDstBackground) {
  // The recorder's clock: the PC's until its answer comes.
  m_clock.Start(PcWallNow(0), TickMs());
  // Registering the page handle routes WM_DVR_TIME_ACK to OnPageMessage; the destructor
  // unregisters it.
  Recorder().SetTimePage(PageHandle());
  Recorder().RequestRecorderTime();
  // The captions stand alike in every view of the page.
  const DstLayout captions = PlanDstPage(DstView::kModeOnly);
  for (size_t k = 0; k < captions.captions.size(); ++k) {
    const ControlPlace& p = captions.captions[k];
    Caption(p.id, {p.x, p.y, p.width, p.height}, Res(captions.captionTexts[k]));
  }
  // The rule's bytes go together (a form or mode rewrites several of them):
  // a record that ends inside them offers none.
  const FieldRef last{FieldId::kDstConfirm, 0};
  // All ten value labels are created hidden; Relayout places and shows only those the current view
  // plans.
  for (int k = 0; k < 10; ++k) {
    CSkinLabel* v = Value(795 + k, {0, 0, 10, 14});
    v->hide();
    connect(v, &CSkinLabel::clicked, this, [this, k] { OnLabel(k); });
    ShowField({v}, last);
  }
  for (int i = 0; i < 2; ++i) {
    CSkinTextButton* b = TextButton(i == 0 ? kDstByWeekButton : kDstByDateButton, kFormBitmap,
                                    {i == 0 ? 120 : 240, 29, 100, 17}, Res(kFormTexts[i]), 38, false, kBarColours);
    b->hide();
    connect(b, &QAbstractButton::clicked, this, [this, i] { OnForm(i == 0); });
    ShowField({b}, last);
  }
  // DstOpen runs before Relayout so the derived bytes and m_state.byWeek are set before the labels
  // read them.
  DstOpen(Record(), m_state, Year());
  Relayout();
}

CDstSetupDlg::~CDstSetupDlg() { Recorder().SetTimePage(kNoWindow); }

int CDstSetupDlg::Year() const {
  // The year follows the PC clock shifted by the frame's delay, not the recorder's clock.
  return QDateTime::currentDateTime().addSecs(Frame()->m_nTimeDelay).date().year();
}

void CDstSetupDlg::Relayout() {
  const DstLayout l = PlanDstPage(DstViewOf(Record()));
  // Every value label is hidden first, so labels the new view omits do not stay visible from the
  // last one.
  for (int k = 0; k < 10; ++k) Control(795 + k)->hide();
  for (const ControlPlace& p : l.values) {
    auto* v = static_cast<CSkinLabel*>(Control(p.id));
    if (!v) continue;
    v->setGeometry(p.x, p.y, p.width, p.height);
    v->SetText(Shown(DstValue(Record(), m_state, p.id - 795)));
    v->show();
  }
  auto* week = static_cast<CSkinTextButton*>(Control(kDstByWeekButton));
  auto* date = static_cast<CSkinTextButton*>(Control(kDstByDateButton));
  week->setVisible(l.buttons);
  date->setVisible(l.buttons);
  week->SetState(l.buttonLooks.on);
  date->SetState(l.buttonLooks.off);
}

void CDstSetupDlg::OnLabel(int k) {
  auto* v = static_cast<CSkinLabel*>(Control(795 + k));
  // A label with no text opens nothing.
  if (!v || v->Text().isEmpty()) return;
  if (k == 4 || k == 8 || k == 9) {
    const std::optional<TimeRequest> t = DstTimeOffer(Record(), k);
    if (!t) return;
    CRemoteSetupDlg::ValuePopupRequest req;
    req.count = t->rows;
    req.values = t->values;
    req.anchor = QRect(v->mapToGlobal(QPoint(0, 0)), v->size());
    req.click = v->m_ptClick;
    req.width = t->width;
    Frame()->OpenSlider(this, t->row, req, t->timeMode);
    return;
  }
  if (auto offer = DstOffer(Record(), m_state, Year(), k)) OpenList(v, *offer);
}

void CDstSetupDlg::OnForm(bool byWeek) {
  Frame()->ClosePopups();
  DstSetForm(Record(), m_state, byWeek, Year());
  Relayout();
}

void CDstSetupDlg::OnListChosen(int row, int index) {
  DstListChosen(Record(), m_state, Year(), row, index);
  Relayout();
}

// The fourth value from the slider is not used.
void CDstSetupDlg::OnNumberChosen(int row, int first, int second, int) {
  DstTimeChosen(Record(), m_state, row, first, second);
  Relayout();
}

void CDstSetupDlg::OnValueChosen(int, int) {}

LRESULT CDstSetupDlg::OnPageMessage(UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_DVR_TIME_ACK) {
    // The recorder's time arrives in `w`; the PC's UTC offset serves as the lower bound.
    m_clock.OnTimeAck(uint32_t(w), QDateTime::currentDateTime().offsetFromUtc(), TickMs());
    return 0;
  }
  return CSystemPageDlg::OnPageMessage(msg, w, l);
}

void CDstSetupDlg::CommitEdits() {
  // The flag makes the confirmation ask at most once, even when commit is reached twice.
  if (m_bCommitted) return;
  m_bCommitted = true;
  if (!DstCommitNeeded(Record(), m_state, m_clock.Now(TickMs()))) return;
  // The box's answer is written as byte 1 for OK, 0 otherwise.
  DstConfirmed(Record(), RunConfirmBox(Frame()));
}

}  // namespace vidarc
