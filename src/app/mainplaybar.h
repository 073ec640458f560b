#pragma once
// What the playback sub-toolbar asks of the main window (IPlayBarOwner):
// the time played, where the display area and the window stand, the bar's
// pictures, and its commands. In local mode it goes to local playback
// (mainlocalplay.h): slow play, the previous or next recording, the
// bookmark list over the local search window; in remote mode to the main
// window's remote playback: the Backup page of the remote search window
// and the recorder's previous or next event. The main window owns it and
// hands it to every bar it makes. It is handed the window's facts (the
// display, where openings are posted), the local settings (the log
// folder), the status boxes, remote and local playback, and the window's
// commands (the local search window).
//
// User-interface thread only.
#include <cstdint>
#include <string>
#include <utility>

#include "app/playbardlg.h"

namespace vidarc {

class IMainWindowFacts;
class CMainLocalSetup;
class CMainStatus;
class CMainRemotePlay;
class CMainLocalPlay;
class CMainWindowCommands;

class CMainPlayBar : public IPlayBarOwner {
 public:
  // What the bar's answers use; the window outlives them all.
  struct Parts {
    IMainWindowFacts& window;
    CMainLocalSetup& settings;      // the data folder
    CMainStatus& status;            // the bar's status boxes
    CMainRemotePlay& remotePlay;    // the clock, the range, the event jumps
    CMainLocalPlay& localPlay;      // the local player's commands
    CMainWindowCommands& commands;  // opens the local search window
  };
  explicit CMainPlayBar(const Parts& parts)
      : m_window(parts.window),
        m_settings(parts.settings),
        m_status(parts.status),
        m_remotePlay(parts.remotePlay),
        m_localPlay(parts.localPlay),
        m_commands(parts.commands) {}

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
  CMainLocalSetup& m_settings;
  CMainStatus& m_status;
  CMainRemotePlay& m_remotePlay;
  CMainLocalPlay& m_localPlay;
  CMainWindowCommands& m_commands;
};

}  // namespace vidarc
