// The main window's connection: login and logout, and what the connection
// asks of the main window.
#include "app/mainconnection.h"

#include <QDialog>
#include <QMessageBox>
#include <algorithm>

#include "app/decodersettings.h"
#include "app/localsettings.h"
#include "app/mainstate.h"
#include "app/maindisplay.h"
#include "app/mainwindowfacts.h"
#include "app/statusanswers.h"
#include "media/decode/videothread.h"
#include "media/picture.h"
#include "net/logindialog.h"
#include "platform/msgids.h"
#include "ui/skindialog.h"
#include "net/screennet.h"

namespace vidarc {

CMainConnection::CMainConnection(const Parts& parts) : m_parts(parts) {}

CMainConnection::~CMainConnection() = default;

void CMainConnection::AddAnswers(CStatusAnswers& answers) {
  answers.Add(StatusAnswer::kDisconnect, [this] { Disconnect(); });
}

// ---- Connect and disconnect ----

void CMainConnection::OnConnect() {
  if (m_parts.settings.IsPlayerMode()) return;
  if (m_pScreenNet) {
    Disconnect();
    return;
  }
  CLocalSetupMembers& settings = m_parts.settings.Settings();
  LoginChoice login;
  if (!RunLoginDialog(&m_parts.window.Window(), settings.m_byOpacity[kOpacityLogin], m_parts.settings.SavePassword(),
                      settings.m_strLocation, login))
    return;
  if (m_pScreenNet) return;  // a connection came up meanwhile
  m_pScreenNet = std::make_unique<CScreenNet>(this);
  m_pScreenNet->Facts().SetLogin(login.address.c_str(), uint16_t(login.port), login.userId.c_str(),
                                 login.password.c_str(), login.description.c_str());
  m_pScreenNet->Streams().Decoders().SetDecoderSettings(LiveDecoderSettings(m_parts.libraries, settings));
  m_parts.state.SetConnected(true);
  m_pScreenNet->StartConnect();
}

void CMainConnection::Disconnect() {
  if (m_pScreenNet) {
    // What sends through the connection (an upload, the microphone) stops
    // on this change, before the connection goes; the playback clock that
    // shows its time goes with it.
    m_parts.state.SetConnected(false);
    // Nothing reaches the connection while it goes: the live view and the
    // display window see no session from here on.
    std::unique_ptr<CScreenNet> net = std::move(m_pScreenNet);
    net->DestroyWindow();
    net.reset();
    if (IMainDisplay* display = m_parts.window.DisplayView()) display->Repaint();
  }
  m_parts.controls.SetButtonLook(IDC_BTN_LIVE, ButtonLook::kDisabled);
  m_parts.controls.SetButtonLook(IDC_RSEARCH, ButtonLook::kNormal);
  m_parts.controls.SetButtonLook(IDC_RSETUP, ButtonLook::kNormal);
  m_parts.controls.SetButtonLook(IDC_RELAYCTRL, ButtonLook::kNormal);
  // Whether the recorder records is known only while connected.
  m_parts.controls.SetButtonLook(IDC_PLAY_RECORD, ButtonLook::kNormal);
}

const IRecorderSession& CMainConnection::Session() const {
  if (m_pScreenNet) return m_pScreenNet->Session();
  return NoSession();
}

// ---- What the connection asks ----

HWND CMainConnection::NetOwnerWindow() const { return m_parts.window.Window().GetSafeHwnd(); }

void CMainConnection::WriteLocalLog(unsigned recordSize, unsigned group, unsigned event, unsigned reserved,
                                    const char* text32, const char* text128) {
  m_parts.settings.WriteLocalLog(recordSize, group, event, reserved, text32, text128);
}

bool CMainConnection::HasLocalPlayer() const { return m_parts.state.LocalPlayOn(); }

void CMainConnection::ClosePasswordPrompt() { m_parts.prompt.ClosePasswordPrompt(); }

HWND CMainConnection::PasswordPromptWindow() const { return m_parts.prompt.PasswordPromptWindow(); }

void CMainConnection::LeaveFullScreen() {
  if (IMainDisplay* display = m_parts.window.DisplayView()) display->ExitFullScreen();
}

IVideoDisplay* CMainConnection::LiveDisplay() {
  IMainDisplay* display = m_parts.window.DisplayView();
  return display ? &display->Video() : nullptr;
}

uint16_t CMainConnection::ShownChannelMask() const {
  IMainDisplay* display = m_parts.window.DisplayView();
  return display ? display->GetShownMask() : 0;
}

// The connection calls these from its receive thread too: the display window
// changes on the user-interface thread.
void CMainConnection::LiveStarting(int channelNum) {
  PostMessage(NetOwnerWindow(), WM_LIVE_VIEW, kLiveViewStarting, channelNum);
}
void CMainConnection::LiveChannels(uint16_t mask) {
  PostMessage(NetOwnerWindow(), WM_LIVE_VIEW, kLiveViewChannels, mask);
}
void CMainConnection::LiveEnded() { PostMessage(NetOwnerWindow(), WM_LIVE_VIEW, kLiveViewEnded, 0); }
void CMainConnection::ApplySavedLayout() { PostMessage(NetOwnerWindow(), WM_LIVE_VIEW, kLiveViewSavedLayout, 0); }
void CMainConnection::HiddenChannelsChanged(bool resetAvailable) {
  PostMessage(NetOwnerWindow(), WM_LIVE_VIEW, kLiveViewHidden, resetAvailable ? 1 : 0);
}
void CMainConnection::AudioMaskChanged(uint16_t mask) {
  PostMessage(NetOwnerWindow(), WM_LIVE_VIEW, kLiveViewAudioMask, mask);
}

PtzChannelInput CMainConnection::PtzPage() const { return m_parts.ptz.Page(); }
HWND CMainConnection::MakePtzPad(PtzPad pad, int mode) { return m_parts.ptz.MakePad(pad, mode); }

void CMainConnection::PlaybackStarting(int channelNum) {
  // The decoding threads made next see the playback mode at once; the
  // layout and the buttons follow on this window's thread.
  m_parts.state.SetDisplayMode(kDisplayRemotePlay);
  PostMessage(NetOwnerWindow(), WM_LIVE_VIEW, kLiveViewPlayStarting, channelNum);
}
void CMainConnection::PlaybackEnded() { PostMessage(NetOwnerWindow(), WM_LIVE_VIEW, kLiveViewPlayEnded, 0); }
void CMainConnection::PlaybackCommandDone() { PostMessage(NetOwnerWindow(), WM_LIVE_VIEW, kLiveViewRepaint, 0); }

bool CMainConnection::HasSoundDevice() const { return m_parts.sound.HasDevice(); }
std::unique_ptr<ILiveAudioSink> CMainConnection::MakeAudioThread(bool live) {
  return m_parts.sound.MakeAudioThread(live);
}

}  // namespace vidarc
