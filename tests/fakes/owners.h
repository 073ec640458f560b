#pragma once
// Owners that answer "nothing there" unless the test says otherwise: the
// display window's (IScreenOwner, in screenowner.h) and the connection's
// (INetOwner). Tests set the public fields, or derive and answer one method
// differently.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "screenowner.h"
#include "net/netowner.h"

namespace fakes {

class NetOwner : public vidarc::INetOwner {
 public:
  vidarc::HWND NetOwnerWindow() const override { return window; }
  void WriteLocalLog(unsigned, unsigned, unsigned, unsigned, const char*, const char*) override {}
  bool HasLocalPlayer() const override { return localPlayer; }
  vidarc::HWND PasswordPromptWindow() const override { return vidarc::kNoWindow; }
  void ClosePasswordPrompt() override { ++promptCloses; }
  void LeaveFullScreen() override {}
  vidarc::IVideoDisplay* LiveDisplay() override { return display; }
  uint16_t ShownChannelMask() const override { return shown; }
  void LiveStarting(int) override {}
  void LiveChannels(uint16_t mask) override { available = mask; }
  void LiveEnded() override {}
  void ApplySavedLayout() override {}
  void HiddenChannelsChanged(bool) override { ++hiddenChanges; }
  // The mask is kept; tests hand it to the live receiver on their own
  // thread, as the owner does on its user-interface thread.
  void AudioMaskChanged(uint16_t mask) override { audioMask = mask; ++audioMaskPosts; }
  void PlaybackStarting(int channels) override { playbackStarts = channels; }
  void PlaybackEnded() override { ++playbackEnds; }
  void PlaybackCommandDone() override { ++playbackCommands; }
  bool HasSoundDevice() const override { return sound; }
  std::unique_ptr<vidarc::ILiveAudioSink> MakeAudioThread(bool) override { return nullptr; }
  // Every position on the page, position i showing channel i.
  vidarc::PtzChannelInput PtzPage() const override {
    vidarc::PtzChannelInput in;
    in.pagePositions = pagePositions;
    for (int i = 0; i < 16; ++i) in.channelAt[size_t(i)] = i;
    return in;
  }
  // Pads come from makePad when the test gives it.
  vidarc::HWND MakePtzPad(vidarc::PtzPad pad, int mode) override {
    return makePad ? makePad(pad, mode) : vidarc::kNoWindow;
  }

  vidarc::HWND window = vidarc::kNoWindow;
  vidarc::IVideoDisplay* display = nullptr;
  std::atomic<bool> localPlayer{false}, sound{false};
  std::atomic<uint16_t> shown{0xFFFF}, available{0};
  std::atomic<int> hiddenChanges{0}, promptCloses{0};
  uint16_t pagePositions = 0xFFFF;
  std::function<vidarc::HWND(vidarc::PtzPad, int)> makePad;
  std::atomic<uint16_t> audioMask{0};
  std::atomic<int> audioMaskPosts{0};
  std::atomic<int> playbackStarts{0}, playbackEnds{0}, playbackCommands{0};
};

}  // namespace fakes
