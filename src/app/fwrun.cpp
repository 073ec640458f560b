#include "app/fwrun.h"

#include <sys/stat.h>

#include <algorithm>

#include "net/firmwarerequest.h"
#include "net/noticerules.h"
#include "net/recorderwindow.h"
#include "platform/trace.h"
#include "ui/respack.h"
#include "ui/statusbox.h"

namespace vidarc {

namespace {

// The status line's texts.
constexpr uint32_t kTextSending = 5186, kTextWriting = 5187;
// While a request given up holds every other part back.
constexpr uint32_t kTextHeld = 5175;

}  // namespace

CFwRun::CFwRun(IFwRows& rows, IFwRunControls& controls, IRecorderWindowOwner* owner,
               NetReach<CFirmwareRequest> request, HWND main, HWND dlg, const HelloInfo& hello)
    : m_rows(rows),
      m_controls(controls),
      m_owner(owner),
      m_request(std::move(request)),
      m_main(main),
      m_dlg(dlg),
      m_hello(hello) {}

int CFwRun::Scan(const std::string& folder) {
  vidarc::ScanUpgradeFolder(folder, m_hello, m_rows.Slots());
  ShowRows();
  // The parts still to write, and one being written: a part written on
  // this connection counts as the recorder's.
  int offered = 0;
  for (int r = 0; r < m_rows.Rows(); ++r) offered += m_rows.Slots()[size_t(r)].marked || r == m_nOpenRow;
  return offered;
}

void CFwRun::ShowRows() {
  m_controls.EnableStart(m_rows.ShowOffered(m_request.get()));
  ShowWaitingRequest();
}

void CFwRun::ShowWaitingRequest() {
  // Registered first (the dialog's constructor): an answer from here on
  // reaches this dialog, one before it is in the state read now.
  CFirmwareRequest* request = m_request.get();
  const FwRequestState s = request ? request->State() : FwRequestState{};
  if (s.stage == FwStage::kNone) return;
  m_controls.EnableStart(false);
  const int row = m_rows.RowOfPart(s.type);
  if (row < 0 || row >= m_rows.Rows()) return;
  m_nOpenRow = row;
  if (s.stage == FwStage::kWriting) m_nStatusState = 3;
  m_rows.ShowWaiting(row, s.stage == FwStage::kWriting, s.overdue);
  m_controls.RedrawStatus();
}

bool CFwRun::RequestUnanswered() const {
  const CFirmwareRequest* request = m_request.get();
  return request && request->Waiting();
}

void CFwRun::OnTicked() {
  // Nothing more is asked while a request waits for its answer, nor once
  // the connection has gone.
  m_controls.ShowStart(m_rows.AnyTicked() && !RequestUnanswered() && !m_bWithdrawn && !m_bConnectionGone);
}

void CFwRun::OnStart() {
  if (m_upload.Uploading() || RequestUnanswered() || m_bWithdrawn || m_bConnectionGone) return;
  m_bRunning = true;
  SendUpdateRequest();
}

void CFwRun::PostFirmwareBox(int kind, int code) {
  // Without the main window (it went first) nobody is told.
  if (m_main != kNoWindow) PostMessage(m_main, WM_STATUS_BOX, m_dlg, MakeStatus(kind, code));
}

void CFwRun::FinishRequest() {
  m_nOpenRow = -1;
  m_nStatusState = 0;
  if (m_bWithdrawn) return;
  if (m_bRunning)
    SendUpdateRequest();
  else
    OnTicked();  // a request of an earlier dialog was answered: the rows may go now
}

void CFwRun::SendUpdateRequest() {
  // One request at a time: the recorder's answers name no request.
  if (RequestUnanswered() || m_bWithdrawn || m_bConnectionGone) return;
  CFirmwareRequest* request = m_request.get();
  for (; m_nCurrentRow < m_rows.Rows(); ++m_nCurrentRow) {
    FwImageSlot& slot = m_rows.Slots()[size_t(m_nCurrentRow)];
    if (!slot.marked || !m_rows.Ticked(m_nCurrentRow)) continue;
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
      m_rows.ShowResult(m_nCurrentRow, FwRowResult::kFailed);
      continue;
    }
    m_controls.ShowStop();
    m_nOpenRow = m_nCurrentRow;
    if (!request || !request->Send(slot.type, slot.request)) {
      m_nOpenRow = -1;
      m_rows.ShowResult(m_nCurrentRow, FwRowResult::kFailed);
      continue;
    }
    return;
  }
  EndRun();
}

