#pragma once
// The frames the local player's reader has sent ahead to their decoding
// threads and not shown yet, oldest first. At normal speed the reader reads
// a little ahead of the pictures' time, in bursts, so that each channel's
// decoder works through a few frames at a time instead of waking for each;
// the sink holds each decoded picture until the reader shows it, at the
// time it would have queued the frame without reading ahead. Whatever the
// reader does next with a kept frame (show it, pass over it, drop it on a
// reverse, a step back, a seek or a stop) is told to the sink by token.
//
// Threads: the player's reader only.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "net/recformat.h"
#include "util/frameinfo.h"

namespace vidarc {

// A sink that decodes ahead at normal speed: it holds each decoded picture
// until the reader shows it. The reader sends frames a little before their
// time with QueueAhead (`token`, never 0, names the frame) and, when it
// would have queued a frame otherwise, shows its picture with ShowQueued or
// passes over it with DropQueued; it drops what it holds on a reverse, a
// step back, a seek and a stop. The player's reader calls every method.
class IAheadSink {
 public:
  virtual ~IAheadSink() = default;
  virtual void QueueAhead(const FrameInfo& info, const uint8_t* data, size_t n, RecCodec codec, uint32_t token) = 0;
  // `frameTime`: the frame's own second, the time its picture shows with.
  virtual void ShowQueued(int channel, uint32_t token, uint32_t frameTime) = 0;
  virtual void DropQueued(int channel, uint32_t token) = 0;
};

class CReadAhead {
 public:
  // The reader tops the frames kept up to kAheadMs of recorded time past
  // the picture shown once fewer than kRefillMs are left: a burst of about
  // three frames per channel at 30 a second.
  static constexpr int64_t kAheadMs = 150;
  static constexpr int64_t kRefillMs = 50;
  // Whatever the recorded times say (a clock set back repeats a stretch of
  // times, which would leave the reader "behind" for the whole stretch), no
  // more than this many frames of a channel, and bytes of all channels, are
  // kept: each kept frame becomes a held picture.
  static constexpr size_t kMaxFramesPerChannel = 6;
  static constexpr size_t kMaxBytes = size_t(4) << 20;

  struct Frame {
    FrameInfo info{};   // its camera name filled in
    uint32_t at = 0;    // its record's offset in the set
    uint32_t token = 0;
    int mark = 0;       // its watermark mark as read: 0 none, 1 whole, 2 changed
    bool decodable = true;  // its decoder could show it as it was sent
    size_t bytes = 0;   // its data
  };

  explicit CReadAhead(IAheadSink* sink) : m_pSink(sink) {}

  // Sends the frame to its decoding thread (held there) and keeps it.
  void Send(const FrameInfo& info, uint32_t at, int mark, bool decodable, const uint8_t* data, size_t n,
            RecCodec codec);
  bool Empty() const { return m_frames.empty(); }
  // Whether a frame of `channel` with `bytes` of data may be kept besides
  // those kept: within both bounds, or nothing kept at all.
  bool HasRoom(int channel, size_t bytes) const;
  size_t Kept(int channel) const { return channel >= 0 && channel < 16 ? m_perChannel[channel] : 0; }
  const Frame& Front() const { return m_frames.front(); }
  // Takes the oldest frame out.
  Frame Take();
  // The sink shows a frame taken out, or lets it go.
  void Show(const Frame& frame);
  void Drop(const Frame& frame);
  // Lets every frame kept go.
  void DropAll();
  // Recorded milliseconds from `shownMs` (brought within kAheadMs before
  // the oldest frame kept) to the newest frame kept; 0 when none is kept.
  int64_t LeadMs(int64_t shownMs) const;
  // Whether a frame at `shownMs` leaves the reader to top the frames up.
  bool NeedsRefill(int64_t shownMs) const { return LeadMs(shownMs) < kRefillMs; }

 private:
  IAheadSink* m_pSink;
  void Count(const Frame& frame, bool in);

  std::deque<Frame> m_frames;
  size_t m_perChannel[16] = {};
  size_t m_bytes = 0;
  uint32_t m_nextToken = 0;
};

}  // namespace vidarc
