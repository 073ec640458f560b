#pragma once
// The local player's positioning rules over one segment of a set, kept
// apart from its threads so that they are checked on any bytes: each
// answer stays among the segment's own records and pairs, and every walk is
// bounded by them.
#include <cstdint>
#include <functional>

#include "recordings/recset.h"

namespace vidarc {

// The position slider over a recording's seconds [start, end], in whole
// seconds from its start: its range, at most INT32_MAX however far apart a
// damaged recording's times lie; a second's position on it, clamped to the
// range; and the second of a position, within the recorder's seconds.
int32_t SliderSpan(int32_t start, int32_t end);
int32_t SliderPosOf(int32_t start, int32_t end, int64_t t);
int32_t SecondAt(int32_t start, int64_t pos);

// The segment's last whole frame record (where reverse play starts and
// forward play rests at the end).
uint32_t LastFrameOf(const CRecSet& set, const RecSegment& s);

// Where a seek to second t lands: the frame of the pair of that second, or
// a neighbouring frame when the second has none; the segment's first frame
// when its pairs lead nowhere or the search was given up (`stop`).
uint32_t SeekLanding(const CRecSet& set, const RecSegment& s, int32_t t, const RecStop& stop = {});

// What the decoders run through so that each of some channels shows its
// last frame at or before a record (a step into the gap after it): per
// channel its last frame there and the key frame that frame is decoded
// from. Places are a hop (0: the record's own segment, k: the k-th segment
// before it in play order) and a record's offset in that segment's set.
struct RunUpPlan {
  struct Place {
    uint32_t hop = 0;
    uint32_t at = 0;
  };
  uint16_t keyed = 0;  // the channels whose key frame was found
  Place last[16];      // each channel's last frame (of the keyed ones)
  Place key[16];       // the key frame it is decoded from
  Place start;         // the earliest key frame: where the run begins
};
// The segment before hop k's (k >= 1) within the same recording, with its
// set; false when there is none.
using SegmentBefore = std::function<bool(uint32_t hop, const CRecSet** set, const RecSegment** seg)>;
// Walks back from the record at `at` (the run's last) through its segment
// and those before it, until every channel of `wanted` has its key frame or
// `limit` records were read; a channel without a key frame in that stretch
// is left out. Back links lead to earlier records only, so each segment's
// walk ends at its first record at the latest.
RunUpPlan PlanRunUp(const CRecSet& set, const RecSegment& s, uint32_t at, uint16_t wanted,
                    const SegmentBefore& before, size_t limit);

// The audio record beside a frame: from the pair of the frame's second
// (frameMs / 1000) on, among the segment's own pairs, the first whose frame
// record is at or after the frame's; its audio record (the segment's first
// when the pair names none of the segment). False when the pairs run out.
bool FindAudioStart(const CRecSet& set, const RecSegment& s, int64_t frameMs, uint32_t frameOffset, uint32_t* aud);

}  // namespace vidarc
