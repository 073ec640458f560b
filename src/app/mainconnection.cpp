// The main window's connection: login and logout, and what the connection
// asks of the main window.
#include "app/mainconnection.h"

#include <QDialog>
#include <QMessageBox>
#include <algorithm>

#include "app/decoderlibs.h"
#include "app/liveview.h"
#include "app/maindownload.h"
#include "app/mainfirmware.h"
#include "app/mainlocal.h"
#include "app/mainlocalplay.h"
#include "app/mainptz.h"
#include "app/mainremoteplay.h"
#include "app/mainskin.h"
#include "app/mainsnapshots.h"
#include "app/mainsound.h"
#include "app/mainstatus.h"
#include "app/mainwindowfacts.h"
#include "app/messagerouter.h"
#include "media/decode/videothread.h"
#include "media/display/screenwnd.h"
#include "net/logindialog.h"
#include "net/screennet.h"

namespace vidarc {

CMainConnection::CMainConnection(const Parts& parts) : m_parts(parts) {}

CMainConnection::~CMainConnection() = default;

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
  m_pScreenNet->Streams().Decoders().SetDecoderSettings(MakeDecoderSettings());
  if (CLiveView* view = m_parts.window.LiveView()) {
    CScreenNet& net = *m_pScreenNet;
    view->SetConnection({&net.Live(), &net.Streams(), &net.Ptz(), &net.Session(), &net.Player().Progress()});
  }
  m_pScreenNet->StartConnect();
}

void CMainConnection::Disconnect() {
  if (m_pScreenNet) {
    // Nothing reaches the connection while it goes: the live view and the
    // display window see no session from here on.
    // An upload sends through the connection: it ends first.
    m_parts.firmware.StopUpload();
    // The microphone sends through the connection: it stops first.
    m_parts.sound.StopMike();
    std::unique_ptr<CScreenNet> net = std::move(m_pScreenNet);
    if (CLiveView* view = m_parts.window.LiveView()) view->SetConnection({});
    net->DestroyWindow();
    net.reset();
    m_parts.remotePlay.DestroyPlayClock();
    if (CScreenWnd* display = m_parts.window.Display()) display->update();
  }
  m_parts.skin.SetButtonLook(IDC_BTN_LIVE, ButtonLook::kDisabled);
  m_parts.skin.SetButtonLook(IDC_RSEARCH, ButtonLook::kNormal);
  m_parts.skin.SetButtonLook(IDC_RSETUP, ButtonLook::kNormal);
  m_parts.skin.SetButtonLook(IDC_RELAYCTRL, ButtonLook::kNormal);
  // Whether the recorder records is known only while connected.
  m_parts.skin.SetButtonLook(IDC_PLAY_RECORD, ButtonLook::kNormal);
}

DecoderSettings CMainConnection::MakeDecoderSettings() const {
  DecoderSettings s;
  s.mpeg4 = m_parts.libraries.Mpeg4Library();
  s.h264 = m_parts.libraries.H264Library();
  const CLocalSetupMembers& settings = m_parts.settings.Settings();
  std::copy(std::begin(settings.m_byDeinterlace), std::end(settings.m_byDeinterlace), s.deinterlace);
  return s;
}

// ---- What the connection asks ----

HWND CMainConnection::NetOwnerWindow() const { return m_parts.window.Window().GetSafeHwnd(); }

void CMainConnection::WriteLocalLog(unsigned recordSize, unsigned group, unsigned event, unsigned reserved,
                                    const char* text32, const char* text128) {
  m_parts.settings.WriteLocalLog(recordSize, group, event, reserved, text32, text128);
}

bool CMainConnection::HasLocalPlayer() const { return m_parts.localPlay.LocalPlayer() != nullptr; }

void CMainConnection::ClosePasswordPrompt() { m_parts.status.ClosePasswordPrompt(); }

HWND CMainConnection::PasswordPromptWindow() const { return m_parts.status.PasswordPromptWindow(); }

void CMainConnection::LeaveFullScreen() {
  if (CScreenWnd* display = m_parts.window.Display()) display->ExitFullScreen();
}

IVideoDisplay* CMainConnection::LiveDisplay() { return m_parts.window.Display(); }

uint16_t CMainConnection::ShownChannelMask() const {
  CScreenWnd* display = m_parts.window.Display();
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
  if (CLiveView* view = m_parts.window.LiveView()) view->SetDisplayMode(kDisplayRemotePlay);
  PostMessage(NetOwnerWindow(), WM_LIVE_VIEW, kLiveViewPlayStarting, channelNum);
}
void CMainConnection::PlaybackEnded() { PostMessage(NetOwnerWindow(), WM_LIVE_VIEW, kLiveViewPlayEnded, 0); }
void CMainConnection::PlaybackCommandDone() { PostMessage(NetOwnerWindow(), WM_LIVE_VIEW, kLiveViewRepaint, 0); }

bool CMainConnection::HasSoundDevice() const { return m_parts.sound.HasDevice(); }
std::unique_ptr<ILiveAudioSink> CMainConnection::MakeAudioThread(bool live) {
  return m_parts.sound.MakeAudioThread(live);
}

// ---- What the windows of the recorder need ----

INetSender* CMainConnection::Sender() { return m_pScreenNet.get(); }

const IRecorderSession& CMainConnection::Session() const {
  if (m_pScreenNet) return m_pScreenNet->Session();
  return NoSession();
}

void CMainConnection::SetReplySink(ReplyWindow which, IReplySink* sink) {
  if (m_pScreenNet) m_pScreenNet->Sinks().SetReplySink(which, sink);
}

ISearchConnection* CMainConnection::SearchConnection() {
  return m_pScreenNet ? m_parts.remotePlay.SearchConnection() : nullptr;
}

IDownloadHost* CMainConnection::DownloadHost() { return &m_parts.downloads; }

const CSessionFacts* CMainConnection::Facts() const { return m_pScreenNet ? &m_pScreenNet->Facts() : nullptr; }

const CRecorderRights* CMainConnection::Rights() const { return m_pScreenNet ? &m_pScreenNet->Rights() : nullptr; }

CRecorderClock* CMainConnection::Clock() { return m_pScreenNet ? &m_pScreenNet->Clock() : nullptr; }

int CMainConnection::DateFormat() const { return m_parts.settings.Settings().m_nDateFormat; }

void CMainConnection::PostStatus(int kind, int code) { m_parts.status.PostStatus(kind, code); }

bool CMainConnection::GrabChannelImage(CMotionAreaCtrl* target, int channel) {
  return m_parts.snapshots.GrabChannelImage(target, channel);
}

bool CMainConnection::RunStatusBox(QWidget* over, const StatusBoxContent& content) {
  return m_parts.status.RunStatusBox(over, content);
}

}  // namespace vidarc
