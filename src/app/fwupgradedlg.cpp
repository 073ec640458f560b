#include "app/fwupgradedlg.h"

#include <sys/stat.h>

#include <QKeyEvent>
#include <QPainter>
#include <chrono>
#include <cstring>

#include "net/firmwarerequest.h"
#include "net/netsender.h"
#include "net/noticerules.h"
#include "net/protocol.h"
#include "platform/trace.h"
#include "ui/reshelpers.h"
#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "ui/skincheck.h"
#include "ui/skinlabel.h"
#include "ui/skinslider.h"
#include "ui/statusbox.h"
#include "util/bytes.h"

namespace vidarc {

namespace {

constexpr int kCheckFirst = 490;
constexpr int kLabelFirst = 790;
constexpr int kProgressFirst = 796;
constexpr int kResultFirst = 802;
constexpr int kStart = 910, kStop = 911, kClose = 912;
constexpr COLORREF kRowText = 0x783C3C;
const QRect kStatusRect(19, 155, 342, 22);

// Texts of the dialog (the rows' names: FwRowText).
constexpr uint32_t kTextSending = 5186, kTextWriting = 5187, kTextClose = 5188;
constexpr uint32_t kTextCancelled = 5190, kTextNoSpace = 5191, kTextWrongImage = 5192;
constexpr uint32_t kTextFailed = 5193, kTextDone = 5194, kTextRefused = 5083;
constexpr uint32_t kTextStart = 5420, kTextStop = 5027;
constexpr uint32_t kTextRefusedFor = 5189;  // a refusal whose reason has no text of its own
// The connection ended while the recorder had the whole image.
constexpr uint32_t kTextResultUnknown = 5197;
// The status line while a request given up holds every other part back.
constexpr uint32_t kTextHeld = 5175;

// The text of a row for the recorder's last answer about its part.
QString AnswerText(uint16_t answer, int reason) {
  switch (answer) {
    case FW_UPDATE_DONE:
      return ResText(kTextDone);
    case FW_UPDATE_FAIL:
    case FW_DATA_RX_FAIL:
      return ResText(kTextFailed);
    case FW_UPDATE_NACK:
      if (reason == 1) return ResText(kTextRefused);
      if (reason == 17) return ResText(kTextNoSpace);
      if (reason == 18) return ResText(kTextWrongImage);
      return ResText(kTextRefusedFor).arg(reason);
    default:
      return {};
  }
}

}  // namespace

// The dialog's side of the connection: replies become the dialog's window
// messages, a close request its WM_CLOSE.
class CFwUpgradeDlg::Sink : public IReplySink {
 public:
  explicit Sink(HWND dlg) : m_dlg(dlg) {}
  void PostReply(std::unique_ptr<RecorderReply> r) override {
    const UINT msg = FirmwareReplyMessage(r->header.Command());
    const WPARAM reason = r->payload.size() >= 4 ? WPARAM(int32_t(GetBE32(r->payload.data()))) : 0;
    if (msg) PostMessage(m_dlg, msg, reason, 0);
  }
  void PostClose() override { PostMessage(m_dlg, WM_CLOSE); }
  void PostNotice(UINT msg, WPARAM wParam) override { PostMessage(m_dlg, msg, wParam); }

