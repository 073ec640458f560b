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

namespace vidarc {

void CMainDlg::OnRecord() {
  if (!Admitted(GuardedCommand::kRecord)) return;
  if (m_pScreenNet->IsRecordOn())
    m_pScreenNet->SendRecordOff();
  else
    m_pScreenNet->SendRecordOn();
}

void CMainDlg::OnDbInfoAck() {
  if (!m_pScreenNet || !m_pScreenNet->IsLoggedIn() || m_pRemoteSetupDlg) return;
  // The record is copied in here, on this thread, and only while no frame
  // edits the buffer.
  if (!m_pScreenNet->TakeConfigRecord(m_ConfigBuf)) return;
  std::unique_ptr<CRemoteSetupDlg> frame =
      m_setupFrameFactory ? m_setupFrameFactory(this, m_ConfigBuf, m_byOpacity[kOpacityRemoteSetup])
                          : std::make_unique<CRemoteSetupDlg>(this, m_ConfigBuf, m_byOpacity[kOpacityRemoteSetup]);
  m_pRemoteSetupDlg = frame.get();
  frame->AddPageSource(RecordPageSource());
  frame->AddPageSource(SystemPageSource());
  const int result = frame->DoModal();
  // The connection may have gone (or another come) while the frame ran.
  if (m_pScreenNet) {
    if (result == IDOK && m_pScreenNet->IsLoggedIn())
      m_pScreenNet->SendDbUpdate(m_ConfigBuf);
    else
      m_pScreenNet->ClearDbRequest();
  }
  // The frame goes whether or not a connection is left to send through.
  m_pRemoteSetupDlg = nullptr;
  frame.reset();
}

void CMainDlg::GrabChannelImage(int channel, CMotionAreaCtrl* grid) { GrabDisplayPicture(m_pDisplay, channel, grid); }

void CMainDlg::ResendConfigRecord() {
  if (m_pScreenNet && m_pScreenNet->EditedRecordLength() > 0) m_pScreenNet->ResendDbUpdate(m_ConfigBuf);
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
