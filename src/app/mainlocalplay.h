#pragma once
// The main window's local playback: it owns the local player, its play list
// and where that list came from, the decoding threads the player's pictures
// go to (recordings/localplayhost.h) and the recordings chosen for copying.
// It opens a recording of the Download folder for playback, takes the
// player's notes (WM_LOCAL_PLAYER), the position slider (WM_SLIDER_*), the
// posted openings (WM_OPEN_RECORDING) and the playback buttons while the
// display shows its player, and answers what the local search window and
// the local player ask (ILocalSearchOwner), so that the local search window
// is handed this object, not the main window. It keeps the window's state of the
// local player (its state and speed, as the player tells them) and the
// display's mode while it plays.
// The main window owns it; the display window's questions, the live view,
// the playback bar and the local panels reach it through its roles (mainroles.h,
// localplaycontrol.h). It is handed the window's facts (the display), the
// window's state, the decoder libraries, the local settings, the sound
// output, the status reporter, the controls, the sub-toolbar, the live
// view's split commands and, of the connection, the session, the live
// receiver and the remote player (stopped before a recording plays, and what the local
// search window is told of them), the download (whether one runs) and the
// live audio (its channel is forgotten after playback).
//
// User-interface thread only; the player and its host report through posted
// messages, and so does the reading of an opening's sets (CPlayListOpening).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/localplaycontrol.h"
#include "app/mainroles.h"
#include "app/netreach.h"
#include "platform/messages.h"
#include "recordings/playlist.h"
#include "recordings/playorigin.h"
#include "recordings/setread.h"
#include "search/localsearchowner.h"

class QWidget;

namespace vidarc {

class IMainWindowFacts;
class CDecoderLibraries;
class CMainState;
class CSessionView;
class CLiveReceiver;
class CRemotePlayer;
class CTransfer;
class CLiveAudio;
class CMessageRouter;
class CLocalPlayHost;
class IPlayClock;
class CClockWnd;
struct BackupEntry;
struct LocalControlLooks;
struct AudioMarkFacts;

class CMainLocalPlay : public ILocalSearchOwner, public ILocalPlayControl, public ILocalPlayPanes {
 public:
  // What local playback uses; the window outlives them all.
  struct Parts {
    IMainWindowFacts& window;
    CMainState& state;  // the local player's state and speed, the display's mode
    const CDecoderLibraries& libraries;
    ILocalSettings& settings;   // the data folder, the player mode, the local log
    ISoundOutputs& sound;       // the sound output of local playback
    IStatusReporter& status;    // status boxes and the recorder time's format
    IMainControls& controls;    // the playback buttons and the position slider
    IPlaybackSubBar& subBar;    // the sub-toolbar and the display's event list
    // The panes for a recording's channels, and sixteen again after it;
    // null until the display window is made.
    std::function<ISplitCommands*()> split;
    // Makes the local search window's panels (bookmarks, log, information,
    // copy) with their host.
    std::function<QWidget*(int templateId, QWidget* slot, std::function<void()> closeWindow)> makeToolPanel;
    // What local playback uses of the connection; each null while
    // disconnected.
    struct NetParts {
      NetReach<const CSessionView> session;  // the hello, live video and remote playback
      NetReach<CLiveReceiver> live;          // stopped for a player; its pending request
      NetReach<CRemotePlayer> player;        // stopped for a player; its pending request
      NetReach<CTransfer> transfer;          // whether a download runs
      NetReach<CLiveAudio> liveAudio;        // the audio channel, forgotten after playback
    } net;
  };
  explicit CMainLocalPlay(const Parts& parts);
  ~CMainLocalPlay() override;

  // Rows for the player's notes, the openings and the position slider.
  void AddRoutes(CMessageRouter& router);
  // The copy list's empty slots, once the display window is made; freed
  // with the window (FreeBackupEntries).
  void InitBackupEntries();
  void FreeBackupEntries();

  // Opens the recording of the Download folder at the entry's time and
  // plays it. The sets are read off the window's thread (a set whose clock
  // went back is walked pair by pair): meanwhile the window answers, the
  // pointer waits, and Stop, Quit or another opening give the reading up.
  // Once read, live video and remote playback stop (one producer per
  // picture hand-over) and the player starts; no matching recording: the
  // no-data status box. True: the opening started. WM_OPEN_RECORDING
  // carries a heap RecordingEntry in lParam, taken by the handler.
  bool OpenRecording(const RecordingEntry& entry) override;
  // A recording is being opened (its sets read).
  bool OpeningPending() const { return m_pOpening != nullptr; }
  void StopLocalPlay(bool keepSubBar) override;
  void ClearPlayList() override;
  CLocalPlayThread* LocalPlayer() const override { return m_pLocalPlay; }
  // A local player started elsewhere (this object deletes it when
  // playback stops).
  void SetLocalPlayer(CLocalPlayThread* player);
  // The play list of the running player (freed when playback stops).
  const CPlayList& PlayNodes() const { return m_PlayNodes; }
  CLocalPlayHost* LocalPlayHost() const override { return m_pLocalHost.get(); }