 private:
  HWND m_dlg;
};

CFwUpgradeDlg::CFwUpgradeDlg(IRecorderWindowOwner* owner, NetReach<CFirmwareRequest> request, HWND main,
                             const HelloInfo& hello, uint8_t alpha, QWidget* parent)
    : CSkinDialog(parent), m_owner(owner), m_request(std::move(request)), m_main(main), m_hello(hello) {
  m_bExtraPart = HasExtraFirmwarePart(hello);
  m_sink = std::make_unique<Sink>(GetSafeHwnd());
  m_registration = std::make_unique<CReplyRegistration>(owner, ReplyWindow::kFirmware, m_sink.get());
  SizeAndCentre(398, 222);
  SetBackgroundId(1646, QRect(0, 0, 398, 222));
  m_bmpStatus = ResBitmap(2011);
  CreateControls();
  ApplyOpacity(alpha);
}

CFwUpgradeDlg::~CFwUpgradeDlg() {
  StopUpload();
  m_registration.reset();
}

void CFwUpgradeDlg::CreateControls() {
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
  m_btnStop = button(kStop, kTextStop, QRect(220, 187, 86, 27));
  m_btnClose = button(kClose, kTextClose, QRect(306, 187, 86, 27));
  m_btnStop->hide();
  connect(m_btnStart, &QAbstractButton::clicked, this, [this] { OnStart(); });
  connect(m_btnStop, &QAbstractButton::clicked, this, [this] { OnStop(); });
  connect(m_btnClose, &QAbstractButton::clicked, this, [this] { OnClose(); });
  for (int r = 0; r < kFwRows; ++r) {
    const int y = 19 + 23 * r;
    auto* check = new CSkinCheckBox(this, kCheckFirst + r);
    check->SetBitmaps(1693, 1692, 1693, 1693, 1693, 1694, 0, 0, 0);
    check->setGeometry(18, y - 1, 15, 15);
    connect(check, &QAbstractButton::clicked, this, [this] { OnCheckClicked(); });
    m_checks[size_t(r)] = check;
    auto label = [this](int id, int x, int y, int w) {
      auto* l = new CSkinLabel(this, id);
      l->SetBitmap(0, 1700);
      l->SetStyle(kRowText, kRowText, 0, 0, true, 9, QStringLiteral("Arial Bold"));
      l->setGeometry(x, y, w, 14);
      return l;
    };
    m_labels[size_t(r)] = label(kLabelFirst + r, 38, y, 78);
    if (const uint32_t text = FwRowText(r, m_bExtraPart)) m_labels[size_t(r)]->SetText(ResText(text));
    auto* bar = new CSkinProgress(this, kProgressFirst + r);
    bar->LoadBackBitmap(1644);
    bar->LoadFillBitmap(1645);
    bar->SetRange(0, 100);
    bar->setGeometry(94, y, 140, ResBitmap(1644).height() > 0 ? ResBitmap(1644).height() : 14);
    m_progress[size_t(r)] = bar;
    m_results[size_t(r)] = label(kResultFirst + r, 243, y, 132);
  }
  ShowRows();
}

void CFwUpgradeDlg::ShowRows() {
  const CFirmwareRequest* request = m_request.get();
  bool any = false;
  for (int r = 0; r < kFwRows; ++r) {
    const int type = FwRowToType(r, m_bExtraPart);
    FwImageSlot& slot = m_slots[size_t(r)];
    // The recorder's last word on the part while this connection lasts: a
    // part it wrote is not offered again, unless a newer image waits for it.
    const FwPartResult last = request && type >= 0 ? request->Result(type) : FwPartResult{};
    const bool written = last.answer == FW_UPDATE_DONE && (!slot.marked || slot.version <= last.version);
    if (written) slot.marked = false;
    const bool marked = type >= 0 && slot.marked;
    m_checks[size_t(r)]->SetCheck(marked ? 1 : 0);
    m_checks[size_t(r)]->setEnabled(marked);
    m_progress[size_t(r)]->SetTextStyle(marked || written, kRowText);
    if (written) m_progress[size_t(r)]->SetPos(100);
    if (last.answer != 0) m_results[size_t(r)]->SetText(AnswerText(last.answer, last.reason));
    any = any || marked;
  }
  m_btnStart->setEnabled(any);
  ShowWaitingRequest();
}

void CFwUpgradeDlg::ShowWaitingRequest() {
  // Registered first (the constructor): an answer from here on reaches
  // this dialog, one before it is in the state read now.
  CFirmwareRequest* request = m_request.get();
  const FwRequestState s = request ? request->State() : FwRequestState{};
  if (s.stage == FwStage::kNone) return;
  m_btnStart->setEnabled(false);
  const int row = FwTypeToRow(s.type, m_bExtraPart);
  if (row < 0 || row >= Rows()) return;
  // Its part is not offered again: the recorder has (or waits for) it.
  m_nOpenRow = row;
  m_slots[size_t(row)].marked = false;
  m_checks[size_t(row)]->SetCheck(1);
  m_checks[size_t(row)]->setEnabled(false);
  m_progress[size_t(row)]->SetTextStyle(true, kRowText);
  if (s.stage == FwStage::kWriting) {
    m_nStatusState = 3;
    m_progress[size_t(row)]->SetPos(100);
    SetResult(row, s.overdue ? kTextFailed : 0);
  } else {
    // Given up by the dialog it was sent from; the recorder has not said
    // its last word on it.
    SetResult(row, kTextCancelled);
  }
  update(kStatusRect);
}

bool CFwUpgradeDlg::RequestUnanswered() const {
  const CFirmwareRequest* request = m_request.get();
  return request && request->Waiting();
}

int CFwUpgradeDlg::ScanUpgradeFolder(const std::string& folder) {
  vidarc::ScanUpgradeFolder(folder, m_hello, m_slots);
  ShowRows();
  // The parts still to write, and one being written: a part written on
  // this connection counts as the recorder's.
  int offered = 0;
  for (int r = 0; r < Rows(); ++r) offered += m_slots[size_t(r)].marked || r == m_nOpenRow;
  return offered;
}

int CFwUpgradeDlg::DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }

