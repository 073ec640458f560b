#pragma once
// The main window's remote playback: the playback buttons and Stop by the
// display's mode, the sub-toolbar (remote and local), the playback clock
// under the position slider, the remote search window and what the
// sub-toolbar's range and event jumps ask of it, and the display's event
// list that an event playback steps through. It hands the search windows
// the connection through a relay that sets that list when an event list's
// Play starts a playback. The main window owns it, routes the playback
// buttons and the playback messages to it, and passes what the sub-toolbar
// and the local search window ask about remote playback on to it. It is
// handed the window's facts (the display, the parent of its windows), the
// local settings (opacities and the clock's format), the status boxes with
// the rights gate, what is made after it: local playback (which is handed
// this part), the playback bar's answers (for the sub-toolbar) and the
// connection's part (for the remote search window), and of the connection
// the session (whether remote playback runs, its mode and time), the
// remote player, what the search windows use of it (the search store and
// link, whether a download runs), the live audio (its channel is forgotten
// after a stop), the hello's record (the recorder's version) and the
// sending of the sub-toolbar's event jumps.
//
// User-interface thread only: the connection's threads reach it through
// messages posted to the main window.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "app/netreach.h"
#include "net/evententry.h"

namespace vidarc {

class IMainWindowFacts;
class CMainLocalSetup;
class CMainStatus;
class ILocalPlayControl;
class IPlayBarOwner;
class IRecorderWindowOwner;
class CMessageRouter;
class CControlTable;
class CClockWnd;
class CPlaybackSubBarDlg;
class ISearchConnection;
class CSessionView;
class CRemotePlayer;
class CSearchStore;
class CSearchLink;
class CTransfer;
class CLiveAudio;
class CSessionFacts;

class CMainRemotePlay {
 public:
  // What remote playback uses; the window outlives them all. The parts
  // made after this one are asked for only once the window runs.
  struct Parts {
    IMainWindowFacts& window;
    CMainLocalSetup& settings;  // opacities, the clock's hour system and date format
    CMainStatus& status;        // the rights gate
    std::function<ILocalPlayControl&()> localPlay;             // the local player
    std::function<IPlayBarOwner&()> playBar;                // what the sub-toolbar asks
    std::function<IRecorderWindowOwner&()> searchOwner;     // the remote search window's connection
    // What remote playback uses of the connection; each null (false)
    // while disconnected.
    struct NetParts {
      NetReach<const CSessionView> session;  // whether remote playback runs, its mode and time
      NetReach<CRemotePlayer> player;        // its commands, request, progress and stop
      NetReach<CSearchStore> search;         // where a playback from the search window stands
      NetReach<CSearchLink> searchLink;      // the search windows' channel mask and Play
      NetReach<CTransfer> transfer;          // whether a download runs
      NetReach<CLiveAudio> liveAudio;        // the audio channel, forgotten after a stop
      NetReach<const CSessionFacts> facts;   // the hello's record (the recorder's version)
      // Sends one command with its payload (the event jumps).
      std::function<bool(uint16_t command, const void* payload, size_t length)> send;
    } net;
  };
  explicit CMainRemotePlay(const Parts& parts);
  ~CMainRemotePlay();

  // WM_SHOW_CLOCK, WM_SHOW_SUBBAR and WM_RIGHT_CLOSE_PLAY.
  void AddRoutes(CMessageRouter& router);
  // Remote Search, the playback buttons 340-343 and 346, and Stop (345).
  void AddControls(CControlTable& table);

  // The playback buttons 340-343 and 346 by the display's mode.
  void OnPlayButton(int id);
  // Stop (345) and WM_RIGHT_CLOSE_PLAY.
  void StopPlayback();
  // WM_SHOW_SUBBAR: a new sub-toolbar (wParam 1 local, 0 remote mode).
  void ShowSubBar(bool local);
  void DestroySubBar();
  CPlaybackSubBarDlg* SubBar() const { return m_pSubBarDlg; }
  // The recorder answered a play request: the display's event list goes
  // unless the playback came from the event list.
  void RemotePlayStarted();
  // WM_SHOW_CLOCK: remote playback started; its playback clock shows the
  // connection's play time until playback or the connection ends.
  void OnShowClock();
  void DestroyPlayClock();
  // The playback clock under the position slider (null while none runs).
  CClockWnd* PlayClock() const { return m_pPlayClock; }
  // The time the clock and the sub-toolbar show: the remote player's in
  // remote playback, the local player's in local playback, else the time of
  // the pictures on the screen.
  int32_t PlaybackClockTime() const;

  // The remote search window (Remote Search, the status box's question and
  // the sub-toolbar's range behind the rights gate).
  void OpenRemoteSearch(bool fromPlayBar, int from, int to);
  // The sub-toolbar's range (sub 03) and event jumps.
  void OpenBackupRange(int32_t from, int32_t to);
  void JumpRemoteEvent(bool next, uint32_t time, uint8_t kind);

  // The display window's event list (the local event panel fills it too).
  DisplayEventList& DisplayEvents() { return m_DisplayEvents; }
  const DisplayEventList& DisplayEvents() const { return m_DisplayEvents; }
  // The connection as the search windows get it (null while disconnected).
  ISearchConnection* SearchConnection();

  // Whether the remote search window reopens after a stop (tests count it).
  int RemoteSearchReopens() const { return m_nSearchReopens; }
  // Sub 03's range as it went to the remote search window (tests).
  std::pair<int32_t, int32_t> LastBackupRange() const { return m_lastBackupRange; }

 private:
  class CSearchPlayRelay;

  IMainWindowFacts& m_window;
  CMainLocalSetup& m_settings;
  CMainStatus& m_status;
  std::function<ILocalPlayControl&()> m_localPlay;
  std::function<IPlayBarOwner&()> m_playBar;
  std::function<IRecorderWindowOwner&()> m_searchOwner;
  Parts::NetParts m_net;
  CClockWnd* m_pPlayClock = nullptr;
  CPlaybackSubBarDlg* m_pSubBarDlg = nullptr;
  DisplayEventList m_DisplayEvents;
  std::unique_ptr<CSearchPlayRelay> m_pSearchRelay;
  int m_nSearchReopens = 0;
  std::pair<int32_t, int32_t> m_lastBackupRange{0, 0};
};

}  // namespace vidarc
