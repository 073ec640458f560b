#pragma once
// Owners that answer "nothing there" unless the test says otherwise: the
// display window's (IScreenOwner) and the connection's (INetOwner). Tests
// set the public fields, or derive and answer one method differently.
#include <QImage>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "media/display/screenwndowner.h"
#include "net/netowner.h"

namespace fakes {

class ScreenOwner : public vidarc::IScreenOwner {
 public:
  const vidarc::IRecorderSession& Session() const override {
    return session ? *session : vidarc::NoSession();
  }
  bool HasSoundDevice() const override { return sound; }
  std::string CameraName(int) const override {
    std::lock_guard<std::mutex> g(m);
    return cameraName;
  }
  bool HasLocalPlayer() const override { return localPlayer; }
  bool IsLocalPlayerPaused() const override { return localPaused; }
  bool GetLocalPlayerSpeed(int* s) const override {
    if (!localPlayer) return false;
    *s = localSpeed;
    return true;
  }
  bool IsPtzPanelLive() const override { return ptzPanelLive; }
  int PtzChannel() const override { return ptzChannel; }
  int PtzState() const override { return ptzState; }
  void SetPtzChannel(int c) override { ptzChannel = c; }
  void ShowSingleChannelButtons(int c) override { singleChannel = c; }
  void RestartDecoding() override { ++restarts; }
  QImage ResourceBitmap(int) const override { return {}; }
  QString ResourceText(int id) const override { return id == 6062 ? QStringLiteral("WM") : QString(); }

  void SetCameraName(const std::string& n) {
    std::lock_guard<std::mutex> g(m);
    cameraName = n;
  }

  const vidarc::IRecorderSession* session = nullptr;
  bool sound = false, localPlayer = false, localPaused = false, ptzPanelLive = false;
  int localSpeed = 1, ptzChannel = -1, ptzState = 0;
  std::atomic<int> singleChannel{-1}, restarts{0};

 private:
  mutable std::mutex m;
  std::string cameraName;
};

class NetOwner : public vidarc::INetOwner {
 public:
  vidarc::HWND NetOwnerWindow() const override { return window; }
  void WriteLocalLog(unsigned, unsigned, unsigned, unsigned, const char*, const char*) override {}
  bool HasLocalPlayer() const override { return localPlayer; }
  vidarc::HWND PasswordPromptWindow() const override { return vidarc::kNoWindow; }
  void LeaveFullScreen() override {}
  vidarc::IVideoDisplay* LiveDisplay() override { return display; }
  uint16_t ShownChannelMask() const override { return shown; }
  void LiveStarting(int) override {}
  void LiveChannels(uint16_t mask) override { available = mask; }
  void LiveEnded() override {}
  void ApplySavedLayout() override {}
  void HiddenChannelsChanged(bool) override { ++hiddenChanges; }
  void PlaybackStarting(int channels) override { playbackStarts = channels; }
  void PlaybackEnded() override { ++playbackEnds; }
  bool HasSoundDevice() const override { return sound; }
  std::unique_ptr<vidarc::ILiveAudioSink> MakeAudioThread(bool) override { return nullptr; }

  vidarc::HWND window = vidarc::kNoWindow;
  vidarc::IVideoDisplay* display = nullptr;
  std::atomic<bool> localPlayer{false}, sound{false};
  std::atomic<uint16_t> shown{0xFFFF}, available{0};
  std::atomic<int> hiddenChanges{0};
  std::atomic<int> playbackStarts{0}, playbackEnds{0};
};

}  // namespace fakes
