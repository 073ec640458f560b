/*
 * A window owner for display tests: it gives a fallback session, no sound, local player or PTZ
 * panel, and records the calls that change the window in public vectors. Live backup runs only
 * through a writer that makeWriter returns, and the camera name is read and written under a mutex.
 */
#pragma once
// The display window's owner (IScreenOwner), answering "nothing there" unless
// the test says otherwise. Tests set the public fields, or derive and answer
// one method differently.
#include <QImage>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/display/screenwndowner.h"
#include "media/livesinks.h"

namespace fakes {

class ScreenOwner : public vidarc::IScreenOwner {
 public:
  const vidarc::IRecorderSession& Session() const override {
    return session ? *session : vidarc::NoSession();
  }
  bool HasSoundDevice() const override { return sound; }
  std::string CameraName(int) const override {
    std::lock_guard<std::mutex> g(m);
    // The lock matches SetCameraName, so a name is never read half assigned.
    return cameraName;
  }
  bool HasLocalPlayer() const override { return localPlayer; }
  bool IsLocalPlayerPaused() const override { return localPaused; }
  bool GetLocalPlayerSpeed(int* s) const override {
    if (!localPlayer) return false;
    *s = localSpeed;
    return true;
  }
  bool GetLocalAudioFacts(int channel, vidarc::AudioMarkFacts* f) const override {
    if (!localPlayer) return false;
    *f = localAudio;
    // A clear bit in audioMask gives 0; the local audio channel gives 2, any other set channel 1;
    // with audioMask 3 and localAudioChannel 0, channel 1 gives 1.
    f->channelState = !((localAudio.audioMask >> (channel & 15)) & 1) ? 0 : channel == localAudioChannel ? 2 : 1;
    return true;
  }
  bool IsPtzPanelLive() const override { return ptzPanelLive; }
  int PtzChannel() const override { return ptzChannel; }
  int PtzState() const override { return ptzState; }
  void SetPtzChannel(int c) override { ptzChannel = c; }
  void ShowSingleChannelButtons(int c) override { singleChannel = c; }
  QImage ResourceBitmap(int) const override { return {}; }
  // Only id 6062 gives text; every other id is empty.
  QString ResourceText(int id) const override { return id == 6062 ? QStringLiteral("WM") : QString(); }
  void SetSplitMode(int code) override { splitModes.push_back(code); }
  void SelectChannel(int channel, bool fromDoubleClick) override {
    selected.push_back(channel);
    selectedFromDoubleClick = fromDoubleClick;
  }
  void ZoomRestored(int code) override { zoomRestored.push_back(code); }
  bool IsPtzDomeMenu() const override { return domeMenu; }
  uint8_t Opacity(int) const override { return 255; }
  vidarc::LiveBackupFacts LiveBackup() const override { return backup; }
  std::unique_ptr<vidarc::ILiveBackupWriter> MakeLiveBackupWriter(const std::string& name) override {
    backupNames.push_back(name);
    // The name is recorded whether or not a writer is made.
    return makeWriter ? makeWriter(name) : nullptr;
  }
  void StartLiveBackup(std::unique_ptr<vidarc::ILiveBackupWriter> w) override {
    ++backupStarts;
    writer = std::move(w);
    // Running follows the writer: a null one counts as a start but leaves backup off.
    backup.running = writer != nullptr;
  }
  void StopLiveBackup() override {
    ++backupStops;
    writer.reset();
    backup.running = false;
  }

  void SetCameraName(const std::string& n) {
    std::lock_guard<std::mutex> g(m);
    cameraName = n;
  }

  const vidarc::IRecorderSession* session = nullptr;
  bool sound = false, localPlayer = false, localPaused = false, ptzPanelLive = false;
  int localSpeed = 1, ptzChannel = -1, ptzState = 0;
  vidarc::AudioMarkFacts localAudio;  // local playback: source, state, speed, node sound mask
  int localAudioChannel = -1;
  // Atomic so a test can read the latest channel from another thread.
  std::atomic<int> singleChannel{-1};
  // Window life and input.
  std::vector<int> splitModes, selected, zoomRestored;
  bool selectedFromDoubleClick = false, domeMenu = false;
  // Live backup.
  vidarc::LiveBackupFacts backup;
  std::function<std::unique_ptr<vidarc::ILiveBackupWriter>(const std::string&)> makeWriter;
  std::vector<std::string> backupNames;
  std::unique_ptr<vidarc::ILiveBackupWriter> writer;
  int backupStarts = 0, backupStops = 0;

 private:
  mutable std::mutex m;
  std::string cameraName;
};

}  // namespace fakes
