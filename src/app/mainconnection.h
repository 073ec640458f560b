#pragma once
// The main window's connection to the recorder: it makes the connection at
// login (OnConnect), destroys it at logout (Disconnect), hands it what the
// decoding threads take from the settings, keeps the window's state of the
// connection (connected, live video and remote playback end with it), and
// answers what the connection asks of its owner (INetOwner). Where another
// part owns an answer (the PTZ panel, the sound output, the password
// prompt, the local event log) the question goes on to it through its role
// (mainroles.h). (The connection's posted requests for a button's look and
// for the plain box are the status part's rows.) The other parts use it as
// the connection's owner; they reach the connection's capabilities each
// through its reach (netreach.h), which the parts' builder makes from the
// connection it holds. It is handed the window's facts (the window, the
// display window), the window's state, the decoder libraries and the roles
// its answers go on to.
//
// Threads: OnConnect, Disconnect and the methods INetOwner gives to the
// user-interface thread (PasswordPromptWindow, LeaveFullScreen, PtzPage,
// MakePtzPad) run on the main window's thread, which is the only thread
// that changes or reads the connection from here. The connection's threads
// call the methods INetOwner marks "any thread" and the live and playback
// ones (NetOwnerWindow, WriteLocalLog, HasLocalPlayer, ClosePasswordPrompt,
// LiveDisplay, ShownChannelMask, LiveStarting, LiveChannels, LiveEnded,
// ApplySavedLayout, HiddenChannelsChanged, AudioMaskChanged,
// PlaybackStarting, PlaybackEnded, PlaybackCommandDone): they read nothing
// here but the main window, its display window and the window's state, all
// made before any connection and gone after it, and they change the windows
// only through posted messages (PlaybackStarting also sets the display's
// mode at once).
#include <cstdint>
#include <memory>

#include "app/mainroles.h"
#include "net/livereceiver.h"
#include "net/netowner.h"
#include "platform/messages.h"

namespace vidarc {

class IMainWindowFacts;
class CDecoderLibraries;
class CMainState;
class CScreenNet;
struct CMainParts;

class CStatusAnswers;

class CMainConnection : public INetOwner, public IConnectionOwner {
 public:
  // What the connection's owner uses; the window outlives them all.
  struct Parts {
    // The login's parent, the window messages are posted to, and the
    // display window.
    IMainWindowFacts& window;
    // Connected, live video and remote playback; whether a local player
    // runs; the display's mode a playback sets.
    CMainState& state;
    const CDecoderLibraries& libraries;  // handed to the decoding threads
    // The player mode, the login's choices, the deinterlacing and the
    // local event log.
    ILocalSettings& settings;
    IMainControls& controls;  // the buttons' looks after a logout
    IPasswordPrompt& prompt;  // the password prompt the connection closes
    ISoundOutputs& sound;     // the sound device and the audio threads
    IPtzPads& ptz;           // the PTZ page and pads
  };
  explicit CMainConnection(const Parts& parts);
  ~CMainConnection() override;

  // The connect button: logs in (the login dialog first), or out while a
  // connection stands. Nothing in player mode.
  void OnConnect();
  // Destroys the connection (its streams and threads stop, BYE goes out,
  // the logout record is written) after what sends through it has stopped
  // on the state's change; the buttons of a connection go back to their
  // looks without one.
  void Disconnect() override;
  bool IsConnected() const override { return m_pScreenNet != nullptr; }
  // NoSession() while disconnected.
  const IRecorderSession& Session() const override;
  // The status box's logout.
  void AddAnswers(CStatusAnswers& answers);

  // ---- INetOwner ----
  HWND NetOwnerWindow() const override;
  void WriteLocalLog(unsigned recordSize, unsigned group, unsigned event, unsigned reserved, const char* text32,
                     const char* text128) override;
  bool HasLocalPlayer() const override;
  void ClosePasswordPrompt() override;
  HWND PasswordPromptWindow() const override;
  void LeaveFullScreen() override;
  IVideoDisplay* LiveDisplay() override;
  uint16_t ShownChannelMask() const override;
  void LiveStarting(int channelNum) override;
  void LiveChannels(uint16_t mask) override;
  void LiveEnded() override;
  // The saved screen layout goes on the display window (posted as
  // WM_LIVE_VIEW, kLiveViewSavedLayout), after the live start that the
  // connection posted before.
  void ApplySavedLayout() override;
  void HiddenChannelsChanged(bool resetAvailable) override;
  void AudioMaskChanged(uint16_t mask) override;
  PtzChannelInput PtzPage() const override;
  HWND MakePtzPad(PtzPad pad, int mode) override;
  void PlaybackStarting(int channelNum) override;
  void PlaybackEnded() override;
  void PlaybackCommandDone() override;
  bool HasSoundDevice() const override;
  std::unique_ptr<ILiveAudioSink> MakeAudioThread(bool live) override;

 private:
  // The parts' builder makes the reaches to the connection's capabilities
  // from it; nothing else is handed the connection.
  friend struct CMainParts;
  CScreenNet* Net() const { return m_pScreenNet.get(); }

  Parts m_parts;
  std::unique_ptr<CScreenNet> m_pScreenNet;  // null while disconnected
};

}  // namespace vidarc
