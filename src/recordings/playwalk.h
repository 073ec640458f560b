#pragma once
// The local player's positioning rules over one segment of a set, kept
// apart from its threads so that they are checked on any bytes: each
// answer stays among the segment's own records and pairs, and every walk is
// bounded by them.
#include <cstdint>

#include "recordings/recset.h"

namespace vidarc {

// The segment's last whole frame record (where reverse play starts and
// forward play rests at the end).
uint32_t LastFrameOf(const CRecSet& set, const RecSegment& s);

// Where a seek to second t lands: the frame of the pair of that second, or
// a neighbouring frame when the second has none; the segment's first frame
// when its pairs lead nowhere.
uint32_t SeekLanding(const CRecSet& set, const RecSegment& s, int32_t t);

// Where the decoders start to show the frame record at `at`: the key frame
// of its channel that it is decoded from (the record itself when it is
// one, else the nearest one before it among the segment's records), or the
// segment's first record when none lies before it.
uint32_t KeyFrameBefore(const CRecSet& set, const RecSegment& s, uint32_t at);

// The audio record beside a frame: from the pair of the frame's second
// (frameMs / 1000) on, among the segment's own pairs, the first whose frame
// record is at or after the frame's; its audio record (the segment's first
// when the pair names none of the segment). False when the pairs run out.
bool FindAudioStart(const CRecSet& set, const RecSegment& s, int64_t frameMs, uint32_t frameOffset, uint32_t* aud);

}  // namespace vidarc
