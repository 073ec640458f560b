#pragma once
// The main window's sound: the live and local audio threads it makes for
// the connection and the local player, the program's volume and mute
// (slider 421 and Sound), the recorder's audio switch (Audio), and the
// microphone uplink that runs while the recorder accepts two-way audio
// (Mike, WM_A_LISTEN_ACK and WM_A_LISTEN_STOP); the microphone stops when
// the connection begins to go. The connection, the display window and local
// playback use it as the sound output (mainroles.h). The main window owns
// it and hands it the window's facts (where the microphone's failure is
// posted, the parent of its box), the window's state, the local settings
// (the audio buffers), the controls (Sound, Mike and the volume slider),
// the status reporter with the rights gate and, of the connection, the
// session (whether live video or remote playback runs), whether the
// recorder's audio is on, the live audio (the Audio switch), two-way audio
// and the sender the microphone sends through.
//
// Threads: MicrophoneFailed is called from the microphone's thread and only
// posts; everything else runs on the user-interface thread.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "app/mainroles.h"
#include "app/netreach.h"
#include "net/netowner.h"
#include "media/audio/mikethread.h"
#include "media/audio/volumemixer.h"
#include "platform/msgids.h"
#include "platform/sound.h"

namespace vidarc {

// The box of Audio and Mike pressed without a sound device.
constexpr uint32_t kTextNoSoundDevice = 6403;

class IMainWindowFacts;
class CMainState;
class CSessionView;
class CLiveAudio;
class CTwoWayAudio;
class CMessageRouter;
class CControlTable;

class CMainSound : public IMikeHost, public ISoundOutputs {
 public:
  // What sound uses of the connection; each null (false) while
  // disconnected.
  struct NetParts {
    NetReach<const CSessionView> session;  // whether live video or remote playback runs
    std::function<bool()> audioOn;         // whether the recorder's audio is on
    NetReach<CLiveAudio> liveAudio;        // the Audio switch
    NetReach<CTwoWayAudio> twoWayAudio;    // Mike's requests and the recorder's answers
    NetReach<IMikeSender> sender;          // what the microphone sends through
  };
  CMainSound(IMainWindowFacts& window, CMainState& state, ILocalSettings& settings, IMainControls& controls,
             IStatusReporter& status, NetParts net);

  void AddRoutes(CMessageRouter& router);
  // The Mike, Sound and Audio buttons.
  void AddControls(CControlTable& table);

  // Whether the machine has a sound output; tests on a machine without a
  // sound card stand a null device in (the mixer follows the device).
  bool HasDevice() const override { return m_bDevice; }
  void NoteDevice(bool on) { m_bDevice = on; }
  void SetSoundDevice(bool on);
  // Where live and local sound plays and the microphone records; tests
  // stand devices of their own in (before logging in or opening a
  // recording). Null: the system's defaults.
  using OutputFactory = std::function<std::unique_ptr<ISoundOutput>()>;
  using CaptureFactory = std::function<std::unique_ptr<ISoundCapture>()>;
  void SetSoundFactories(OutputFactory output, CaptureFactory capture);
  // The connection's audio thread for live video or remote playback; null
  // without a sound device.
  std::unique_ptr<ILiveAudioSink> MakeAudioThread(bool live) override;
  // What the local player makes its sound thread with (the third buffer
  // setting); empty without a sound device.
  std::function<std::unique_ptr<ILiveAudioSink>()> LocalAudioMaker() const override;

  // Volume 40000, not muted (at start).
  void InitVolume();
  CVolumeMixer& Mixer();
  // Sound mutes and unmutes the program; Audio switches the recorder's audio.
  void OnSound();
  void OnAudio();
  // The volume slider (421) moved or released at `pos`.
  void OnVolumeSlider(LPARAM pos);

  // Mike: asks the recorder for two-way audio, or ends it.
  void OnMike();
  // The recorder accepted two-way audio (the microphone starts), or it
  // ended (wParam 1: the microphone failed).
  void OnListenAck();
  void OnListenStop(WPARAM why);
  CAudioMikeThread* Mike() const { return m_pMike.get(); }
  // Ends the microphone uplink (before the connection goes).
  void StopMike();
  // IMikeHost (any thread).
  void MicrophoneFailed() override;

 private:
  // Audio or Mike pressed without a sound device: the button stays unlit
  // and a box says why nothing happens.
  void SoundDeviceMissing(int button);

  IMainWindowFacts& m_window;
  ILocalSettings& m_settings;
  IMainControls& m_controls;
  IStatusReporter& m_status;
  NetParts m_net;
  bool m_bDevice = false;
  int m_nSoundMute = 0;
  int m_nVolumePos = 0;
  std::unique_ptr<CVolumeMixer> m_pMixer;
  std::unique_ptr<CAudioMikeThread> m_pMike;
  OutputFactory m_makeSoundOutput;
  CaptureFactory m_makeSoundCapture;
  // When the last two-way audio start request went out: a second press
  // within 2 s sends none. The window's own, so that another main window
  // (a test's next one) starts with none.
  std::optional<std::chrono::steady_clock::time_point> m_lastListenRequest;
};

}  // namespace vidarc