void CFwRun::EndRun() {
  // Nothing left to send.
  m_nStatusState = 0;
  m_controls.ShowRunEnded();
  m_rows.FreeMarkedTicks();
  m_nCurrentRow = 0;
  m_controls.RedrawStatus();
}

void CFwRun::StartUpload() {
  StopUpload();  // a finished thread is joined first
  const int row = m_nCurrentRow;
  m_controls.EnableClose(false);
  m_rows.LockTicks();
  m_upload.Start(m_owner, m_dlg, m_rows.Slots()[size_t(row)].path, row);
}

void CFwRun::StopUpload() { m_upload.Stop(); }

void CFwRun::Detach() {
  StopUpload();
  if (CFirmwareRequest* request = m_request.get()) request->Withdraw();
  m_owner = nullptr;
  m_request = {};
  m_main = kNoWindow;
}

void CFwRun::OnUploadProgress(WPARAM progress, int state) {
  // The row travels with the figure: the recorder's answer may move the
  // run on to the next row before the last figure arrives.
  const int row = int(progress >> 8);
  const int percent = int(progress & 0xFF);
  if (row < 0 || row >= kFwRows) return;
  if (state == kFwUploadCutShort) {
    // The image could not be read or sent whole: the recorder holds part of
    // it and is told nothing more; the connection ends, and the box says
    // the upgrade failed.
    m_upload.CloseImage();
    m_rows.ShowResult(row, FwRowResult::kFailed);
    if (CFirmwareRequest* request = m_request.get(); request && row == m_nOpenRow) request->Withdraw();
    m_nStatusState = 0;
    m_controls.EnableClose(true);
    m_controls.RedrawStatus();
    PostFirmwareBox(kStatusConnectionLost, kLostQuiet);
    PostFirmwareBox(kStatusFirmwareResult, kFirmwareInterrupted);
    return;
  }
  m_rows.ShowProgress(row, percent);
  // The whole image went out: the recorder is to say that it has it. (It
  // may have said so already, or the run moved on to another row.)
  if (CFirmwareRequest* request = m_request.get(); request && state == kFwUploadComplete && row == m_nOpenRow)
    request->ImageSent();
}

void CFwRun::OnAnswerOverdue(int stage) {
  Trace("firmware: no answer from the recorder for row %d\n", m_nOpenRow);
  m_rows.ShowResult(m_nOpenRow, FwRowResult::kFailed);
  m_nStatusState = 0;
  m_controls.EnableClose(true);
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
  m_controls.RedrawStatus();
}

void CFwRun::EndConnectionIfImageOpen() {
  if (!m_upload.TakeImageOpen()) return;
  // Without a connection (it went first) there is nothing left to end.
  if (m_owner && m_owner->Sender())
    PostMessage(m_main, WM_STATUS_BOX, m_dlg, MakeStatus(kStatusConnectionLost, kLostReported));
}

void CFwRun::OnStop() {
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
  m_controls.EnableClose(true);
  if (!writing) {
    m_rows.ShowResult(m_nOpenRow >= 0 ? m_nOpenRow : m_nCurrentRow, FwRowResult::kCancelled);
    m_nStatusState = 0;
  }
  m_controls.RedrawStatus();
  // Part of the image went out, or all of it without the recorder's word
  // that it has it: the recorder would wait for the rest. The connection
  // ends, so that it drops what it has.
  EndConnectionIfImageOpen();
}