void CFwUpgradeDlg::OnCheckClicked() {
  bool any = false;
  for (int r = 0; r < kFwRows; ++r)
    any = any || (m_checks[size_t(r)]->GetCheck() && m_checks[size_t(r)]->isEnabled());
  m_btnStart->show();
  // Nothing more is asked while a request waits for its answer, nor once
  // the connection has gone.
  m_btnStart->setEnabled(any && !RequestUnanswered() && !m_bWithdrawn && !m_bConnectionGone);
}

void CFwUpgradeDlg::OnStart() {
  if (m_upload.Uploading() || RequestUnanswered() || m_bWithdrawn || m_bConnectionGone) return;
  m_bRunning = true;
  SendUpdateRequest();
}

void CFwUpgradeDlg::SetResult(int row, uint32_t textId) {
  if (row >= 0 && row < kFwRows) m_results[size_t(row)]->SetText(textId ? ResText(textId) : QString());
}

void CFwUpgradeDlg::PostFirmwareBox(int kind, int code) {
  // Without the main window (it went first) nobody is told.
  if (m_main != kNoWindow) PostMessage(m_main, WM_STATUS_BOX, GetSafeHwnd(), MakeStatus(kind, code));
}

void CFwUpgradeDlg::FinishRequest() {
  m_nOpenRow = -1;
  m_nStatusState = 0;
  if (m_bWithdrawn) return;
  if (m_bRunning)
    SendUpdateRequest();
  else
    OnCheckClicked();  // a request of an earlier dialog was answered: the rows may go now
}

