// libFuzzer target: a recording set's three files, whatever their bytes,
// through the set reader every local reader uses: opening, segment bounds,
// every frame forward and back, the seconds of each segment, every audio
// record and its blocks, camera names; and the local player's walks: its
// reverse walk from the segment's last frame, where its seeks land and
// where its sound starts beside a frame. Nothing may be read outside the
// files; every frame and record handed out must lie inside its segment.
// The input format is described in recset_input.h.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "recordings/playwalk.h"
#include "recordings/recset.h"
#include "recset_input.h"

using namespace vidarc;

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "recset_fuzz: %s\n", what);
  __builtin_trap();
}

volatile uint8_t g_sink;  // keeps the bytes read alive

// Walks are bounded by the records a file can hold.
constexpr int kMaxSteps = 100000;

void Walk(const CRecSet& set) {
  uint8_t sum = 0;
  for (const RecSegment& s : set.Segments()) {
    if (s.vidBegin < 64 || s.vidBegin >= s.vidEnd || s.vidEnd > set.VideoEnd()) Fail("segment outside the video");
    if (s.audBegin > s.audEnd || s.audEnd > set.AudioEnd()) Fail("segment outside the audio");
    uint32_t at = s.vidBegin, last = at;
    int steps = 0;
    FrameRecordHeader h;
    std::vector<uint8_t> data;
    for (;;) {
      if (!set.ReadFrame(at, &h, &data)) Fail("a segment's frame does not read");
      if (uint64_t(at) + 192 + data.size() > s.vidEnd) Fail("frame past its segment");
      for (uint8_t b : CameraNameOf(h)) sum ^= b;
      last = at;
      if (!set.NextFrame(s, at, &at) || ++steps > kMaxSteps) break;
      if (at <= last) Fail("no progress forward");
    }
    for (steps = 0; steps < kMaxSteps; ++steps) {
      uint32_t prev;
      if (!set.PrevFrame(s, last, &prev)) break;
      if (prev >= last || prev < s.vidBegin) Fail("back link outside its segment");
      last = prev;
    }
    const int64_t lo = s.start, hi = s.end;
    for (int64_t t64 : {lo, hi, lo + (hi - lo) / 2, lo - 1, hi + 1}) {
      const int32_t t = int32_t(std::clamp<int64_t>(t64, INT32_MIN, INT32_MAX));
      IndexPair p;
      if (set.FindSecond(s, t, &p) >= 0 && (p.vid < s.vidBegin || p.vid >= s.vidEnd) && s.pairCount > 0) {
        // A pair may point anywhere in a damaged file; reading it must be safe.
        set.ReadFrame(p.vid, &h);
      }
    }
    // The player's reverse walk: from the last frame back to the first,
    // each record once.
    const uint32_t end = LastFrameOf(set, s);
    if (end < s.vidBegin || end >= s.vidEnd || !set.ReadFrame(end, nullptr)) Fail("last frame outside its segment");
    last = end;
    for (steps = 0; steps < kMaxSteps; ++steps) {
      uint32_t prev;
      if (!set.PrevFrame(s, last, &prev)) break;
      if (prev >= last) Fail("reverse walk does not go back");
      last = prev;
    }
    // The run-up to the last frame (a step into the gap after it) starts
    // on one of the segment's records at or before it.
    const RunUpPlan runUp = PlanRunUp(set, s, end, 0xFFFF, nullptr, kMaxSteps);
    if (runUp.start.hop != 0 || runUp.start.at < s.vidBegin || runUp.start.at > end)
      Fail("run-up starts outside its segment");
    for (int64_t t64 : {lo, hi, lo + (hi - lo) / 3, lo - 5, hi + 5}) {
      const int32_t t = int32_t(std::clamp<int64_t>(t64, INT32_MIN, INT32_MAX));
      const uint32_t landing = SeekLanding(set, s, t);
      if (landing < s.vidBegin || landing >= s.vidEnd) Fail("seek lands outside its segment");
      FrameRecordHeader lh;
      if (!set.ReadFrame(landing, &lh) && landing != s.vidBegin) Fail("seek lands on no frame");
      uint32_t aud = 0;
      if (FindAudioStart(set, s, int64_t(lh.time) * 1000, landing, &aud) && s.HasAudio() &&
          (aud < s.audBegin || aud >= s.audEnd))
        Fail("sound starts outside its segment");
    }
    if (!s.HasAudio()) continue;
    at = s.audBegin;
    AudioRecordHeader a;
    std::vector<uint8_t> blocks;
    for (steps = 0; steps < kMaxSteps && set.ReadAudio(at, &a, &blocks); ++steps) {
      for (int c = 0; c < 16; ++c)
        if (const uint8_t* b = CRecSet::AudioBlockOf(a, blocks, c)) sum ^= b[0] ^ b[47];
      last = at;
      if (!set.NextAudio(s, at, &at)) break;
      if (at <= last) Fail("no progress in audio");
    }
  }
  g_sink = sum;
}

// Bytes of the input, read in place.
class SpanSource : public IRecSource {
 public:
  SpanSource(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
  uint64_t Size() const override { return m_n; }
  bool ReadAt(uint64_t offset, uint8_t* out, size_t n) const override {
    if (offset > m_n || n > m_n - offset) return false;
    if (n) std::memcpy(out, m_p + offset, n);
    return true;
  }

 private:
  const uint8_t* m_p;
  size_t m_n;
};

// The index: its head, zeros up to the pairs (when padded), its tail.
class IndexSource : public IRecSource {
 public:
  explicit IndexSource(const recfuzz::SetFiles& f)
      : m_f(f), m_gapEnd(f.padded ? recfuzz::kSlotsEnd : f.headSize) {}
  uint64_t Size() const override { return m_gapEnd + m_f.tailSize; }
  bool ReadAt(uint64_t offset, uint8_t* out, size_t n) const override {
    if (offset > Size() || n > Size() - offset) return false;
    // By runs: the head, the zeros, the tail (an opening reads the index
    // whole).
    const uint64_t end = offset + n;
    for (uint64_t at = offset; at < end;) {
      const uint64_t stop = at < m_f.headSize ? std::min<uint64_t>(end, m_f.headSize)
                            : at < m_gapEnd  ? std::min<uint64_t>(end, m_gapEnd)
                                             : end;
      uint8_t* to = out + (at - offset);
      if (at < m_f.headSize)
        std::memcpy(to, m_f.head + at, size_t(stop - at));
      else if (at < m_gapEnd)
        std::memset(to, 0, size_t(stop - at));
      else
        std::memcpy(to, m_f.tail + (at - m_gapEnd), size_t(stop - at));
      at = stop;
    }
    return true;
  }

 private:
  recfuzz::SetFiles m_f;
  uint64_t m_gapEnd;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const recfuzz::SetFiles f = recfuzz::Unpack(data, size);
  if (!f.ok) return 0;
  CRecSet set;
  if (set.Open(std::make_unique<IndexSource>(f), std::make_unique<SpanSource>(f.vid, f.vidSize),
               f.hasAud ? std::make_unique<SpanSource>(f.aud, f.audSize) : nullptr))
    Walk(set);
  return 0;
}
