#include "recordings/playwalk.h"

#include "util/frameinfo.h"

namespace vidarc {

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

uint32_t SeekLanding(const CRecSet& set, const RecSegment& s, int32_t t) {
  // Past the segment's latest second (a gap before the next segment): its
  // last frame is the neighbour, not the first of its last second.
  if (t > s.last) return LastFrameOf(set, s);
  IndexPair p;
  if (set.FindSecond(s, t, &p) >= 0 && p.vid >= s.vidBegin && p.vid < s.vidEnd && set.ReadFrame(p.vid, nullptr))
    return p.vid;
  return s.vidBegin;
}

uint32_t KeyFrameBefore(const CRecSet& set, const RecSegment& s, uint32_t at) {
  FrameRecordHeader h;
  if (!set.ReadFrame(at, &h)) return s.vidBegin;
  const int channel = FrameChannel(h);
  // Back links lead to earlier records only (PrevFrame checks), so the walk
  // ends at the segment's first record at the latest.
  for (uint32_t cur = at;;) {
    FrameInfo fi{};
    ParseFrameDescriptor(h.descriptor, &fi);
    if (FrameChannel(h) == channel && fi.frameType == 0) return cur;
    uint32_t prev = 0;
    if (!set.PrevFrame(s, cur, &prev) || !set.ReadFrame(prev, &h)) return s.vidBegin;
    cur = prev;
  }
}

bool FindAudioStart(const CRecSet& set, const RecSegment& s, int64_t frameMs, uint32_t frameOffset, uint32_t* aud) {
  if (s.pairCount == 0) return false;
  int64_t k = frameMs / 1000 - s.start;
  if (k < 0) k = 0;
  if (k >= int64_t(s.pairCount)) k = int64_t(s.pairCount) - 1;
  IndexPair p;
  for (; k < int64_t(s.pairCount); ++k) {
    if (!set.PairAt(s, uint32_t(k), &p)) return false;
    if (p.vid >= frameOffset) {
      *aud = p.aud >= s.audBegin && p.aud < s.audEnd ? p.aud : s.audBegin;
      return true;
    }
  }
  return false;
}

}  // namespace vidarc