void CFwUpgradeDlg::SendUpdateRequest() {
  // One request at a time: the recorder's answers name no request.
  if (RequestUnanswered() || m_bWithdrawn || m_bConnectionGone) return;
  CFirmwareRequest* request = m_request.get();
  for (; m_nCurrentRow < Rows(); ++m_nCurrentRow) {
    FwImageSlot& slot = m_slots[size_t(m_nCurrentRow)];
    if (!slot.marked || !m_checks[size_t(m_nCurrentRow)]->GetCheck()) continue;
    slot.marked = false;
    // The image is outside input and may have changed since the scan: it
    // must still open, hold bytes within bounds and be the image found.
    FwSlotTable again{};
    struct stat st {};
    const bool same = OfferFirmwareImage(slot.path, m_hello, again) &&
                      again[size_t(m_nCurrentRow)].version == slot.version &&
                      again[size_t(m_nCurrentRow)].request == slot.request && ::stat(slot.path.c_str(), &st) == 0 &&
                      st.st_size > 0 && uint64_t(st.st_size) <= kFwMaxImageSize;
    if (!same) {
      Trace("firmware: %s is no longer the image to send\n", slot.path.c_str());
      SetResult(m_nCurrentRow, kTextFailed);
      continue;
    }
    m_btnStart->hide();
    m_btnStop->show();
    m_btnStop->setEnabled(true);
    m_nOpenRow = m_nCurrentRow;
    if (!request || !request->Send(slot.type, slot.request)) {
      m_nOpenRow = -1;
      SetResult(m_nCurrentRow, kTextFailed);
      continue;
    }
    return;
  }
  EndRun();
}

void CFwUpgradeDlg::EndRun() {
  // Nothing left to send.
  m_nStatusState = 0;
  m_btnStart->show();
  m_btnStart->setEnabled(false);
  m_btnStop->hide();
  m_btnClose->setEnabled(true);
  for (int r = 0; r < kFwRows; ++r) m_checks[size_t(r)]->setEnabled(m_slots[size_t(r)].marked);
  m_nCurrentRow = 0;
  update(kStatusRect);
}

void CFwUpgradeDlg::StartUpload() {
  StopUpload();  // a finished thread is joined first
  const int row = m_nCurrentRow;
  m_btnClose->setEnabled(false);
  for (CSkinCheckBox* c : m_checks) c->setEnabled(false);
  m_upload.Start(m_owner, GetSafeHwnd(), m_slots[size_t(row)].path, row);
}

void CFwUpgradeDlg::StopUpload() { m_upload.Stop(); }

void CFwUpgradeDlg::Detach() {
  StopUpload();
  if (CFirmwareRequest* request = m_request.get()) request->Withdraw();
  m_registration.reset();
  m_owner = nullptr;
  m_request = {};
  m_main = kNoWindow;
}

void CFwUpgradeDlg::OnUploadProgress(WPARAM progress, int state) {
  // The row travels with the figure: the recorder's answer may move the
  // dialog on to the next row before the last figure arrives.
  const int row = int(progress >> 8);
  const int percent = int(progress & 0xFF);
  if (row < 0 || row >= kFwRows) return;
  if (state == kFwUploadCutShort) {
    // The image could not be read or sent whole: the recorder holds part of
    // it and is told nothing more; the connection ends, and the box says
    // the upgrade failed.
    m_upload.CloseImage();
    SetResult(row, kTextFailed);
    if (CFirmwareRequest* request = m_request.get(); request && row == m_nOpenRow) request->Withdraw();
    m_nStatusState = 0;
    m_btnClose->setEnabled(true);
    update(kStatusRect);
    PostFirmwareBox(kStatusConnectionLost, kLostQuiet);
    PostFirmwareBox(kStatusFirmwareResult, kFirmwareInterrupted);
    return;
  }
  m_progress[size_t(row)]->SetPos(percent);
  // The whole image went out: the recorder is to say that it has it. (It
  // may have said so already, or the run moved on to another row.)
  if (CFirmwareRequest* request = m_request.get(); request && state == kFwUploadComplete && row == m_nOpenRow)
    request->ImageSent();
}

