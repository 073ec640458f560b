#pragma once
// What the display window asks of the main window (IScreenOwner), answered
// by the part that owns each answer, through its role (mainroles.h): the
// PTZ questions by the PTZ panel, the sound device by the sound output, the
// split and channel commands by the live view, the camera names and the
// dialogs' opacity by the local settings, the resources by the resource
// pack, the session by the connection's owner, the live backup's questions
// by the live backups, and the local player's by the window's state (its
// state and speed) and local playback (its panes and sound). The main
// window owns it and hands it to the display window it makes; it is handed
// the window's state and the roles that own the answers.
//
// User-interface thread only (as the display window calls it).
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/mainroles.h"
#include "media/display/screenwndowner.h"

namespace vidarc {

class CMainState;

class CMainDisplayOwner : public IScreenOwner {
 public:
  // What the answers come from; the window outlives them all.
  struct Parts {
    // The split and channel commands; null until the display window and
    // the live view on it are made.
    std::function<ISplitCommands*()> split;
    const CMainState& state;             // the local player's state and speed
    const IConnectionOwner& connection;  // the session
    const ISoundOutputs& sound;          // whether there is a sound device
    ILocalSettings& settings;            // the camera names and the opacities
    ILocalPlayPanes& localPlay;          // the local player's panes and sound
    ILiveBackups& liveBackup;            // the live backup
    IPtzPads& ptz;                      // the PTZ panel and channel
  };
  explicit CMainDisplayOwner(const Parts& parts) : m_parts(parts) {}

  const IRecorderSession& Session() const override;
  bool HasSoundDevice() const override;
  std::string CameraName(int channel) const override;
  bool HasLocalPlayer() const override;
  bool IsLocalPlayerPaused() const override;
  bool GetLocalPlayerSpeed(int* speed) const override;
  bool GetLocalAudioFacts(int channel, AudioMarkFacts* facts) const override;
  bool IsPtzPanelLive() const override;
  int PtzChannel() const override;
  int PtzState() const override;
  void SetPtzChannel(int channel) override;
  void ShowSingleChannelButtons(int channel) override;
  void SetSplitMode(int code) override;
  void SelectChannel(int channel, bool fromDoubleClick) override;
  void ZoomRestored(int code) override;
  bool IsPtzDomeMenu() const override;
  uint8_t Opacity(int entry) const override;
  LiveBackupFacts LiveBackup() const override;
  // The live backup writer for a base name; null while this build has no
  // writer for live video (the right click then offers nothing).
  std::unique_ptr<ILiveBackupWriter> MakeLiveBackupWriter(const std::string& baseName) override;
  void StartLiveBackup(std::unique_ptr<ILiveBackupWriter> writer) override;
  void StopLiveBackup() override;
  QImage ResourceBitmap(int id) const override;
  QString ResourceText(int id) const override;

 private:
  Parts m_parts;
};

}  // namespace vidarc
