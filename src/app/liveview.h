#pragma once
// The live view of the main window: the channel and split buttons, Live,
// OSD, Arrange, SelAudio and Pause; which channels the recorder is asked to
// send; and the display window's side of live video that the connection
// asks for (WM_LIVE_VIEW). It holds its own state and is handed the display
// window as the parts use it, the window's state (it sets the display's
// mode and whether live video and remote playback run, as the connection's
// requests arrive; it follows the local player's), the controls (the
// buttons' looks), local playback (a paused player's panes, and its pause)
// and a reach to each of the connection's parts it uses (null while
// disconnected). The display window's mouse and popup and local playback
// give it their split and channel commands by its role (ISplitCommands,
// mainroles.h).
//
// User-interface thread only.
#include <cstdint>

#include "app/mainroles.h"
#include "app/netreach.h"
#include "platform/msgids.h"
#include "resources/controlids.h"

namespace vidarc {

class IMainDisplay;
class CMainState;
class CLiveReceiver;
class CPaneStreams;
class CPtzControl;
class CPlayProgress;
class CSessionView;

class CLiveView final : public ISplitCommands {
 public:
  // What the live view uses; the window outlives them all.
  struct Parts {
    IMainDisplay& display;
    CMainState& state;           // the display's mode, live video and remote playback; the local player's state
    IMainControls& controls;     // the buttons' looks
    ILocalPlayPanes& localPlay;  // a paused player's panes, and its pause
    // What the live view uses of the connection; each null while
    // disconnected, when the live view sends nothing.
    struct NetParts {
      // The request, the pause and whether live video is paused.
      NetReach<CLiveReceiver> live;
      NetReach<CPaneStreams> streams;         // the channels asked for and the sound channel
      NetReach<const CPtzControl> ptz;        // whether the PTZ panel drives the dome's menu
      NetReach<const CSessionView> session;  // live video, remote playback and its mode
      // Remote stepping starts a new segment when the panes change.
      NetReach<CPlayProgress> progress;
    } net;
  };
  explicit CLiveView(const Parts& parts);

  // ---- Commands ----
  void SetSplitMode(int code) override;
  void SelectChannel(int channel, bool fromDoubleClick) override;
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
  void ShowSingleChannelButtons(int channel) override;
  // A double click went back from one pane to layout `code`.
  void ZoomRestored(int code) override;
  // Routes the channel, split and live buttons; false for other controls.
  bool OnControl(int id);
  // The connection's request for the display window.
  void OnLiveView(WPARAM what, LPARAM arg);

  // The channels shown when remote stepping or a paused local player last
  // refreshed their panes.
  int LastShownMask() const { return m_nLastShownMask; }
  void SetLastShownMask(int mask) { m_nLastShownMask = mask; }

 private:
  bool Connected() const { return m_net.live && m_net.streams && m_net.ptz && m_net.session && m_net.progress; }
  bool DomeMenuOpen() const;
  bool LocalPlayerPaused() const;
  void AfterShownChange(bool storeWhileStepping);
  void LightSplitButton(int code);
  void ClearChannelButtons();

  IMainDisplay& m_display;
  CMainState& m_state;
  IMainControls& m_controls;
  ILocalPlayPanes& m_localPlay;
  Parts::NetParts m_net;
  int m_nLastShownMask = 0;
};

}  // namespace vidarc