void CFwUpgradeDlg::OnAnswerOverdue(int stage) {
  Trace("firmware: no answer from the recorder for row %d\n", m_nOpenRow);
  SetResult(m_nOpenRow, kTextFailed);
  m_nStatusState = 0;
  m_btnClose->setEnabled(true);
  switch (FwStage(stage)) {
    case FwStage::kImage:
      // The recorder never said it has the image: the connection ends (so
      // that it drops the part it holds) and nothing more is asked of it
      // (the request gave it up).
      StopUpload();
      if (m_upload.TakeImageOpen()) {
        PostFirmwareBox(kStatusConnectionLost, kLostQuiet);
        PostFirmwareBox(kStatusFirmwareResult, kFirmwareNoAnswer);
      }
      EndRun();
      break;
    case FwStage::kAccept:
      // Still asked: a late acceptance starts the image after all.
      PostFirmwareBox(kStatusFirmwareResult, kFirmwareNoAnswer);
      break;
    case FwStage::kWriting: {
      // It may still be writing: a late word that it has lands on its row.
      const CFirmwareRequest* request = m_request.get();
      const int seconds = request ? (request->State().waitMs + 999) / 1000 : 0;
      PostFirmwareBox(kStatusFirmwareWriteWait, std::min(seconds, 0xFFFF));
      break;
    }
    default:
      break;
  }
  update(kStatusRect);
}

void CFwUpgradeDlg::EndConnectionIfImageOpen() {
  if (!m_upload.TakeImageOpen()) return;
  // Without a connection (it went first) there is nothing left to end.
  if (m_owner && m_owner->Sender())
    PostMessage(m_main, WM_STATUS_BOX, GetSafeHwnd(), MakeStatus(kStatusConnectionLost, kLostReported));
}

void CFwUpgradeDlg::OnStop() {
  // A request not yet answered is withdrawn: a later acceptance starts
  // nothing, and nothing more is asked (a later result still lands on its
  // row). A send the recorder does not take gives up at once. An image the
  // recorder is writing is not cancelled by it: the run goes no further,
  // and the row waits for the recorder's word.
  CFirmwareRequest* request = m_request.get();
  const bool writing = request && request->State().stage == FwStage::kWriting;
  m_bWithdrawn = true;
  StopUpload();
  if (request) request->Withdraw();
  m_btnClose->setEnabled(true);
  if (!writing) {
    SetResult(m_nOpenRow >= 0 ? m_nOpenRow : m_nCurrentRow, kTextCancelled);
    m_nStatusState = 0;
  }
  update(kStatusRect);
  // Part of the image went out, or all of it without the recorder's word
  // that it has it: the recorder would wait for the rest. The connection
  // ends, so that it drops what it has.
  EndConnectionIfImageOpen();
}

void CFwUpgradeDlg::OnClose() {
  // While the recorder writes, Close leaves the request with the connection
  // as Escape does, without the question to restart a recorder that is
  // still writing: its word comes to the next dialog or in a box. Without
  // a connection there is no recorder to restart.
  const CFirmwareRequest* request = m_request.get();
  const bool writing = request && request->State().stage == FwStage::kWriting;
  if (m_nUpdated > 0 && !writing && !m_bConnectionGone)
    PostMessage(m_main, WM_STATUS_BOX, GetSafeHwnd(), MakeStatus(kStatusFirmwareResult, 5));
  PostMessage(GetSafeHwnd(), WM_CLOSE);
}

void CFwUpgradeDlg::OnConnectionEnded(int end) {
  // The connection's request ended with it: nothing more can be sent
  // from this dialog (a new login makes a new one), and nothing keeps it
  // open.
  m_bConnectionGone = true;
  StopUpload();
  m_upload.CloseImage();  // the recorder dropped what it held
  if (m_nOpenRow >= 0) {
    if (end == kFwEndedResultUnknown)
      SetResult(m_nOpenRow, kTextResultUnknown);  // the recorder had it whole: sent, result unknown
    else if (end == kFwEndedNotSent && m_results[size_t(m_nOpenRow)]->Text().isEmpty())
      SetResult(m_nOpenRow, kTextFailed);
  }
  m_nOpenRow = -1;
  m_bRunning = false;
  m_nStatusState = 0;
  m_btnStop->hide();
  m_btnStart->show();
  m_btnStart->setEnabled(false);
  m_btnClose->setEnabled(true);
  for (CSkinCheckBox* c : m_checks) c->setEnabled(false);
  update(kStatusRect);
}

