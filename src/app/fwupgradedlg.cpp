/*
 * Builds the firmware upgrade dialog and connects its widgets to the run that drives the upgrade.
 * The constructor registers a reply sink that turns the recorder's replies into window messages
 * posted to the dialog, and OnMessage hands each of those messages to CFwRun. CFwRun drives the
 * buttons and the status line back through the IFwRunControls methods here. The rows are made
 * before the run, which is built over them. The destructor stops the upload before it releases the
 * reply registration.
 */
#include "app/fwupgradedlg.h"

#include <QKeyEvent>
#include <QPainter>

#include "net/firmwarerequest.h"
#include "net/noticerules.h"
#include "net/protocol.h"
#include "ui/reshelpers.h"
#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "util/bytes.h"

namespace vidarc {

namespace {

constexpr int kStart = 910, kStop = 911, kClose = 912;
const QRect kStatusRect(19, 155, 342, 22);
constexpr uint32_t kTextClose = 5188, kTextStart = 5420, kTextStop = 5027;

}  // namespace

// The dialog's side of the connection: replies become the dialog's window
// messages, a close request its WM_CLOSE.
class CFwUpgradeDlg::Sink : public IReplySink {
 public:
  explicit Sink(HWND dlg) : m_dlg(dlg) {}
  void PostReply(std::unique_ptr<RecorderReply> r) override {
    const UINT msg = FirmwareReplyMessage(r->header.Command());
    // The first four payload bytes, read big-endian as a signed value, become wParam, the reason
    // that OnMessage passes on. A payload shorter than four bytes gives 0.
    const WPARAM reason = r->payload.size() >= 4 ? WPARAM(int32_t(GetBE32(r->payload.data()))) : 0;
    // A command with no firmware window message maps to 0 and is dropped.
    if (msg) PostMessage(m_dlg, msg, reason, 0);
  }
  void PostClose() override { PostMessage(m_dlg, WM_CLOSE); }
  void PostNotice(UINT msg, WPARAM wParam) override { PostMessage(m_dlg, msg, wParam); }

 private:
  HWND m_dlg;
};

CFwUpgradeDlg::CFwUpgradeDlg(IRecorderWindowOwner* owner, NetReach<CFirmwareRequest> request, HWND main,
                             const HelloInfo& hello, uint8_t alpha, QWidget* parent)
    : CSkinDialog(parent) {
  m_sink = std::make_unique<Sink>(GetSafeHwnd());
  m_registration = std::make_unique<CReplyRegistration>(owner, ReplyWindow::kFirmware, m_sink.get());
  SizeAndCentre(398, 222);
  SetBackgroundId(1646, QRect(0, 0, 398, 222));
  m_bmpStatus = ResBitmap(2011);
  CreateButtons();
  // The tick callback reaches m_run, which is made two lines below. The rows come first because
  // the run is built over them.
  m_rows = std::make_unique<CFwRowTable>(this, HasExtraFirmwarePart(hello), [this] { m_run->OnTicked(); });
  IFwRunControls& controls = *this;
  m_run = std::make_unique<CFwRun>(*m_rows, controls, owner, std::move(request), main, GetSafeHwnd(), hello);
  m_run->ShowRows();
  ApplyOpacity(alpha);
}

CFwUpgradeDlg::~CFwUpgradeDlg() {
  // The upload thread is joined before the registration is released.
  StopUpload();
  m_registration.reset();
}

void CFwUpgradeDlg::CreateButtons() {
  auto button = [this](int id, uint32_t text, const QRect& rc) {
    auto* b = new CSkinTextButton(this, id);
    b->LoadBitmaps(2012);
    b->SetFont(9, 0, 700, QStringLiteral("Arial Bold"));
    b->SetTextColours(0xFFFFFF, 0xFFFFFF, 0xFFFF00, 0xA6A6A6);
    b->SetText(0, ResText(text), true);
    b->setGeometry(rc);
    return b;
  };
  m_btnStart = button(kStart, kTextStart, QRect(220, 187, 86, 27));
  // Stop shares Start's rectangle. ShowStop and ShowRunEnded swap the two, so only one of them is
  // visible at a time.
  m_btnStop = button(kStop, kTextStop, QRect(220, 187, 86, 27));
  m_btnClose = button(kClose, kTextClose, QRect(306, 187, 86, 27));
  m_btnStop->hide();
  connect(m_btnStart, &QAbstractButton::clicked, this, [this] { m_run->OnStart(); });
  connect(m_btnStop, &QAbstractButton::clicked, this, [this] { m_run->OnStop(); });
  connect(m_btnClose, &QAbstractButton::clicked, this, [this] { OnClose(); });
}

int CFwUpgradeDlg::ScanUpgradeFolder(const std::string& folder) { return m_run->Scan(folder); }

int CFwUpgradeDlg::DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }

