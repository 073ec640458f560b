// Toolbar commands of the main window, the rights checks in front of them,
// and what the connection needs of the main window.
#include <QAbstractButton>
#include <QMessageBox>
#include <chrono>
#include <cstring>
#include <optional>

#include "app/maindlg.h"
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

// ---- Connect and disconnect ----

void CMainDlg::OnConnect() {
  if (m_bPlayerMode) return;
  if (m_pScreenNet) {
    Disconnect();
    return;
  }
  LoginChoice login;
  if (!RunLoginDialog(this, m_byOpacity[kOpacityLogin], m_bSavePassword != 0, m_strLocation, login)) return;
  if (m_pScreenNet) return;  // a connection came up meanwhile
  m_pScreenNet = std::make_unique<CScreenNet>(this);
  m_pScreenNet->Facts().SetLogin(login.address.c_str(), uint16_t(login.port), login.userId.c_str(), login.password.c_str(),
                         login.description.c_str());
  m_pScreenNet->Live().SetDecoderSettings(MakeDecoderSettings());
  if (m_liveView) m_liveView->SetConnection(m_pScreenNet.get());
  m_pScreenNet->StartConnect();
}

void CMainDlg::Disconnect() {
  if (m_pScreenNet) {
    // Nothing reaches the connection while it goes: the live view and the
    // display window see no session from here on.
    // An upload sends through the connection: it ends first.
    m_firmware->StopUpload();
    // The microphone sends through the connection: it stops first.
    m_sound->StopMike();
    std::unique_ptr<CScreenNet> net = std::move(m_pScreenNet);
    if (m_liveView) m_liveView->SetConnection(nullptr);
    net->DestroyWindow();
    net.reset();
    DestroyPlayClock();
    if (m_pDisplay) m_pDisplay->update();
  }
  SetButtonLook(IDC_BTN_LIVE, ButtonLook::kDisabled);
  SetButtonLook(IDC_RSEARCH, ButtonLook::kNormal);
  SetButtonLook(IDC_RSETUP, ButtonLook::kNormal);
  SetButtonLook(IDC_RELAYCTRL, ButtonLook::kNormal);
}

// ---- Windows of the recorder ----

bool CMainDlg::Admitted(GuardedCommand cmd) {
  std::optional<CommandFacts> facts;
  if (m_pScreenNet) facts = m_pScreenNet->CommandState();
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
  const HelloInfo h = m_pScreenNet->Facts().Hello();
  // The window sends through the connection and takes its replies from the
  // reply queue it registers there; it keeps no socket of its own.
  auto dlg = std::make_unique<CRemoteSearchDlg>(this, m_byOpacity[kOpacityRemoteSearch]);
  bool after10 = h.product_major_ver > 1 || (h.product_major_ver == 1 && h.product_minor_ver > 0);
  if (after10 && fromPlayBar) {
    dlg->m_byBackup = 1;
    dlg->m_nFromTime = from;
    dlg->m_nToTime = to;
  }
  dlg->DoModal();
}

void CMainDlg::OnSysOff() {
  if (m_pScreenNet) PostStatus(kStatusSystemOff, 0);  // the box asks for the password, then reboots
}

void CMainDlg::OnRelay() {
  if (!Admitted(GuardedCommand::kRelay)) return;
  m_pScreenNet->Config().ToggleRelay();
}

void CMainDlg::SetRelayButtonState(uint8_t state) { SetButtonLook(IDC_RELAYCTRL, RelayButtonLook(state)); }

// ---- Local windows and tools ----

void CMainDlg::OnLocalSearch() {
  if (m_pScreenNet && m_pScreenNet->IsDbRequestPending()) return;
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
    case IDC_BTN_CONNECT: OnConnect(); return true;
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

// ---- The connection's side ----

HWND CMainDlg::PasswordPromptWindow() const {
  auto* prompt = qobject_cast<CSkinDialog*>(m_pPasswordDlg);
  return prompt ? prompt->GetSafeHwnd() : kNoWindow;
}

void CMainDlg::LeaveFullScreen() {
  if (m_pDisplay) m_pDisplay->ExitFullScreen();
}

IVideoDisplay* CMainDlg::LiveDisplay() { return m_pDisplay; }

uint16_t CMainDlg::ShownChannelMask() const { return m_pDisplay ? m_pDisplay->GetShownMask() : 0; }

// The connection calls these from its receive thread too: the display window
// changes on the user-interface thread.
void CMainDlg::LiveStarting(int channelNum) {
  PostMessage(GetSafeHwnd(), WM_LIVE_VIEW, kLiveViewStarting, channelNum);
}
void CMainDlg::LiveChannels(uint16_t mask) { PostMessage(GetSafeHwnd(), WM_LIVE_VIEW, kLiveViewChannels, mask); }
void CMainDlg::LiveEnded() { PostMessage(GetSafeHwnd(), WM_LIVE_VIEW, kLiveViewEnded, 0); }
void CMainDlg::HiddenChannelsChanged(bool resetAvailable) {
  PostMessage(GetSafeHwnd(), WM_LIVE_VIEW, kLiveViewHidden, resetAvailable ? 1 : 0);
}
void CMainDlg::PlaybackCommandDone() { PostMessage(GetSafeHwnd(), WM_LIVE_VIEW, kLiveViewRepaint, 0); }
void CMainDlg::AudioMaskChanged(uint16_t mask) { PostMessage(GetSafeHwnd(), WM_LIVE_VIEW, kLiveViewAudioMask, mask); }

// Saved screen layouts come with the layout store.

// The live audio thread comes with the sound output.

INetSender* CMainDlg::Sender() { return m_pScreenNet.get(); }
ISearchConnection* CMainDlg::SearchConnection() { return m_pScreenNet ? m_pSearchRelay.get() : nullptr; }

void CMainDlg::SetReplySink(ReplyWindow which, IReplySink* sink) {
  if (m_pScreenNet) m_pScreenNet->SetReplySink(which, sink);
}

IVideoDisplay* CMainDlg::LocalDisplay() { return m_pDisplay; }


void CMainDlg::OnPostedButtonLook(int id, LPARAM look) {
  // A look posted by a connection that has gone since does not bring the
  // Live and Pause buttons back to life.
  if (!m_pScreenNet && (id == IDC_BTN_LIVE || id == IDC_PLAY_PAUSE)) look = LPARAM(ButtonLook::kDisabled);
  SetButtonLook(id, ButtonLookFrom(look));
}

void CMainDlg::OnPlainMessageBox(WPARAM which) {
  // A plain box asked for by the connection or a decoding thread.
  if (const char* text = NetPlainBoxText(which) ? NetPlainBoxText(which) : VideoPlainBoxText(which))
    QMessageBox::information(this, QString(), QString::fromLatin1(text));
}

}  // namespace vidarc
