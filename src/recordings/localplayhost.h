#pragma once
// Where local playback's output goes: the sixteen decoding threads the
// player's pictures go to (through the display's one-slot hand-over, as
// live pictures do; at normal speed the player has them decode a few frames
// ahead, and each picture waits in CHeldPictures until it is due), and what
// the player's reader reports, posted to the window that shows it as
// WM_LOCAL_PLAYER (wParam LocalPlayerNote, lParam its value).
//
// Threads: made, told the shown channels and destroyed on the user-interface
// thread; the player's reader and sound reader call the ILocalPlaySink
// methods, the decoding threads the IVideoHost ones. What the readers read
// is held in atomics here (snapshots the user-interface thread refreshes);
// nothing here touches a widget.
#include <array>
#include <atomic>
#include <functional>
#include <memory>

#include "media/decode/videothread.h"
#include "media/heldpictures.h"
#include "platform/messages.h"
#include "recordings/localplay.h"

namespace vidarc {

// What a WM_LOCAL_PLAYER message reports.
enum LocalPlayerNote : WPARAM {
  kNoteTime = 1,     // the playback clock's second
  kNoteRange = 2,    // the slider's range
  kNotePos = 3,      // the slider's position
  kNoteNode = 4,     // a node opened after a full reset: its video mask
  kNoteMark = 5,     // a pane's watermark mark: channel << 8 | (mark + 1)
  kNotePaused = 6,   // the reader paused by itself
  kNoteEnded = 7,    // the reader ended by itself: the host's Id()
  kNoteState = 8,    // the player's state and speed, with the host's Id() (PackPlayerState)
};

// The player's state and speed and the host that told them in one note's
// value, and back.
constexpr LPARAM PackPlayerState(LPARAM host, int state, int speed) {
  return LPARAM(host << 16 | LPARAM(state & 0xFF) << 8 | LPARAM((speed + 128) & 0xFF));
}
constexpr LPARAM PackedHost(LPARAM v) { return v >> 16; }
constexpr int PackedState(LPARAM v) { return int((v >> 8) & 0xFF); }
constexpr int PackedSpeed(LPARAM v) { return int(v & 0xFF) - 128; }

struct LocalPlayHostSetup {
  HWND window = kNoWindow;          // where the notes go
  IVideoDisplay* display = nullptr;
  HMODULE h264 = nullptr, mpeg4 = nullptr;
  std::array<uint8_t, 16> deinterlace{};
  bool watermark = false;
  // Makes the sound output of local playback (null: no sound device).
  std::function<std::unique_ptr<ILiveAudioSink>()> makeAudio;
  int audioChannel = -1;
  // Replaces the real decoders (tests).
  CVideoThread::DecoderFactory decoders;
};

class CLocalPlayHost : public ILocalPlaySink, public IAheadSink, public IVideoHost {
 public:
  explicit CLocalPlayHost(LocalPlayHostSetup setup);
  ~CLocalPlayHost() override;
  CLocalPlayHost(const CLocalPlayHost&) = delete;
  CLocalPlayHost& operator=(const CLocalPlayHost&) = delete;

  // User-interface thread.
  void SetShownMask(uint16_t mask) { m_shown = mask; }
  // Stops and deletes the decoding threads (bounded).
  void StopDecoders();
  const CVideoThread* Decoder(int channel) const { return m_threads[size_t(channel & 15)].get(); }
  int32_t PlayTimeNow() const { return m_playTime.load(); }
  // The most pictures decoded ahead and held at once (tests, benchmarks).
  size_t PeakHeld() const { return m_held.PeakHeld(); }
  int AudioChannelNow() const { return m_audioChannel.load(); }
  // The slider position sent last; a kNotePos of another value was
  // overtaken on its way (a later one, or the operator's drop) and is not
  // shown.
  int32_t SliderPosNow() const { return m_pos.load(); }
  // The operator dropped the thumb at `pos`: positions sent before are
  // overtaken by it.
  void SliderDropped(int32_t pos) { m_pos = pos; }
  // Tells this host's reports from those of a host gone before it.
  LPARAM Id() const { return m_id; }

  // ILocalPlaySink (the player's readers).
  void QueueFrame(const FrameInfo& info, const uint8_t* data, size_t n, RecCodec codec) override;
  int QueuedFrames(int channel) override;

  // IAheadSink (the player's reader).
  void QueueAhead(const FrameInfo& info, const uint8_t* data, size_t n, RecCodec codec, uint32_t token) override;
  // Shown with its frame's time, as a picture decoded now would be.
  void ShowQueued(int channel, uint32_t token, uint32_t frameTime) override { m_held.Show(channel, token, frameTime); }
  void DropQueued(int channel, uint32_t token) override { m_held.Drop(channel, token); }
  uint16_t ShownMask() override { return m_shown.load(); }
  void PlayTime(int32_t t) override;
  void SliderRange(int32_t range) override;
  void SliderPos(int32_t pos) override;
  void NodeOpened(uint16_t videoMask) override;
  void WatermarkMark(int channel, int mark) override;
  bool WatermarkOn() override { return m_watermark; }
  void PlayerState(int state, int speed) override;
  void ReaderPaused() override;
  void ReaderEnded() override;
  std::unique_ptr<ILiveAudioSink> MakeAudioOutput() override;
  int AudioChannel() override { return m_audioChannel.load(); }
  void SetAudioChannel(int channel) override { m_audioChannel = channel; }

  // IVideoHost (the decoding threads).
  bool IsDropped(int) override { return false; }
  // None: the decoders stamp each picture with its frame's time.
  bool PlaybackTime(uint32_t*) override { return false; }
  uint8_t DeinterlaceSetting(int channel) override { return m_deinterlace[size_t(channel & 15)]; }
  HMODULE Mpeg4Library() override { return m_mpeg4; }
  HMODULE H264Library() override { return m_h264; }
  void PostPlainMessage(WPARAM which) override;

 private:
  void Note(LocalPlayerNote note, LPARAM value);
  void Queue(const FrameInfo& info, const uint8_t* data, size_t n, RecCodec codec, uint32_t token);

  const HWND m_window;
  const LPARAM m_id;
  HMODULE m_h264, m_mpeg4;
  const std::array<uint8_t, 16> m_deinterlace;
  const bool m_watermark;
  std::function<std::unique_ptr<ILiveAudioSink>()> m_makeAudio;
  // The decoding threads' display: pictures decoded ahead wait here until
  // the player shows them (the threads go before it).
  CHeldPictures m_held;
  std::array<std::unique_ptr<CVideoThread>, 16> m_threads;
  std::atomic<uint16_t> m_shown{0xFFFF};
  std::atomic<int32_t> m_playTime{0};
  std::atomic<int32_t> m_pos{-1};
  std::atomic<int> m_audioChannel{-1};
  std::array<std::atomic<int>, 16> m_marks;
};

}  // namespace vidarc
