#pragma once
// What the pieces of the file set's reader share: a file of a set read at
// offsets, what a long read asks between its stretches, a segment as its
// index block and pairs describe it, and the checks that a frame or an
// audio record lies whole in a file below a bound, whatever its bytes say.
#include <cstdint>
#include <functional>

#include "net/recformat.h"

namespace vidarc {

// One file of a set, read at offsets.
class IRecSource {
 public:
  virtual ~IRecSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly n bytes at offset; false when they are not all there.
  virtual bool ReadAt(uint64_t offset, uint8_t* out, size_t n) const = 0;
};

// What a long read asks between its stretches: true once it is to give up
// (a window closing, Quit, a newer request). Empty: never.
using RecStop = std::function<bool()>;
inline bool StopAsked(const RecStop& stop) { return stop && stop(); }

// How far (seconds) the pair before or after a pair may lie in time for
// its frame's time to count as one its index accounts for.
constexpr int32_t kAccountedSeconds = 3600;

struct RecOpenOptions {
  bool withAudio = true;  // the sound file too
  // The seconds its segments whose clock went back hold (RecSegment::first
  // and last), a walk of their pairs; without, a look at the segments
  // alone, first and last are their blocks'.
  bool heldSeconds = true;
  RecStop stop;
};

struct RecSegment {
  int32_t start = 0;          // recorder seconds, from its index block: its
  int32_t end = 0;            // first and last frame's
  // The earliest and latest second its frames hold: start and end, unless
  // its times go back (a clock set back while it was written: its end
  // before its start, or more pairs than seconds between them), when the
  // frames of its pairs tell (a writer pairs the first frame of every
  // second that differs from the last one paired).
  int32_t first = 0;
  int32_t last = 0;
  bool goesBack = false;
  uint32_t pairOffset = 0;    // .idx offset of its first pair
  uint32_t pairCount = 0;     // its pairs that point at readable frames
  uint16_t videoMask = 0;     // vid_enc_chs AND the mask at 44
  uint16_t audioMask = 0;     // audio_channels AND the mask at 44
  uint32_t eventMask = 0;
  uint8_t kind = 0;           // byte 50 of its last frame record
  uint32_t vidBegin = 0;      // its frame records: [vidBegin, vidEnd)
  uint32_t vidEnd = 0;
  uint32_t audBegin = 0;      // its audio records: [audBegin, audEnd)
  uint32_t audEnd = 0;
  uint32_t slot = 0;          // its index block's slot
  IndexBlock block;           // as stored
  bool HasAudio() const { return audioMask != 0 && audBegin != audEnd; }
};

// Whether a whole frame record (its header with the frame magic, and its
// data) lies in the .vid at `offset`, below `limit`; its header.
bool WholeFrameAt(const IRecSource& vid, uint64_t offset, uint64_t limit, FrameRecordHeader* head);
// The same for an audio record in the .aud (none without one), its
// length fitting its mask.
bool WholeAudioAt(const IRecSource* aud, uint64_t offset, uint64_t limit, AudioRecordHeader* head);

}  // namespace vidarc