void CFwUpgradeDlg::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && !(e->modifiers() & ~Qt::KeypadModifier)) {
    reject();
    return;
  }
  CSkinDialog::keyPressEvent(e);
}

void CFwUpgradeDlg::done(int r) {
  StopUpload();
  // The request stays the connection's: one being written is answered
  // later, to the next dialog or in a box; one not yet accepted or whose
  // image did not go out whole is given up.
  if (CFirmwareRequest* request = m_request.get()) request->Withdraw();
  EndConnectionIfImageOpen();
  CSkinDialog::done(r);
}

LRESULT CFwUpgradeDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  const int reason = int(intptr_t(wParam));
  switch (msg) {
    // The connection's request passes on only the answers it took for its
    // waiting request, at the step each answers.
    case WM_FW_UPDATE_ACK:
      // The acceptance starts the image, once.
      if (m_upload.Uploading() || m_bWithdrawn || m_nOpenRow < 0) return 0;
      SetResult(m_nOpenRow, 0);  // a wait that ran out is made good
      m_nCurrentRow = m_nOpenRow;
      m_nStatusState = 1;
      StartUpload();
      break;
    case WM_FW_UPDATE_NACK:
      if (m_nOpenRow >= 0) m_results[size_t(m_nOpenRow)]->SetText(AnswerText(FW_UPDATE_NACK, reason));
      m_upload.Abort();
      FinishRequest();
      break;
    case WM_FW_DATA_RX_DONE:
      // The recorder has the whole image; now it writes it. Close leaves it
      // to its writing.
      m_nStatusState = 3;
      m_upload.CloseImage();
      SetResult(m_nOpenRow, 0);
      m_btnClose->setEnabled(true);
      break;
    case WM_FW_DATA_RX_FAIL:
    case WM_FW_UPDATE_FAIL:
      SetResult(m_nOpenRow, kTextFailed);
      StopUpload();
      m_upload.CloseImage();  // the recorder gave the image up itself
      FinishRequest();
      break;
    case WM_FW_UPDATE_DONE:
      SetResult(m_nOpenRow, kTextDone);
      ++m_nUpdated;
      StopUpload();
      m_upload.CloseImage();
      FinishRequest();
      break;
    case WM_FW_UPLOAD_PROGRESS:
      OnUploadProgress(wParam, int(lParam));
      return 0;
    case WM_FW_ANSWER_OVERDUE:
      OnAnswerOverdue(int(wParam));
      return 0;
    case WM_FW_CONNECTION_ENDED:
      OnConnectionEnded(int(wParam));
      return 0;
    default:
      return CSkinDialog::OnMessage(msg, wParam, lParam);
  }
  update(kStatusRect);
  return 0;
}

QString CFwUpgradeDlg::StatusLine() const {
  if (m_nStatusState == 1) return ResText(kTextSending);
  if (m_nStatusState == 3) return ResText(kTextWriting);
  // Nothing goes, and Start is unusable: the line says why when a request
  // given up still waits for the recorder's word.
  const CFirmwareRequest* request = m_request.get();
  if (request && !m_bConnectionGone && FirmwareRequestHeld(request->State())) return ResText(kTextHeld);
  return {};
}

void CFwUpgradeDlg::OnEraseBkgnd(QPainter& dc) {
  CSkinDialog::OnEraseBkgnd(dc);
  if (!m_bmpStatus.isNull()) dc.drawPixmap(kStatusRect, m_bmpStatus);
  const QString line = StatusLine();
  if (line.isEmpty()) return;
  dc.setFont(MakeOsdFont(9));
  dc.setPen(m_nStatusState == 3 ? QColor(255, 255, 0) : QColor(255, 255, 255));
  dc.drawText(kStatusRect, Qt::AlignCenter, line);
}

}  // namespace vidarc
