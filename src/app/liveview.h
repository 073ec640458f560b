#pragma once
// The live view of the main window: the channel and split buttons, Live,
// OSD, Arrange, SelAudio and Pause; which channels the recorder is asked to
// send; and the display window's side of live video that the connection
// asks for (WM_LIVE_VIEW). It holds its own state and is handed the display
// window, the window's state (it sets the display's mode and whether live
// video and remote playback run, as the connection's requests arrive; it
// follows the local player's), the parts of the connection it uses (none
// while disconnected) and its owner, which answers for the buttons and
// takes the commands for the local player.
//
// User-interface thread only.
#include <cstdint>

#include "platform/msgids.h"
#include "resources/controlids.h"

namespace vidarc {

class CScreenWnd;
class CMainState;
class CLiveReceiver;
class CPaneStreams;
class CPtzControl;
class CPlayProgress;
class IRecorderSession;

// What the live view uses of the connection: live video (the request, the
// pause, the channels asked for and the sound channel), whether the PTZ
// panel drives the dome's menu, the session's facts, and remote playback's
// progress (stepping starts a new segment when the panes change). All four
// are set together when a connection is made and cleared when it goes; the
// live view sends nothing unless it holds all four.
struct LiveViewLink {
  CLiveReceiver* live = nullptr;
  CPaneStreams* streams = nullptr;  // the channel requests and the sound
  const CPtzControl* ptz = nullptr;
  const IRecorderSession* session = nullptr;
  CPlayProgress* progress = nullptr;
};

// What the live view needs of the main window.
class ILiveViewOwner {
 public:
  virtual ~ILiveViewOwner() = default;
  virtual void SetButtonLook(int id, ButtonLook look) = 0;
  // A paused local player shows its current frame again on the panes now
  // shown (nothing without a player).
  virtual void RefreshLocalPanes() = 0;
  // The local player pauses, whatever it played (nothing without one).
  virtual void PauseLocalPlayer() = 0;
};

class CLiveView {
 public:
  CLiveView(ILiveViewOwner& owner, CScreenWnd& display, CMainState& state);

  // The connection's parts the commands go to; all null while disconnected.
  void SetConnection(const LiveViewLink& link) { m_link = link; }

  // ---- Commands ----
  void SetSplitMode(int code);
  void SelectChannel(int channel, bool fromDoubleClick);
  // Asks the recorder for the shown channels (live video, or the playing
  // back ones of remote playback).
  void SendViewMask();
  void OnLive();
  void OnOsd();
  void OnArrange();
  void OnSelAudio();
  // Pause: freezes and unfreezes live video; pauses local playback.
  void OnPause();
  // Lights the channel's button and the one-pane split button.
  void ShowSingleChannelButtons(int channel);
  // A double click went back from one pane to layout `code`.
  void ZoomRestored(int code);
  // Routes the channel, split and live buttons; false for other controls.
  bool OnControl(int id);
  // The connection's request for the display window.
  void OnLiveView(WPARAM what, LPARAM arg);

  // The channels shown when remote stepping or a paused local player last
  // refreshed their panes.
  int LastShownMask() const { return m_nLastShownMask; }
  void SetLastShownMask(int mask) { m_nLastShownMask = mask; }

 private:
  bool Connected() const { return m_link.live && m_link.streams && m_link.ptz && m_link.session && m_link.progress; }
  bool DomeMenuOpen() const;
  bool LocalPlayerPaused() const;
  void AfterShownChange(bool storeWhileStepping);
  void LightSplitButton(int code);
  void ClearChannelButtons();

  ILiveViewOwner& m_owner;
  CScreenWnd& m_display;
  CMainState& m_state;
  LiveViewLink m_link;
  int m_nLastShownMask = 0;
};

}  // namespace vidarc
