#pragma once
// The facts several of the main window's parts follow, in one small
// observable state: whether a connection stands, the local player's state
// and speed, and what the display window shows. (Whether the recorder sends
// live video or plays back is the session's to answer: IRecorderSession.) Each fact is set by the one part that owns it
// and emits one typed change when it changes; a part follows a fact by
// connecting to its change (or reads it when it needs it now), never by
// asking the part that owns it nor by reading another part's members.
//
//   connected      the connection's part, when it makes the connection and
//                  when it begins to let it go (nothing may send through it
//                  from then on: what sends stops on this change)
//   local player   local playback: its state (LocalPlayCode) and speed as
//                  the player tells them while one runs, kNoLocalPlayer
//                  otherwise
//   display mode   the live view and local playback
//
// Threads: every fact but the display's mode is set on the user-interface
// thread, where every change is emitted; any thread may read them (the
// connection's threads ask whether a local player runs). The display's mode
// may be set from any thread too (the connection sets it before the
// decoding threads of a playback start): it is stored at once where the
// display window and its decoding threads read it, and its change is
// emitted on the user-interface thread.
#include <QObject>
#include <atomic>

namespace vidarc {

class CScreenCore;

// The local player's state while none runs.
constexpr int kNoLocalPlayer = -1;

class CMainState : public QObject {
  Q_OBJECT

 public:
  explicit CMainState(QObject* parent = nullptr);

  // The display window the mode is kept in, once the window has made it.
  void SetDisplay(CScreenCore* display);

  bool Connected() const { return m_bConnected.load(); }
  void SetConnected(bool on);
  int LocalPlay() const { return m_nLocalPlay.load(); }
  bool LocalPlayOn() const { return LocalPlay() != kNoLocalPlayer; }
  void SetLocalPlay(int state);
  int LocalSpeed() const { return m_nLocalSpeed.load(); }
  void SetLocalSpeed(int speed);
  // kDisplayIdle, kDisplayLive, kDisplayRemotePlay or kDisplayLocalPlay
  // (any thread).
  int DisplayMode() const;
  void SetDisplayMode(int mode);

 signals:
  void ConnectedChanged(bool on);
  void LocalPlayChanged(int state);
  void LocalSpeedChanged(int speed);
  void DisplayModeChanged(int mode);

 private:
  std::atomic<bool> m_bConnected{false};
  std::atomic<int> m_nLocalPlay{kNoLocalPlayer};
  std::atomic<int> m_nLocalSpeed{0};
  // Where the mode is kept until the display window is made, then the
  // display window's own.
  std::atomic<int> m_nModeBeforeDisplay{0};
  std::atomic<std::atomic<int>*> m_pMode{&m_nModeBeforeDisplay};
};

}  // namespace vidarc
