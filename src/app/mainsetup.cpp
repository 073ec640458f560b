#include "app/mainsetup.h"

#include "app/controltable.h"
#include "app/mainconnection.h"
#include "app/maindlg.h"
#include "app/messagerouter.h"
#include "net/rights.h"
#include "net/screennet.h"
#include "setup/record/recordpages.h"
#include "setup/system/systempages.h"
#include "util/bytes.h"

namespace vidarc {

void CMainSetup::AddControls(CControlTable& table) {
  table.Add(IDC_RSETUP, [this] { OnRemoteSetup(); }, CControlTable::After::kShownPanes);
}

void CMainSetup::AddRoutes(CMessageRouter& router) {
  router.Add(WM_DB_INFO_ACK, [this](WPARAM, LPARAM) { OnDbInfoAck(); });
}

void CMainSetup::OnRemoteSetup() {
  if (!m_dlg.Status().Admitted(GuardedCommand::kRemoteSetup)) return;
  // The recorder's answer opens the setup frame.
  m_dlg.Connection()->Config().SendDbInfoRequest();
}

bool CMainSetup::StillAllowed() const {
  CScreenNet* net = m_dlg.Connection();
  if (!net) return false;
  const CommandFacts facts = net->Session().CommandState();
  return CheckCommand(&facts, GuardedCommand::kRemoteSetup) == Gate::kAllow;
}

void CMainSetup::OnDbInfoAck() {
  CScreenNet* net = m_dlg.Connection();
  if (!net || !net->Session().IsLoggedIn() || m_pFrame) return;
  // The record is copied in here, on this thread, and only while no frame
  // edits the buffer.
  if (!net->Config().TakeConfigRecord(m_configBuf)) return;
  // A rights notice between the request and the record may have taken the
  // setup right: then no frame opens and the exchange ends here.
  const bool allowed = StillAllowed();
  // The frame knows how much of the buffer the recorder sent, so that a
  // field past a short record cannot be edited only to be left behind; a
  // record too short for the pages to show anything opens no frame.
  const size_t length = net->Config().EditedRecordLength();
  if (!allowed || length < MinimumEditableLength()) {
    net->Config().DropEditedRecord();
    net->Config().ClearDbRequest();
    SecureWipe(m_configBuf, sizeof m_configBuf);
    if (allowed) m_dlg.Status().PostStatus(kStatusSetupDamaged, kSetupTooShort);
    return;
  }
  const uint8_t alpha = m_dlg.LocalSetup().Settings().m_byOpacity[kOpacityRemoteSetup];
  std::unique_ptr<CRemoteSetupDlg> frame = m_frameFactory
                                               ? m_frameFactory(&m_dlg.MainConnection(), m_configBuf, alpha, length)
                                               : std::make_unique<CRemoteSetupDlg>(&m_dlg.MainConnection(), m_configBuf, alpha, length);
  m_pFrame = frame.get();
  frame->AddPageSource(RecordPageSource());
  frame->AddPageSource(SystemPageSource());
  const int result = frame->DoModal();
  // The connection may have gone (or another come) while the frame ran, and
  // a rights notice may have taken the setup right before the frame closed.
  net = m_dlg.Connection();
  const bool mayStillSend = net && net->Session().IsLoggedIn() && StillAllowed();
  if (result == IDOK && mayStillSend) {
    // A record it cannot send ends the exchange there, with its own box.
    net->Config().SendDbUpdate(m_configBuf);
  } else {
    if (result == IDOK) m_dlg.Status().PostStatus(kStatusSetupNotSent, kSetupConnectionOrRightGone);
    if (net) {
      net->Config().DropEditedRecord();
      net->Config().ClearDbRequest();
    }
  }
  // The connection keeps what it sent; the buffer's passwords go now.
  SecureWipe(m_configBuf, sizeof m_configBuf);
  // The frame goes whether or not a connection is left to send through.
  m_pFrame = nullptr;
  frame.reset();
}

void CMainSetup::ResendConfigRecord() {
  CScreenNet* net = m_dlg.Connection();
  if (net && net->Config().EditedRecordLength() > 0) net->Config().ResendDbUpdate();
}

void CMainSetup::DropConfigRecord() {
  // While a frame is open the record is the one it edits.
  CScreenNet* net = m_dlg.Connection();
  if (net && !m_pFrame) net->Config().DropEditedRecord();
}

}  // namespace vidarc
