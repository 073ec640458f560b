#pragma once
// What the display window asks of the main window (IScreenOwner), answered
// by the capability that owns each answer: the PTZ questions by the PTZ
// capability, the sound device by the sound capability, the split and
// channel commands by the live view, the camera names and the dialogs'
// opacity by the local settings, the resources by the resource pack, and
// the local player's and the live backup's questions by the local playback
// and the live backup. It also answers what the live view asks (the
// buttons' looks by the skin, the local player by the local playback). The
// main window owns it and hands it to the display window and the live view
// it makes; it is handed the window's facts (the live view) and the parts
// that own the answers.
//
// User-interface thread only (as the display window calls it).
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "app/liveview.h"
#include "media/display/screenwndowner.h"

namespace vidarc {

class IMainWindowFacts;
class CMainConnection;
class CMainSound;
class CMainLocalSetup;
class CMainLocalPlay;
class CMainLiveBackup;
class CMainPtz;
class CMainSkin;

class CMainDisplayOwner : public IScreenOwner, public ILiveViewOwner {
 public:
  // What the answers come from; the window outlives them all.
  struct Parts {
    IMainWindowFacts& window;           // the live view, once it is made
    const CMainConnection& connection;  // the session
    const CMainSound& sound;            // whether there is a sound device
    CMainLocalSetup& settings;          // the camera names and the opacities
    CMainLocalPlay& localPlay;          // the local player
    CMainLiveBackup& liveBackup;        // the live backup
    CMainPtz& ptz;                      // the PTZ panel and channel
    CMainSkin& skin;                    // the buttons' looks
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

  // ---- What the live view asks ----
  void SetButtonLook(int id, ButtonLook look) override;
  CLocalPlayThread* LocalPlayer() const override;

 private:
  Parts m_parts;
};

}  // namespace vidarc