  // A player command (the playback buttons and the sub-toolbar's slow
  // play) and the looks it gives the controls.
  void LocalPlayControl(int code) override;
  // The playback buttons 340-343 and 346 while the display shows the local
  // player (nothing otherwise).
  void OnPlayButton(int id);
  // The position slider released: a local player seeks there.
  void SeekLocal(int position);
  // A recording opened for playback whose set was closed by its writer and
  // damaged since (a file cut short) plays to its last whole frame; a box
  // says so once playback has started.
  void ReportDamagedRecording(const CPlayListOpening::Damage& damage);
  // WM_SLIDER_PRESS, _MOVE and _RELEASE of the position slider (420): the
  // press and the drag hold the player's slider updates back, the release
  // seeks (outside local playback the thumb goes back to rest).
  void OnPositionSlider(UINT msg, LPARAM pos);
  // The position slider as it rests outside local playback: shown, range
  // 0-100, at 50.
  void RestPositionSlider();
  // After a command that may have changed the shown panes.
  void LocalShownChanged() override;
  // The playback clock under the position slider while a player plays:
  // the played second and its date, beside the slider in the play bar.
  CClockWnd* PlayClock() const { return m_pPlayBarClock.get(); }
  // The clock the players made from now on pace by (null: the steady one);
  // tests pace playback on a clock of their own.
  void SetPlayClockForTest(IPlayClock* clock) { m_pPlayClock = clock; }

  // What the display window and the live view ask of the local player.
  bool GetAudioFacts(int channel, AudioMarkFacts* facts) const override;
  void RefreshLocalPanes() override;
  void PauseLocalPlayer() override;

  // ---- What the local search window asks (ILocalSearchOwner) ----
  std::string LocalSetsFolder() const override;
  std::string LocalLogFile() const override;
  bool PlayerOnlyMode() const override;
  bool DownloadRunning() const override;
  int DateFormatSetting() const override;
  LocalConnectionFacts ConnectionFacts() const override;
  // What the local panels remember of the current play list (ClearPlayList
  // frees it).
  LocalPlayOrigin& PlayOrigin() override { return m_PlayOrigin; }
  const CPlayList* RunningPlayList() const override { return m_pLocalPlay ? &m_PlayNodes : nullptr; }
  DisplayEventList& DisplayEvents() override;
  void ShowLocalStatus(int kind, int code) override;
  QWidget* MakeToolPanel(int templateId, QWidget* slot, std::function<void()> closeWindow) override;
  // ILocalPlayOwner (the player).
  IVideoDisplay* LocalDisplay() override;
  HMODULE H264Library() const override;

 private:
  // What the local player's reader reported.
  void OnLocalPlayerNote(WPARAM note, LPARAM value);
  // The opening's sets are read (WM_LOCAL_READ_DONE): the player starts on
  // its list, or the no-data box says there is nothing there.
  void OnOpeningRead(WPARAM id);
  bool StartPlayer();
  // The opening given up or done with: the pointer and Stop as they were.
  void EndOpening();
  void ApplyLocalLooks(const LocalControlLooks& looks);
  // Puts the display and the playback controls back once playback ends.
  void ResetAfterLocalPlay(bool keepSubBar);
  // The player (null: none); the window's state says whether one runs.
  void SetPlayer(CLocalPlayThread* player);
  // What the player told of its state and speed (it alone writes them).
  void OnPlayerState(int state, int speed);

  Parts m_parts;
  CLocalPlayThread* m_pLocalPlay = nullptr;
  CPlayList m_PlayNodes;
  std::unique_ptr<CPlayListOpening> m_pOpening;
  bool m_bWaitCursor = false;
  std::unique_ptr<CClockWnd> m_pPlayBarClock;
  LocalPlayOrigin m_PlayOrigin;
  std::unique_ptr<CLocalPlayHost> m_pLocalHost;
  IPlayClock* m_pPlayClock = nullptr;
  // Recordings chosen for copying to removable media; freed on destruction.
  std::vector<BackupEntry*> m_pBackupEntries;
};

}  // namespace vidarc
