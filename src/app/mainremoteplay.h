#pragma once
// The main window's remote playback: the playback buttons and Stop while
// the display shows it, the sub-toolbar (remote and local), the playback
// clock under the position slider, the remote search window and what the
// sub-toolbar's range and event jumps ask of it, and the display's event
// list that an event playback steps through. It hands the search windows
// the connection through a relay that sets that list when an event list's
// Play starts a playback. The main window owns it and routes the playback
// buttons, while the display shows remote playback, and the playback
// messages to it; local playback shows the sub-toolbar through it and the
// playback bar's remote buttons ask it (mainroles.h). It is handed the
// window's facts (the display, the parent of its windows), the window's
// state (what the display shows; the clock goes with the connection), the
// local settings (opacities and the clock's format), the status reporter
// with the rights gate, what the remote search window is handed (the
// recorder windows' owner, the download host, the channels' stills), the
// playback bar's answers (for the sub-toolbar; made after this part and
// asked only once the window runs), and of the connection the session
// (whether remote playback runs, its mode and time), the remote player,
// what the search windows use of it (the search store and link, whether a
// download runs), the live audio (its channel is forgotten after a stop),
// the hello's record (the recorder's version) and the sending of the
// sub-toolbar's event jumps.
//
// User-interface thread only: the connection's threads reach it through
// messages posted to the main window.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "app/mainroles.h"
#include "app/netreach.h"
#include "net/evententry.h"
#include "net/searchstore.h"

namespace vidarc {

class IMainWindowFacts;
class CMainState;
class IPlayBarOwner;
class IRecorderWindowOwner;
class IDownloadHost;
class IChannelStills;
class CStatusAnswers;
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

class CMainRemotePlay : public IPlaybackSubBar, public IRemotePlayJumps, public ISearchConnections {
 public:
  // What remote playback uses; the window outlives them all.
  struct Parts {
    IMainWindowFacts& window;
    CMainState& state;          // what the display shows; the clock ends with the connection
    ILocalSettings& settings;   // opacities, the clock's hour system and date format
    IStatusReporter& status;    // the rights gate
    // What the remote search window is handed beside this part.
    IRecorderWindowOwner& searchOwner;
    IDownloadHost& downloads;
    IChannelStills& stills;
    // What the sub-toolbar asks; made after this part and asked only once
    // the window runs.
    std::function<IPlayBarOwner&()> playBar;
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

  // WM_SHOW_CLOCK and WM_SHOW_SUBBAR.
  void AddRoutes(CMessageRouter& router);
  // Remote Search.
  void AddControls(CControlTable& table);
  // The status box's remote search window.
  void AddAnswers(CStatusAnswers& answers);

  // The playback buttons 340-343 and 346 while the display shows remote
  // playback (nothing otherwise).
  void OnPlayButton(int id);
  // Stop (345) and WM_RIGHT_CLOSE_PLAY, whatever the display shows: the
  // opened recordings' list goes, and a remote playback stops.
  void StopPlayback();
  // WM_SHOW_SUBBAR: a new sub-toolbar (wParam 1 local, 0 remote mode).
  void ShowSubBar(bool local) override;
  void DestroySubBar() override;
  CPlaybackSubBarDlg* SubBar() const override { return m_pSubBarDlg; }
  // The recorder answered a play request: the display's event list goes
  // unless the playback came from the event list.
  void RemotePlayStarted();
  // WM_SHOW_CLOCK: remote playback started; its playback clock shows the
  // connection's play time until playback or the connection ends.
  void OnShowClock();
  void DestroyPlayClock();
  // The playback clock under the position slider (null while none runs).
  CClockWnd* PlayClock() const { return m_pPlayClock; }
  // The remote search window (Remote Search, the status box's question and
  // the sub-toolbar's range behind the rights gate).
  void OpenRemoteSearch(bool fromPlayBar, int from, int to);
  // The sub-toolbar's range (sub 03) and event jumps.
  void OpenBackupRange(int32_t from, int32_t to) override;
  void JumpRemoteEvent(bool next, uint32_t time, uint8_t kind) override;

  // The display window's event list (the local event panel fills it too).
  DisplayEventList& DisplayEvents() override { return m_DisplayEvents; }
  const DisplayEventList& DisplayEvents() const override { return m_DisplayEvents; }
  // The connection as the search windows get it (null while disconnected).
  ISearchConnection* SearchConnection() override;

  // Whether the remote search window reopens after a stop (tests count it).
  int RemoteSearchReopens() const { return m_nSearchReopens; }
  // Sub 03's range as it went to the remote search window (tests).
  std::pair<int32_t, int32_t> LastBackupRange() const { return m_lastBackupRange; }

 private:
  class CSearchPlayRelay;

  IMainWindowFacts& m_window;
  CMainState& m_state;
  ILocalSettings& m_settings;
  IStatusReporter& m_status;
  IRecorderWindowOwner& m_searchOwner;
  IDownloadHost& m_downloads;
  IChannelStills& m_stills;
  std::function<IPlayBarOwner&()> m_playBar;
  Parts::NetParts m_net;
  CClockWnd* m_pPlayClock = nullptr;
  CPlaybackSubBarDlg* m_pSubBarDlg = nullptr;
  DisplayEventList m_DisplayEvents;
  std::unique_ptr<CSearchPlayRelay> m_pSearchRelay;
  int m_nSearchReopens = 0;
  std::pair<int32_t, int32_t> m_lastBackupRange{0, 0};
};

}  // namespace vidarc
