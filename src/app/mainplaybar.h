#pragma once
// What the playback sub-toolbar asks of the main window (IPlayBarOwner):
// the time played, where the display area and the window stand, the bar's
// pictures, and its commands. In local mode it goes to local playback
// (mainlocalplay.h): slow play, the previous or next recording, the
// bookmark list over the local search window; in remote mode to the main
// window's remote playback: the Backup page of the remote search window
// and the recorder's previous or next event. The main window owns it and
// hands it to every bar it makes.
//
// User-interface thread only.
#include <cstdint>
#include <string>
#include <utility>

#include "app/playbardlg.h"

namespace vidarc {

class CMainDlg;

class CMainPlayBar : public IPlayBarOwner {
 public:
  explicit CMainPlayBar(CMainDlg& dlg) : m_dlg(dlg) {}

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
  CMainDlg& m_dlg;
};

}  // namespace vidarc
