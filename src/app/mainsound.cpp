// The main window's sound: the live audio thread it makes for the
// connection, the program's volume and mute (slider 421 and Sound), the
// recorder's audio switch (Audio) and the microphone uplink that runs while
// the recorder accepts two-way audio.
#include "app/mainsound.h"

#include <algorithm>
#include <chrono>

#include "app/controltable.h"
#include "app/localsettings.h"
#include "app/mainstate.h"
#include "app/mainwindowfacts.h"
#include "app/messagerouter.h"
#include "media/audio/audiothread.h"
#include "net/liveaudio.h"
#include "net/rights.h"
#include "net/sessionview.h"
#include "net/twowayaudio.h"
#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "ui/skindialog.h"
#include "ui/skinslider.h"
#include "ui/statusbox.h"

namespace vidarc {

namespace {
// WM_A_LISTEN_STOP's wParam when the microphone failed (the recorder's
// refusals post 0).
constexpr WPARAM kListenStopMicrophone = 1;
constexpr int kStartVolume = 40000;
constexpr uint32_t kTextMicrophoneFailed = 6401;
constexpr uint32_t kTextListenStopped = 6402;

}  // namespace

CMainSound::CMainSound(IMainWindowFacts& window, CMainState& state, ILocalSettings& settings, IMainControls& controls,
                       IStatusReporter& status, NetParts net)
    : m_window(window), m_settings(settings), m_controls(controls), m_status(status), m_net(std::move(net)) {
  // The microphone sends through the connection: it stops before the
  // connection goes.
  QObject::connect(&state, &CMainState::ConnectedChanged, [this](bool on) {
    if (!on) StopMike();
  });
}

void CMainSound::AddControls(CControlTable& table) {
  table.Add(IDC_BTN_MIKE, [this] { OnMike(); }, CControlTable::After::kShownPanes);
  table.Add(IDC_SOUND, [this] { OnSound(); }, CControlTable::After::kShownPanes);
  table.Add(IDC_BTN_AUDIO, [this] { OnAudio(); }, CControlTable::After::kShownPanes);
}

void CMainSound::AddRoutes(CMessageRouter& router) {
  // The volume slider's; the position slider posts the same numbers.
  for (UINT msg : {WM_SLIDER_MOVE, WM_SLIDER_RELEASE})
    router.Add(msg, IDC_VOL_SLIDER, [this](WPARAM, LPARAM l) { OnVolumeSlider(l); });
  router.Add(WM_A_LISTEN_ACK, [this](WPARAM, LPARAM) { OnListenAck(); });
  router.Add(WM_A_LISTEN_STOP, [this](WPARAM w, LPARAM) { OnListenStop(w); });
}

void CMainSound::SetSoundFactories(OutputFactory output, CaptureFactory capture) {
  m_makeSoundOutput = std::move(output);
  m_makeSoundCapture = std::move(capture);
}

std::unique_ptr<ILiveAudioSink> CMainSound::MakeAudioThread(bool live) {
  if (!m_bDevice) return nullptr;
  auto output = m_makeSoundOutput ? m_makeSoundOutput() : MakeSoundOutput();
  return std::make_unique<CAudioThread>(m_settings.Settings().m_byAudioBuf[live ? 0 : 1], live ? 0 : 1,
                                        std::move(output));
}

std::function<std::unique_ptr<ILiveAudioSink>()> CMainSound::LocalAudioMaker() const {
  if (!m_bDevice) return {};
  const int buffer = m_settings.Settings().m_byAudioBuf[2];
  const OutputFactory make = m_makeSoundOutput;
  return [buffer, make]() -> std::unique_ptr<ILiveAudioSink> {
    return std::make_unique<CAudioThread>(buffer, 0, make ? make() : MakeSoundOutput());
  };
}

void CMainSound::SetSoundDevice(bool on) {
  m_bDevice = on;
  m_pMixer.reset();  // the mixer follows the device
  InitVolume();
}

CVolumeMixer& CMainSound::Mixer() {
  if (!m_pMixer) m_pMixer = std::make_unique<CVolumeMixer>(m_bDevice);
  return *m_pMixer;
}

void CMainSound::InitVolume() {
  m_nVolumePos = kStartVolume;
  m_nSoundMute = 0;
  Mixer().SetMute(false);
  Mixer().SetVolume(kStartVolume);
}

void CMainSound::OnSound() {
  CSkinSlider* slider = m_controls.Slider(IDC_VOL_SLIDER);
  const bool mute = m_nSoundMute == 0;
  if (slider) {
    slider->setEnabled(!mute);
    slider->update();
  }
  if (CSkinButton* b = m_controls.Button(IDC_SOUND)) b->SetState(mute ? CSkinButton::kOn : CSkinButton::kNormal);
  Mixer().SetMute(mute);
  m_nSoundMute = mute ? 1 : 0;
}

void CMainSound::OnAudio() {
  const CSessionView* session = m_net.session.get();
  CLiveAudio* audio = m_net.liveAudio.get();
  if (!session || !audio || !(session->IsLiveOn() || session->IsRemotePlayOn())) return;
  if (!m_bDevice) {
    SoundDeviceMissing(IDC_BTN_AUDIO);
    return;
  }
  if (m_net.audioOn())
    audio->SendAudioOff();
  else
    audio->SendAudioOn();
}

void CMainSound::OnVolumeSlider(LPARAM pos) {
  m_nVolumePos = int(pos);
  Mixer().SetVolume(uint32_t(std::max<LPARAM>(0, pos)));
}

void CMainSound::OnMike() {
  if (!m_status.Admitted(GuardedCommand::kMike)) return;
  CTwoWayAudio* twoWay = m_net.twoWayAudio.get();
  if (!m_bDevice && !twoWay->IsListenOn()) {
    SoundDeviceMissing(IDC_BTN_MIKE);
    return;
  }
  if (twoWay->IsListenOn()) {
    StopMike();  // nothing is sent after the stop request
    twoWay->StopListen();
    return;
  }
  auto now = std::chrono::steady_clock::now();
  if (m_lastListenRequest && now - *m_lastListenRequest < std::chrono::milliseconds(2000)) return;
  m_lastListenRequest = now;
  // The recorder's answer starts the microphone.
  twoWay->StartListen();
}

void CMainSound::SoundDeviceMissing(int button) {
  m_controls.SetButtonLook(button, ButtonLook::kNormal);
  StatusBoxContent box;
  box.lines = {ResText(kTextNoSoundDevice)};
  m_status.RunStatusBox(&m_window.Window(), box);
}

void CMainSound::MicrophoneFailed() {
  // Any thread: the uplink ends on the user-interface thread.
  PostMessage(m_window.Window().GetSafeHwnd(), WM_A_LISTEN_STOP, kListenStopMicrophone);
}

void CMainSound::StopMike() {
  if (!m_pMike) return;
  m_pMike->DestroyWindow();
  m_pMike.reset();
}

void CMainSound::OnListenAck() {
  CTwoWayAudio* twoWay = m_net.twoWayAudio.get();
  IMikeSender* sender = m_net.sender.get();
  // A second answer while the microphone runs changes nothing: the running
  // uplink is neither restarted nor doubled.
  if (!twoWay || !sender || m_pMike) return;
  twoWay->OnListenStarted();
  m_pMike = std::make_unique<CAudioMikeThread>(this, sender, m_makeSoundCapture ? m_makeSoundCapture() : nullptr);
}

void CMainSound::OnListenStop(WPARAM why) {
  StopMike();
  CTwoWayAudio* twoWay = m_net.twoWayAudio.get();
  if (!twoWay) {
    m_controls.SetButtonLook(IDC_BTN_MIKE, ButtonLook::kNormal);
    return;
  }
  if (why != kListenStopMicrophone) {
    twoWay->OnListenStopped();
    return;
  }
  // The recorder accepted, but nothing can be sent: two-way audio ends.
  twoWay->StopListen();
  StatusBoxContent box;
  box.lines = {ResText(kTextMicrophoneFailed), ResText(kTextListenStopped)};
  m_status.RunStatusBox(&m_window.Window(), box);
}

}  // namespace vidarc
