// The main window's sound: the live audio thread it makes for the
// connection, the program's volume and mute (slider 421 and Sound), the
// recorder's audio switch (Audio) and the microphone uplink that runs while
// the recorder accepts two-way audio.
#include "app/maindlg.h"
#include "media/audio/audiothread.h"
#include "media/audio/mikethread.h"
#include "media/audio/volumemixer.h"
#include "net/screennet.h"
#include "platform/sound.h"
#include "ui/respack.h"

namespace vidarc {

namespace {
// WM_A_LISTEN_STOP's wParam when the microphone failed (the recorder's
// refusals post 0).
constexpr WPARAM kListenStopMicrophone = 1;
constexpr int kStartVolume = 40000;
constexpr uint32_t kTextMicrophoneFailed = 6401;
constexpr uint32_t kTextListenStopped = 6402;
}  // namespace

void CMainDlg::SetSoundFactories(SoundOutputFactory output, SoundCaptureFactory capture) {
  m_makeSoundOutput = std::move(output);
  m_makeSoundCapture = std::move(capture);
}

std::unique_ptr<ILiveAudioSink> CMainDlg::MakeAudioThread(bool live) {
  if (!m_bSoundDevice) return nullptr;
  auto output = m_makeSoundOutput ? m_makeSoundOutput() : MakeSoundOutput();
  return std::make_unique<CAudioThread>(m_byAudioBuf[live ? 0 : 1], live ? 0 : 1, std::move(output));
}

std::function<std::unique_ptr<ILiveAudioSink>()> CMainDlg::LocalAudioMaker() const {
  if (!m_bSoundDevice) return {};
  const int buffer = m_byAudioBuf[2];
  const SoundOutputFactory make = m_makeSoundOutput;
  return [buffer, make]() -> std::unique_ptr<ILiveAudioSink> {
    return std::make_unique<CAudioThread>(buffer, 0, make ? make() : MakeSoundOutput());
  };
}

void CMainDlg::SetSoundDevice(bool on) {
  m_bSoundDevice = on ? 1 : 0;
  m_pMixer.reset();  // the mixer follows the device
  InitVolume();
}

CVolumeMixer& CMainDlg::Mixer() {
  if (!m_pMixer) m_pMixer = std::make_unique<CVolumeMixer>(m_bSoundDevice != 0);
  return *m_pMixer;
}

void CMainDlg::InitVolume() {
  m_nVolumePos = kStartVolume;
  m_nSoundMute = 0;
  Mixer().SetMute(false);
  Mixer().SetVolume(kStartVolume);
}

void CMainDlg::OnSound() {
  CSkinSlider* slider = Slider(IDC_VOL_SLIDER);
  const bool mute = m_nSoundMute == 0;
  if (slider) {
    slider->setEnabled(!mute);
    slider->update();
  }
  if (CSkinButton* b = Button(IDC_SOUND)) b->SetState(mute ? CSkinButton::kOn : CSkinButton::kNormal);
  Mixer().SetMute(mute);
  m_nSoundMute = mute ? 1 : 0;
}

void CMainDlg::OnAudio() {
  CScreenNet* net = m_pScreenNet.get();
  if (!net || !(net->IsLiveOn() || net->IsRemotePlayOn())) return;
  if (net->IsAudioOn())
    net->SendAudioOff();
  else
    net->SendAudioOn();
}

void CMainDlg::OnVolumeSlider(LPARAM pos) {
  m_nVolumePos = int(pos);
  Mixer().SetVolume(uint32_t(std::max<LPARAM>(0, pos)));
}

void CMainDlg::MicrophoneFailed() {
  // Any thread: the uplink ends on the user-interface thread.
  PostMessage(GetSafeHwnd(), WM_A_LISTEN_STOP, kListenStopMicrophone);
}

void CMainDlg::StopMike() {
  if (!m_pMike) return;
  m_pMike->DestroyWindow();
  m_pMike.reset();
}

void CMainDlg::OnListenAck() {
  CScreenNet* net = m_pScreenNet.get();
  // A second answer while the microphone runs changes nothing: the running
  // uplink is neither restarted nor doubled.
  if (!net || m_pMike) return;
  net->OnListenStarted();
  m_pMike = std::make_unique<CAudioMikeThread>(this, net, m_makeSoundCapture ? m_makeSoundCapture() : nullptr);
}

void CMainDlg::OnListenStop(WPARAM why) {
  StopMike();
  CScreenNet* net = m_pScreenNet.get();
  if (!net) {
    SetButtonLook(IDC_BTN_MIKE, ButtonLook::kNormal);
    return;
  }
  if (why != kListenStopMicrophone) {
    net->OnListenStopped();
    return;
  }
  // The recorder accepted, but nothing can be sent: two-way audio ends.
  net->StopListen();
  StatusBoxContent box;
  box.lines = {ResText(kTextMicrophoneFailed), ResText(kTextListenStopped)};
  RunStatusBox(this, box);
}

}  // namespace vidarc
