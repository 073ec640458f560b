// Toolbar commands of the main window, the rights checks in front of them,
// and what the connection needs of the main window.
#include <QAbstractButton>
#include <QMessageBox>
#include <chrono>
#include <cstring>
#include <optional>

#include "app/maindlg.h"
#include "app/mainconnection.h"
#include "app/mainfirmware.h"
#include "app/mainptz.h"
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

void CMainDlg::PostStatus(int kind, int code) {
  PostMessage(GetSafeHwnd(), WM_STATUS_BOX, GetSafeHwnd(), MakeStatus(kind, code));
}

// ---- Windows of the recorder ----

bool CMainDlg::Admitted(GuardedCommand cmd) {
  std::optional<CommandFacts> facts;
  if (Connection()) facts = Connection()->CommandState();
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

void CMainDlg::OpenRemoteSearch(bool fromPlayBar, int from, int to) {
  if (!Admitted(GuardedCommand::kRemoteSearch)) return;
  const HelloInfo h = Connection()->Hello();
  // The window sends through the connection and takes its replies from the
  // reply queue it registers there; it keeps no socket of its own.
  auto dlg = std::make_unique<CRemoteSearchDlg>(&MainConnection(), m_byOpacity[kOpacityRemoteSearch]);
  bool after10 = h.product_major_ver > 1 || (h.product_major_ver == 1 && h.product_minor_ver > 0);
  if (after10 && fromPlayBar) {
    dlg->m_byBackup = 1;
    dlg->m_nFromTime = from;
    dlg->m_nToTime = to;
  }
  dlg->DoModal();
}

void CMainDlg::OnSysOff() {
  if (Connection()) PostStatus(kStatusSystemOff, 0);  // the box asks for the password, then reboots
}

void CMainDlg::OnRelay() {
  if (!Admitted(GuardedCommand::kRelay)) return;
  Connection()->Config().ToggleRelay();
}

void CMainDlg::SetRelayButtonState(uint8_t state) { SetButtonLook(IDC_RELAYCTRL, RelayButtonLook(state)); }

// ---- Local windows and tools ----

void CMainDlg::OnLocalSearch() {
  if (Connection() && Connection()->IsDbRequestPending()) return;
  SetButtonLook(IDC_LSEARCH, ButtonLook::kLit);
  m_pLocalSearchDlg = new CLocalSearchDlg(this, m_byOpacity[kOpacityLocalSearch]);
  m_pLocalSearchDlg->DoModal();
  delete m_pLocalSearchDlg;
  m_pLocalSearchDlg = nullptr;
  SetButtonLook(IDC_LSEARCH, ButtonLook::kNormal);
}

void CMainDlg::OnFullScreen() {
  if (!m_pDisplay) return;
  EnumMonitors();
  const QPoint centre = frameGeometry().center();
  m_pDisplay->EnterFullScreen(MonitorUnder(m_Monitors, centre.x(), centre.y()));
}

void CMainDlg::OnVersion() { PostStatus(kStatusVersion, 0); }

void CMainDlg::OnMinimize() { showMinimized(); }

void CMainDlg::OnTogDown() {
  if (m_bToolbarFolded == 1) return;
  if (auto* b = Button(IDC_TOGDOWN)) b->setEnabled(false);
  if (auto* b = Button(IDC_TOGUP)) b->setEnabled(true);
  for (int id : kFirstSet)
    if (auto* b = Button(id)) b->hide();
  for (int id : kSecondSet)
    if (auto* b = Button(id)) b->show();
  m_bToolbarFolded = 1;
  update(QRect(0, 0, 928, 67));
}

void CMainDlg::OnTogUp() {
  if (m_bToolbarFolded != 1) return;
  if (auto* b = Button(IDC_TOGDOWN)) b->setEnabled(true);
  if (auto* b = Button(IDC_TOGUP)) b->setEnabled(false);
  for (int id : kSecondSet)
    if (auto* b = Button(id)) b->hide();
  for (int id : kFirstSet)
    if (auto* b = Button(id)) b->show();
  m_bToolbarFolded = 0;
  update(QRect(0, 0, 928, 67));
}

bool CMainDlg::OnToolbarControl(int id) {
  switch (id) {
    case IDC_BTN_CONNECT: m_connection->OnConnect(); return true;
    case IDC_RSEARCH: OpenRemoteSearch(false, 0, 0); return true;
    case IDC_RSETUP: m_setup->OnRemoteSetup(); return true;
    case IDC_LSEARCH: OnLocalSearch(); return true;
    case IDC_SAVE: m_snapshots->OnSave(); return true;
    case IDC_LOAD: m_snapshots->OnLoad(); return true;
    case IDC_FIRMUP: m_firmware->OnFirmware(); return true;
    case IDC_FULL: OnFullScreen(); return true;
    case IDC_VERINFO: OnVersion(); return true;
    case IDC_MIN: OnMinimize(); return true;
    case IDC_BTN_MIKE: m_sound->OnMike(); return true;
    case IDC_SOUND: m_sound->OnSound(); return true;
    case IDC_BTN_AUDIO: m_sound->OnAudio(); return true;
    case IDC_PAN: m_ptz->OpenPan(); return true;
    case IDC_ZOOM: m_ptz->OpenZoom(); return true;
    case IDC_TOGDOWN: OnTogDown(); return true;
    case IDC_TOGUP: OnTogUp(); return true;
    case IDC_SYSOFF: OnSysOff(); return true;
    case IDC_RELAYCTRL: OnRelay(); return true;
    case IDC_PLAY_RECORD: OnRecord(); return true;
    default: return false;
  }
}

// Saved screen layouts come with the layout store.

// The live audio thread comes with the sound output.

IVideoDisplay* CMainDlg::LocalDisplay() { return m_pDisplay; }


}  // namespace vidarc
