// Toolbar commands of the main window, the rights gate they pass, and the
// command table: each part's rows and the window's own.
#include <QAbstractButton>
#include <QMessageBox>
#include <chrono>
#include <cstring>
#include <optional>

#include "app/maindlg.h"
#include "app/mainlocalplay.h"
#include "app/controltable.h"
#include "app/mainconnection.h"
#include "app/mainfirmware.h"
#include "app/mainlayouts.h"
#include "app/mainptz.h"
#include "app/mainremoteplay.h"
#include "app/mainsetup.h"
#include "app/mainsound.h"
#include "app/mainsnapshots.h"
#include "media/decode/videothread.h"
#include "media/display/screenwnd.h"
#include "platform/paths.h"
#include "util/text.h"
#include "net/logindialog.h"
#include "net/noticerules.h"
#include "net/rights.h"
#include "net/screennet.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "search/localsearchdlg.h"
#include "search/remotesearch.h"
#include "ui/respack.h"

namespace vidarc {
namespace {

// The first set of toolbar buttons and the second.
const int kFirstSet[] = {IDC_RSEARCH, IDC_RSETUP, IDC_LSEARCH, IDC_LSETUP, IDC_PAN,
                         IDC_ZOOM,    IDC_SSAVE,  IDC_SLOAD,   IDC_FIRMUP};
const int kSecondSet[] = {IDC_SYSOFF, IDC_RELAYCTRL};

}  // namespace

void CMainDlg::PostStatus(int kind, int code) { m_status->PostStatus(kind, code); }

// ---- Windows of the recorder ----

bool CMainDlg::Admitted(GuardedCommand cmd) {
  std::optional<CommandFacts> facts;
  if (Connection()) facts = Connection()->Session().CommandState();
  switch (CheckCommand(facts ? &*facts : nullptr, cmd)) {
    case Gate::kAllow:
      return true;
    case Gate::kRefuse:
      PostStatus(kStatusNoRight, 0);
      return false;
    case Gate::kNothing:
      return false;
  }
  return false;
}

void CMainDlg::OnSysOff() {
  if (Connection()) PostStatus(kStatusSystemOff, 0);  // the box asks for the password, then reboots
}

// ---- Local windows and tools ----

void CMainDlg::OnLocalSearch() {
  if (Connection() && Connection()->Session().IsDbRequestPending()) return;
  SetButtonLook(IDC_LSEARCH, ButtonLook::kLit);
  m_pLocalSearchDlg = new CLocalSearchDlg(m_localPlay.get(), m_byOpacity[kOpacityLocalSearch]);
  m_pLocalSearchDlg->DoModal();
  delete m_pLocalSearchDlg;
  m_pLocalSearchDlg = nullptr;
  SetButtonLook(IDC_LSEARCH, ButtonLook::kNormal);
}

void CMainDlg::OnFullScreen() {
  if (!m_pDisplay) return;
  m_skin->EnumMonitors();
  const QPoint centre = frameGeometry().center();
  m_pDisplay->EnterFullScreen(MonitorUnder(m_skin->Monitors(), centre.x(), centre.y()));
}

void CMainDlg::OnVersion() { PostStatus(kStatusVersion, 0); }

void CMainDlg::OnMinimize() { showMinimized(); }

void CMainDlg::OnTogDown() {
  if (m_bToolbarFolded == 1) return;
  if (auto* b = m_skin->Button(IDC_TOGDOWN)) b->setEnabled(false);
  if (auto* b = m_skin->Button(IDC_TOGUP)) b->setEnabled(true);
  for (int id : kFirstSet)
    if (auto* b = m_skin->Button(id)) b->hide();
  for (int id : kSecondSet)
    if (auto* b = m_skin->Button(id)) b->show();
  m_bToolbarFolded = 1;
  update(QRect(0, 0, 928, 67));
}

void CMainDlg::OnTogUp() {
  if (m_bToolbarFolded != 1) return;
  if (auto* b = m_skin->Button(IDC_TOGDOWN)) b->setEnabled(true);
  if (auto* b = m_skin->Button(IDC_TOGUP)) b->setEnabled(false);
  for (int id : kSecondSet)
    if (auto* b = m_skin->Button(id)) b->hide();
  for (int id : kFirstSet)
    if (auto* b = m_skin->Button(id)) b->show();
  m_bToolbarFolded = 0;
  update(QRect(0, 0, 928, 67));
}

// ---- The command table ----

void CMainDlg::AddControls() {
  CControlTable& t = m_commands;
  m_snapshots->AddControls(t);
  m_firmware->AddControls(t);
  m_ptz->AddControls(t);
  m_sound->AddControls(t);
  m_setup->AddControls(t);
  m_layouts->AddControls(t);
  m_remotePlay->AddControls(t);
  m_status->AddControls(t);
  const auto shown = CControlTable::After::kShownPanes;
  t.Add(IDC_QUIT, [this] {
    OnQuit();
    done(IDOK);
  });
  t.Add(IDC_BTN_CONNECT, [this] { m_connection->OnConnect(); });
  t.Add(IDC_LSEARCH, [this] { OnLocalSearch(); });
  t.Add(IDC_LSETUP, [this] { m_localSetup->OnLocalSetup(); });
  t.Add(IDC_MIN, [this] { OnMinimize(); });
  t.Add(IDC_PLAY_PAUSE, [this] {
    // Live view freezes the picture; playback pauses.
    if (m_pDisplay && (m_pDisplay->m_nDisplayMode.load() == kDisplayRemotePlay ||
                       m_pDisplay->m_nDisplayMode.load() == kDisplayLocalPlay))
      m_remotePlay->OnPlayButton(IDC_PLAY_PAUSE);
    else if (m_liveView)
      m_liveView->OnControl(IDC_PLAY_PAUSE);
  });
  t.Add(IDC_FULL, [this] { OnFullScreen(); }, shown);
  t.Add(IDC_VERINFO, [this] { OnVersion(); }, shown);
  t.Add(IDC_TOGDOWN, [this] { OnTogDown(); }, shown);
  t.Add(IDC_TOGUP, [this] { OnTogUp(); }, shown);
  t.Add(IDC_SYSOFF, [this] { OnSysOff(); }, shown);
}

void CMainDlg::OnControl(int id) {
  // The rights gate (Admitted) runs inside each guarded command, so that the
  // same command reached from a status box or the sub-toolbar is gated too.
  // A button with no row is the live view's (channels, splits, Live, OSD,
  // Arrange, audio); like most toolbar commands, it may change the shown
  // panes, which a local player then follows.
  CControlTable::After after = CControlTable::After::kShownPanes;
  if (!m_commands.Dispatch(id, &after) && m_liveView) m_liveView->OnControl(id);
  if (after == CControlTable::After::kShownPanes) m_localPlay->LocalShownChanged();
}

// ---- The recorder's windows' message boxes ----

bool CMainDlg::RunStatusBox(QWidget* over, const StatusBoxContent& content) {
  return m_status->RunStatusBox(over, content);
}

// Saved screen layouts come with the layout store.

// The live audio thread comes with the sound output.



}  // namespace vidarc
