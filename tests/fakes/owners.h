/*
 * Two owners with nothing behind them by default. ScreenOwner answers from its public fields,
 * appends each split mode, selection and zoom restore to vectors, and runs live backup through a
 * writer that makeWriter gives, keeping backup.running in step with the writer it holds. NetOwner
 * answers from fields too, counts prompt closes, hidden-channel changes and playback calls, and
 * keeps masks and counters in atomics so they can be read from a thread other than the one calling
 * in. Only the camera name sits behind a mutex.
 */
#pragma once
// Owners that answer "nothing there" unless the test says otherwise: the
// display window's (IScreenOwner) and the connection's (INetOwner). Tests
// set the public fields, or derive and answer one method differently.
#include <QImage>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/display/screenwndowner.h"
#include "net/netowner.h"

namespace fakes {

class ScreenOwner : public vidarc::IScreenOwner {
 public:
  const vidarc::IRecorderSession& Session() const override {
    // With no session set, the shared empty session from NoSession is returned, so callers never
    // get a null reference.
    return session ? *session : vidarc::NoSession();
  }
  bool HasSoundDevice() const override { return sound; }
  std::string CameraName(int) const override {
    // The lock pairs with SetCameraName, so the string is never read while it is being assigned.
    std::lock_guard<std::mutex> g(m);
    return cameraName;
  }
  bool HasLocalPlayer() const override { return localPlayer; }
  bool IsLocalPlayerPaused() const override { return localPaused; }
  bool GetLocalPlayerSpeed(int* s) const override {
    // Without a local player, *s is left untouched and false is returned.
    if (!localPlayer) return false;
    *s = localSpeed;
    return true;
  }
  bool GetLocalAudioFacts(int channel, vidarc::AudioMarkFacts* f) const override {
    if (!localPlayer) return false;
    *f = localAudio;
    // State is 0 when the channel's bit is clear in audioMask, 2 when it is the local audio
    // channel, else 1; with audioMask 4 and localAudioChannel 2, channel 2 gives 2, channel 1
    // gives 0, and channel 18 reads bit 2 because of the mask by 15.
    f->channelState = !((localAudio.audioMask >> (channel & 15)) & 1) ? 0 : channel == localAudioChannel ? 2 : 1;
    return true;
  }
  bool IsPtzPanelLive() const override { return ptzPanelLive; }
  int PtzChannel() const override { return ptzChannel; }
  int PtzState() const override { return ptzState; }
  void SetPtzChannel(int c) override { ptzChannel = c; }
  void ShowSingleChannelButtons(int c) override { singleChannel = c; }
  QImage ResourceBitmap(int) const override { return {}; }
  // Only resource id 6062 has text; every other id gives an empty string.
  QString ResourceText(int id) const override { return id == 6062 ? QStringLiteral("WM") : QString(); }
  void SetSplitMode(int code) override { splitModes.push_back(code); }
  // Every selected channel is appended, but only the latest double-click flag is kept.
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
    // The name is recorded even when no makeWriter is set, in which case no writer is made.
    return makeWriter ? makeWriter(name) : nullptr;
  }
  void StartLiveBackup(std::unique_ptr<vidarc::ILiveBackupWriter> w) override {
    ++backupStarts;
    writer = std::move(w);
    // A start with a null writer is still counted but leaves backup.running false.
    backup.running = writer != nullptr;
  }
  void StopLiveBackup() override {
    ++backupStops;
    // Dropping the writer destroys it, so a test sees its end at every stop.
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
  // Atomic so the channel can be read off a thread other than the one that shows the buttons.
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

// The connection's owner: no window, no display, every channel shown, and no pads unless makePad
// is given.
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
  // The latest mask from the connection is kept in available, which starts at 0.
  void LiveChannels(uint16_t mask) override { available = mask; }
  void LiveEnded() override {}
  void ApplySavedLayout() override {}
  // Counts calls only; whether channels were hidden or shown is dropped.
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
    // channelAt is filled 0 to 15 whatever pagePositions holds.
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
  // shown starts at 0xFFFF, all sixteen channel bits set.
  std::atomic<uint16_t> shown{0xFFFF}, available{0};
  std::atomic<int> hiddenChanges{0}, promptCloses{0};
  // All sixteen page positions are present by default.
  uint16_t pagePositions = 0xFFFF;
  std::function<vidarc::HWND(vidarc::PtzPad, int)> makePad;
  std::atomic<uint16_t> audioMask{0};
  std::atomic<int> audioMaskPosts{0};
  // playbackStarts keeps the latest channel count; the other two count calls.
  std::atomic<int> playbackStarts{0}, playbackEnds{0}, playbackCommands{0};
};

}  // namespace fakes
