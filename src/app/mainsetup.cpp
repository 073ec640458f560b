#include "app/mainsetup.h"

#include "app/controltable.h"
#include "app/localsettings.h"
#include "app/mainwindowfacts.h"
#include "app/messagerouter.h"
#include "app/statusanswers.h"
#include "net/configexchange.h"
#include "net/rights.h"
#include "net/sessionview.h"
#include "setup/record/recordpages.h"
#include "ui/skindialog.h"
#include "setup/system/systempages.h"

namespace vidarc {

void CMainSetup::AddControls(CControlTable& table) {
  table.Add(IDC_RSETUP, [this] { OnRemoteSetup(); }, CControlTable::After::kShownPanes);
}

void CMainSetup::AddRoutes(CMessageRouter& router) {
  router.Add(WM_DB_INFO_ACK, [this](WPARAM, LPARAM) { OnDbInfoAck(); });
}

void CMainSetup::AddAnswers(CStatusAnswers& answers) {
  answers.Add(StatusAnswer::kResendRecord, [this] { ResendConfigRecord(); });
  answers.Add(StatusAnswer::kDropRecord, [this] { DropConfigRecord(); });
}

void CMainSetup::OnRemoteSetup() {
  if (!m_status.Admitted(GuardedCommand::kRemoteSetup)) return;
  // The recorder's answer opens the setup frame.
  m_net.config->SendDbInfoRequest();
}

bool CMainSetup::StillAllowed() const {
  const CSessionView* session = m_net.session.get();
  if (!session) return false;
  const CommandFacts facts = session->CommandState();
  return CheckCommand(&facts, GuardedCommand::kRemoteSetup) == Gate::kAllow;
}

void CMainSetup::OnDbInfoAck() {
  const CSessionView* session = m_net.session.get();
  CConfigExchange* config = m_net.config.get();
  if (!session || !config || !session->IsLoggedIn() || m_pFrame) return;
  // The record moves here, on this thread, and only while no frame edits
  // one.
  ConfigRecord record;
  if (!config->TakeConfigRecord(record)) return;
  // A rights notice between the request and the record may have taken the
  // setup right: then no frame opens and the exchange ends here. A record
  // too short for the pages to show anything opens no frame either.
  const bool allowed = StillAllowed();
  if (!allowed || record.Length() < MinimumEditableLength()) {
    record.Wipe();
    EndWithoutUpdate();
    if (allowed) m_status.PostStatus(kStatusSetupDamaged, kSetupTooShort);
    return;
  }
  ConfigRecord edited;
  if (RunFrame(std::move(record), edited) == IDOK)
    SendEditedRecord(std::move(edited));
  else
    EndWithoutUpdate();
}

int CMainSetup::RunFrame(ConfigRecord record, ConfigRecord& edited) {
  const uint8_t alpha = m_settings.Settings().m_byOpacity[kOpacityRemoteSetup];
  const CRemoteSetupDlg::Links links{&m_frameParts.owner, &m_frameParts.stills, &m_frameParts.box,
                                     m_window.Window().GetSafeHwnd()};
  std::unique_ptr<CRemoteSetupDlg> frame = m_frameFactory
                                               ? m_frameFactory(links, std::move(record), alpha)
                                               : std::make_unique<CRemoteSetupDlg>(links, std::move(record), alpha);
  m_pFrame = frame.get();
  frame->AddPageSource(RecordPageSource());
  frame->AddPageSource(SystemPageSource());
  const int result = frame->DoModal();
  // The frame keeps nothing of the record once it is taken, and what a
  // cancelled frame held went with its end; the frame goes whether or not
  // a connection is left to send through.
  if (result == IDOK) edited = frame->TakeEditedRecord();
  m_pFrame = nullptr;
  frame.reset();
  return result;
}

void CMainSetup::SendEditedRecord(ConfigRecord&& edited) {
  // The connection may have gone (or another come) while the frame ran, and
  // a rights notice may have taken the setup right before the frame closed:
  // the record goes only within the exchange it came with.
  const CSessionView* session = m_net.session.get();
  CConfigExchange* config = m_net.config.get();
  if (session && config && session->IsLoggedIn() && session->IsDbRequestPending() && StillAllowed()) {
    // The connection keeps what it sends, to send it again after a
    // refusal; a record it cannot send ends the exchange there, with its
    // own box.
    config->SendDbUpdate(std::move(edited));
    return;
  }
  edited.Wipe();
  m_status.PostStatus(kStatusSetupNotSent, kSetupConnectionOrRightGone);
  EndWithoutUpdate();
}

void CMainSetup::EndWithoutUpdate() {
  if (CConfigExchange* config = m_net.config.get()) {
    config->DropEditedRecord();
    config->ClearDbRequest();
  }
}

void CMainSetup::ResendConfigRecord() {
  CConfigExchange* config = m_net.config.get();
  if (config && config->EditedRecordLength() > 0) config->ResendDbUpdate();
}

void CMainSetup::DropConfigRecord() {
  // While a frame is open the record is the one it edits.
  CConfigExchange* config = m_net.config.get();
  if (config && !m_pFrame) config->DropEditedRecord();
}

}  // namespace vidarc