void CFwRun::OnClose() {
  // While the recorder writes, Close leaves the request with the connection
  // as Escape does, without the question to restart a recorder that is
  // still writing: its word comes to the next dialog or in a box. Without
  // a connection there is no recorder to restart.
  const CFirmwareRequest* request = m_request.get();
  const bool writing = request && request->State().stage == FwStage::kWriting;
  if (m_nUpdated > 0 && !writing && !m_bConnectionGone)
    PostMessage(m_main, WM_STATUS_BOX, m_dlg, MakeStatus(kStatusFirmwareResult, 5));
}

void CFwRun::OnDialogEnd() {
  StopUpload();
  // The request stays the connection's: one being written is answered
  // later, to the next dialog or in a box; one not yet accepted or whose
  // image did not go out whole is given up.
  if (CFirmwareRequest* request = m_request.get()) request->Withdraw();
  EndConnectionIfImageOpen();
}

void CFwRun::OnConnectionEnded(int end) {
  // The connection's request ended with it: nothing more can be sent
  // from this dialog (a new login makes a new one), and nothing keeps it
  // open.
  m_bConnectionGone = true;
  StopUpload();
  m_upload.CloseImage();  // the recorder dropped what it held
  if (m_nOpenRow >= 0) {
    if (end == kFwEndedResultUnknown)
      m_rows.ShowResult(m_nOpenRow, FwRowResult::kResultUnknown);  // the recorder had it whole: sent, result unknown
    else if (end == kFwEndedNotSent && !m_rows.ResultShown(m_nOpenRow))
      m_rows.ShowResult(m_nOpenRow, FwRowResult::kFailed);
  }
  m_nOpenRow = -1;
  m_bRunning = false;
  m_nStatusState = 0;
  m_controls.ShowRunEnded();
  m_rows.LockTicks();
  m_controls.RedrawStatus();
}

// ---- The request's answers ----------------------------------------------------
// The connection's request passes on only the answers it took for its
// waiting request, at the step each answers.

void CFwRun::OnAccepted() {
  // The acceptance starts the image, once.
  if (m_upload.Uploading() || m_bWithdrawn || m_nOpenRow < 0) return;
  m_rows.ShowResult(m_nOpenRow, FwRowResult::kNone);  // a wait that ran out is made good
  m_nCurrentRow = m_nOpenRow;
  m_nStatusState = 1;
  StartUpload();
  m_controls.RedrawStatus();
}

void CFwRun::OnRefused(int reason) {
  if (m_nOpenRow >= 0) m_rows.ShowRefusal(m_nOpenRow, reason);
  m_upload.Abort();
  FinishRequest();
  m_controls.RedrawStatus();
}

void CFwRun::OnImageReceived() {
  // Close leaves the recorder to its writing.
  m_nStatusState = 3;
  m_upload.CloseImage();
  m_rows.ShowResult(m_nOpenRow, FwRowResult::kNone);
  m_controls.EnableClose(true);
  m_controls.RedrawStatus();
}

void CFwRun::OnFailed() {
  m_rows.ShowResult(m_nOpenRow, FwRowResult::kFailed);
  StopUpload();
  m_upload.CloseImage();  // the recorder gave the image up itself
  FinishRequest();
  m_controls.RedrawStatus();
}

void CFwRun::OnWritten() {
  m_rows.ShowResult(m_nOpenRow, FwRowResult::kDone);
  ++m_nUpdated;
  StopUpload();
  m_upload.CloseImage();
  FinishRequest();
  m_controls.RedrawStatus();
}

QString CFwRun::StatusLine() const {
  if (m_nStatusState == 1) return ResText(kTextSending);
  if (m_nStatusState == 3) return ResText(kTextWriting);
  // Nothing goes, and Start is unusable: the line says why when a request
  // given up still waits for the recorder's word.
  const CFirmwareRequest* request = m_request.get();
  if (request && !m_bConnectionGone && FirmwareRequestHeld(request->State())) return ResText(kTextHeld);
  return {};
}

}  // namespace vidarc
