#include "recordings/playwalk.h"

#include <algorithm>
#include <limits>

#include "util/frameinfo.h"

namespace vidarc {

int32_t SliderSpan(int32_t start, int32_t end) {
  return int32_t(std::clamp<int64_t>(int64_t(end) - start, 0, std::numeric_limits<int32_t>::max()));
}

int32_t SliderPosOf(int32_t start, int32_t end, int64_t t) {
  return int32_t(std::clamp<int64_t>(t - start, 0, SliderSpan(start, end)));
}

int32_t SecondAt(int32_t start, int64_t pos) {
  return int32_t(std::clamp<int64_t>(start + pos, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

uint32_t LastFrameOf(const CRecSet& set, const RecSegment& s) {
  uint32_t at = s.vidBegin;
  IndexPair p;
  // The last pair's frame, then on to the segment's end.
  if (s.pairCount && set.PairAt(s, s.pairCount - 1, &p) && p.vid >= s.vidBegin && p.vid < s.vidEnd &&
      set.ReadFrame(p.vid, nullptr))
    at = p.vid;
  for (uint32_t n; set.NextFrame(s, at, &n) && n > at;) at = n;
  return at;
}

uint32_t SeekLanding(const CRecSet& set, const RecSegment& s, int32_t t, const RecStop& stop) {
  // Past the segment's latest second (a gap before the next segment): its
  // last frame is the neighbour, not the first of its last second.
  if (t > s.last) return LastFrameOf(set, s);
  IndexPair p;
  if (set.FindSecond(s, t, &p, stop) >= 0 && p.vid >= s.vidBegin && p.vid < s.vidEnd && set.ReadFrame(p.vid, nullptr))
    return p.vid;
  return s.vidBegin;
}

RunUpPlan PlanRunUp(const CRecSet& set, const RecSegment& s, uint32_t at, uint16_t wanted,
                    const SegmentBefore& before, size_t limit) {
  RunUpPlan plan;
  plan.start = {0, at};
  uint16_t seen = 0;
  const CRecSet* cur = &set;
  const RecSegment* seg = &s;
  uint32_t hop = 0;
  for (size_t read = 0; read < limit && (plan.keyed & wanted) != wanted; ++read) {
    FrameRecordHeader h;
    if (cur->ReadFrame(at, &h)) {
      FrameInfo fi{};
      ParseFrameDescriptor(h.descriptor, &fi);
      const int ch = FrameChannel(h);
      const uint16_t bit = uint16_t(1u << ch);
      if ((wanted & bit) && !(plan.keyed & bit)) {
        if (!(seen & bit)) plan.last[ch] = {hop, at};
        seen = uint16_t(seen | bit);
        if (fi.frameType == 0) {
          plan.key[ch] = plan.start = {hop, at};
          plan.keyed = uint16_t(plan.keyed | bit);
        }
      }
    }
    uint32_t prev = 0;
    if (cur->PrevFrame(*seg, at, &prev)) {
      at = prev;
      continue;
    }
    if (!before || !before(hop + 1, &cur, &seg)) break;
    ++hop;
    at = LastFrameOf(*cur, *seg);
  }
  return plan;
}

bool FindAudioStart(const CRecSet& set, const RecSegment& s, int64_t frameMs, uint32_t frameOffset, uint32_t* aud) {
  if (s.pairCount == 0) return false;
  int64_t k = frameMs / 1000 - s.start;
  if (k < 0) k = 0;
  if (k >= int64_t(s.pairCount)) k = int64_t(s.pairCount) - 1;
  // The pairs' frame records go on with the pairs (the writer appends
  // both), so the first at or after the frame's is found by halving: a
  // segment whose clock went back has its frame's pair anywhere.
  uint32_t lo = uint32_t(k), hi = s.pairCount;
  IndexPair p;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (!set.PairAt(s, mid, &p)) return false;
    if (p.vid >= frameOffset)
      hi = mid;
    else
      lo = mid + 1;
  }
  if (lo >= s.pairCount || !set.PairAt(s, lo, &p)) return false;
  *aud = p.aud >= s.audBegin && p.aud < s.audEnd ? p.aud : s.audBegin;
  return true;
}

}  // namespace vidarc