void CFwUpgradeDlg::StopUpload() { m_run->StopUpload(); }

void CFwUpgradeDlg::Detach() {
  m_run->Detach();
  m_registration.reset();
}

void CFwUpgradeDlg::OnClose() {
  m_run->OnClose();
  // The run handles the close first. The dialog then ends from its message loop through the posted
  // WM_CLOSE.
  PostMessage(GetSafeHwnd(), WM_CLOSE);
}

// ---- The buttons and the status line, as the run sets them --------------------

void CFwUpgradeDlg::ShowStart(bool usable) {
  m_btnStart->show();
  m_btnStart->setEnabled(usable);
}

void CFwUpgradeDlg::EnableStart(bool usable) { m_btnStart->setEnabled(usable); }

void CFwUpgradeDlg::ShowStop() {
  m_btnStart->hide();
  m_btnStop->show();
  m_btnStop->setEnabled(true);
}

void CFwUpgradeDlg::ShowRunEnded() {
  m_btnStart->show();
  m_btnStart->setEnabled(false);
  m_btnStop->hide();
  m_btnClose->setEnabled(true);
}

void CFwUpgradeDlg::EnableClose(bool usable) { m_btnClose->setEnabled(usable); }

// Only the status strip is repainted. OnEraseBkgnd draws it again from the run's current line.
void CFwUpgradeDlg::RedrawStatus() { update(kStatusRect); }

void CFwUpgradeDlg::keyPressEvent(QKeyEvent* e) {
  // Escape alone, or with only the keypad modifier, rejects the dialog. Every other key goes to
  // the base dialog.
  if (e->key() == Qt::Key_Escape && !(e->modifiers() & ~Qt::KeypadModifier)) {
    reject();
    return;
  }
  CSkinDialog::keyPressEvent(e);
}

void CFwUpgradeDlg::done(int r) {
  // Every way the dialog can end, whether Escape, WM_CLOSE or accept, passes through here, so the
  // run learns of the end before the base class closes the dialog.
  m_run->OnDialogEnd();
  CSkinDialog::done(r);
}

LRESULT CFwUpgradeDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The reason keeps its sign. For example, a NACK payload of FF FF FF FE arrives here as -2.
  const int reason = int(intptr_t(wParam));
  switch (msg) {
    case WM_FW_UPDATE_ACK:
      m_run->OnAccepted();
      return 0;
    case WM_FW_UPDATE_NACK:
      m_run->OnRefused(reason);
      return 0;
    case WM_FW_DATA_RX_DONE:
      m_run->OnImageReceived();
      return 0;
    case WM_FW_DATA_RX_FAIL:
    // A failed receive and a failed write end the run in the same way.
    case WM_FW_UPDATE_FAIL:
      m_run->OnFailed();
      return 0;
    case WM_FW_UPDATE_DONE:
      m_run->OnWritten();
      return 0;
    case WM_FW_UPLOAD_PROGRESS:
      // wParam packs row << 8 | percent, and lParam is an FwUploadState. For example, row 2 at 45%
      // arrives as 0x22D.
      m_run->OnUploadProgress(wParam, int(lParam));
      return 0;
    case WM_FW_ANSWER_OVERDUE:
      m_run->OnAnswerOverdue(int(wParam));
      return 0;
    case WM_FW_CONNECTION_ENDED:
      m_run->OnConnectionEnded(int(wParam));
      return 0;
    default:
      return CSkinDialog::OnMessage(msg, wParam, lParam);
  }
}

void CFwUpgradeDlg::OnEraseBkgnd(QPainter& dc) {
  CSkinDialog::OnEraseBkgnd(dc);
  // The status bitmap is laid under the text on each erase. A bitmap that failed to load is
  // skipped.
  if (!m_bmpStatus.isNull()) dc.drawPixmap(kStatusRect, m_bmpStatus);
  const QString line = m_run->StatusLine();
  if (line.isEmpty()) return;
  dc.setFont(MakeOsdFont(9));
  // Status state 3 draws the line in yellow, and any other state draws it in white.
  dc.setPen(m_run->StatusState() == 3 ? QColor(255, 255, 0) : QColor(255, 255, 255));
  dc.drawText(kStatusRect, Qt::AlignCenter, line);
}

}  // namespace vidarc
