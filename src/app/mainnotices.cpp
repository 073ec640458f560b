// The main window's side of the recorder's notices and of the configuration
// exchange: the record button, the setup frame over a record that arrived,
// and what a withdrawn right closes.
#include <QDialog>
#include <QMetaObject>
#include <memory>

#include "app/maindlg.h"
#include "net/screennet.h"
#include "platform/trace.h"
#include "setup/record/recordpages.h"
#include "setup/system/systempages.h"
#include "ui/statusbox.h"
#include "util/bytes.h"

namespace vidarc {

void CMainDlg::OnRecord() {
  if (!Admitted(GuardedCommand::kRecord)) return;
  if (m_pScreenNet->IsRecordOn())
    m_pScreenNet->Recording().SendRecordOff();
  else
    m_pScreenNet->Recording().SendRecordOn();
}

bool CMainDlg::SetupStillAllowed() const {
  if (!m_pScreenNet) return false;
  const CommandFacts facts = m_pScreenNet->CommandState();
  return CheckCommand(&facts, GuardedCommand::kRemoteSetup) == Gate::kAllow;
}

void CMainDlg::OnDbInfoAck() {
  if (!m_pScreenNet || !m_pScreenNet->IsLoggedIn() || m_pRemoteSetupDlg) return;
  // The record is copied in here, on this thread, and only while no frame
  // edits the buffer.
  if (!m_pScreenNet->Config().TakeConfigRecord(m_ConfigBuf)) return;
  // A rights notice between the request and the record may have taken the
  // setup right: then no frame opens and the exchange ends here.
  if (!SetupStillAllowed()) {
    m_pScreenNet->Config().DropEditedRecord();
    m_pScreenNet->Config().ClearDbRequest();
    SecureWipe(m_ConfigBuf, sizeof m_ConfigBuf);
    return;
  }
  // The frame knows how much of the buffer the recorder sent, so that a
  // field past a short record cannot be edited only to be left behind.
  const size_t length = m_pScreenNet->Config().EditedRecordLength();
  const uint8_t alpha = m_byOpacity[kOpacityRemoteSetup];
  std::unique_ptr<CRemoteSetupDlg> frame = m_setupFrameFactory
                                               ? m_setupFrameFactory(this, m_ConfigBuf, alpha, length)
                                               : std::make_unique<CRemoteSetupDlg>(this, m_ConfigBuf, alpha, length);
  m_pRemoteSetupDlg = frame.get();
  frame->AddPageSource(RecordPageSource());
  frame->AddPageSource(SystemPageSource());
  const int result = frame->DoModal();
  // The connection may have gone (or another come) while the frame ran, and
  // a rights notice may have taken the setup right before the frame closed.
  const bool mayStillSend = m_pScreenNet && m_pScreenNet->IsLoggedIn() && SetupStillAllowed();
  if (result == IDOK && mayStillSend) {
    // A record it cannot send ends the exchange there, with its own box.
    m_pScreenNet->Config().SendDbUpdate(m_ConfigBuf);
  } else {
    if (result == IDOK) PostStatus(kStatusSetupNotSent, kSetupConnectionOrRightGone);
    if (m_pScreenNet) {
      m_pScreenNet->Config().DropEditedRecord();
      m_pScreenNet->Config().ClearDbRequest();
    }
  }
  // The connection keeps what it sent; the buffer's passwords go now.
  SecureWipe(m_ConfigBuf, sizeof m_ConfigBuf);
  // The frame goes whether or not a connection is left to send through.
  m_pRemoteSetupDlg = nullptr;
  frame.reset();
}

void CMainDlg::ResendConfigRecord() {
  if (m_pScreenNet && m_pScreenNet->Config().EditedRecordLength() > 0) m_pScreenNet->Config().ResendDbUpdate();
}

void CMainDlg::DropConfigRecord() {
  // While a frame is open the record is the one it edits.
  if (m_pScreenNet && !m_pRemoteSetupDlg) m_pScreenNet->Config().DropEditedRecord();
}

void CMainDlg::ClosePasswordPrompt() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (m_pPasswordDlg) m_pPasswordDlg->reject();
      },
      Qt::QueuedConnection);
}

}  // namespace vidarc
