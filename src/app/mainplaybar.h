#pragma once
// What the playback sub-toolbar asks of the main window (IPlayBarOwner):
// the time played, where the display area and the window stand, the bar's
// pictures, and its commands. In local mode it goes to local playback
// (mainlocalplay.h): slow play, the previous or next recording, the
// bookmark list over the local search window; in remote mode to the main
// window's remote playback: the Backup page of the remote search window
// and the recorder's previous or next event. It also tells the time the
// clocks and the bar show. The main window owns it and hands it to every
// bar it makes. It is handed the window's facts (the display, where
// openings are posted), the window's state (what the display shows), the
// local settings (the log folder), the status reporter, the remote
// playback's jumps, the local player's commands, the local search window
// and the connection's session (remote playback's time).
//
// User-interface thread only.
#include <cstdint>
#include <string>
#include <utility>

#include "app/mainroles.h"
#include "app/netreach.h"
#include "app/playbardlg.h"

namespace vidarc {

class IMainWindowFacts;
class ILocalPlayControl;
class CMainState;
class CSessionView;

class CMainPlayBar : public IPlayBarOwner {
 public:
  // What the bar's answers use; the window outlives them all.
  struct Parts {
    IMainWindowFacts& window;
    const CMainState& state;           // what the display shows
    ILocalSettings& settings;          // the data folder
    IStatusReporter& status;           // the bar's status boxes
    IRemotePlayJumps& remotePlay;      // the range, the event jumps
    ILocalPlayControl& localPlay;      // the local player's commands and time
    ILocalSearchWindow& localSearch;   // opens the local search window
    NetReach<const CSessionView> session;  // remote playback's time
  };
  explicit CMainPlayBar(const Parts& parts)
      : m_window(parts.window),
        m_state(parts.state),
        m_settings(parts.settings),
        m_status(parts.status),
        m_remotePlay(parts.remotePlay),
        m_localPlay(parts.localPlay),
        m_localSearch(parts.localSearch),
        m_session(parts.session) {}

  // The time the clocks and the bar show: the remote player's in remote
  // playback, the local player's in local playback, else the time of the
  // pictures on the screen.
  int32_t PlayBarTime() const override;
  QRect PlayBarArea() const override;
  QPoint PlayBarOrigin() const override;
  QPixmap PlayBarBitmap(int id) const override;
  void OpenBackupRange(int32_t from, int32_t to) override;
  const DisplayEventList& PlayBarEvents() const override;
  void JumpRemoteEvent(bool next, uint32_t time, uint8_t kind) override;
  void LocalPlayControl(int code) override;
  void OpenBookmarkList() override;
  void JumpLocalRecording(bool next) override;
  std::string PlayingRecordingPath() const override;
  std::string LogFolder() const override;
  void PlayBarStatus(int kind, int code) override;

 private:
  IMainWindowFacts& m_window;
  const CMainState& m_state;
  ILocalSettings& m_settings;
  IStatusReporter& m_status;
  IRemotePlayJumps& m_remotePlay;
  ILocalPlayControl& m_localPlay;
  ILocalSearchWindow& m_localSearch;
  NetReach<const CSessionView> m_session;
};

}  // namespace vidarc
