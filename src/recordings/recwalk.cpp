#include "recordings/recwalk.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "util/bytes.h"

namespace vidarc {

namespace {

// Pairs a walk reads at once (32 KB): between two stretches it asks its
// RecStop.
constexpr uint32_t kWalkStretch = 4096;

// What walks of a segment's pairs found, by the set's files (their
// identity) and the segment: the seconds it holds, and whether its times
// ascend. At most kEntries are kept, the oldest forgotten first.
struct WalkFacts {
  bool held = false;  // first and last known
  int32_t first = 0, last = 0;
  int8_t ascends = -1;  // -1 not known, 0 no, 1 yes
};

class WalkMemo {
 public:
  static constexpr size_t kEntries = 4096;
  bool Find(const std::string& key, WalkFacts* out) {
    if (key.empty()) return false;
    std::lock_guard<std::mutex> l(m_lock);
    const auto it = m_facts.find(key);
    if (it == m_facts.end()) return false;
    *out = it->second;
    return true;
  }
  void Note(const std::string& key, const std::function<void(WalkFacts&)>& edit) {
    if (key.empty()) return;
    std::lock_guard<std::mutex> l(m_lock);
    auto [it, added] = m_facts.try_emplace(key);
    edit(it->second);
    if (!added) return;
    m_order.push_back(key);
    if (m_order.size() > kEntries) {
      m_facts.erase(m_order.front());
      m_order.pop_front();
    }
  }

 private:
  std::mutex m_lock;
  std::map<std::string, WalkFacts> m_facts;
  std::deque<std::string> m_order;  // oldest first
};

WalkMemo& Memo() {
  static WalkMemo memo;
  return memo;
}

// Decides, in recorded order and at most one pair behind the walk, which
// pairs' frame times the segment's index accounts for: its block's first
// or last second, or a time the pair before it goes on to, or the pair after
// it goes on from, within kAccountedSeconds (the writer pairs the first
// frame of each second it meets, so a time that neither neighbour comes
// near is a damaged one). `take(k, t)` is told of each such pair.
class AccountedTimes {
 public:
  using Take = std::function<void(uint32_t k, int32_t t)>;
  AccountedTimes(const RecSegment& s, Take take) : m_start(s.start), m_end(s.end), m_take(std::move(take)) {}
  void Next(uint32_t k, int32_t t, bool whole) {
    if (m_pending && whole && Near(m_pendingTime, t)) m_take(m_pendingAt, m_pendingTime);
    m_pending = false;
    if (!whole) {
      m_havePrev = false;
      return;
    }
    if (t == m_start || t == m_end || (m_havePrev && Near(m_prev, t)))
      m_take(k, t);
    else
      m_pending = true, m_pendingAt = k, m_pendingTime = t;
    m_havePrev = true;
    m_prev = t;
  }

 private:
  static bool Near(int32_t before, int32_t after) {
    const int64_t d = int64_t(after) - before;
    return d >= 1 && d <= kAccountedSeconds;
  }
  const int32_t m_start, m_end;
  const Take m_take;
  bool m_havePrev = false;
  int32_t m_prev = 0;
  bool m_pending = false;
  uint32_t m_pendingAt = 0;
  int32_t m_pendingTime = 0;
};

// The frame records a walk looks at: those that lie close after the one
// before (the frames of a long pair table often do) come from one read of
// a window of the file, the others are read alone.
class WalkReader {
 public:
  static constexpr size_t kWindow = 64 * 1024;
  static constexpr uint64_t kNear = 8 * 1024;
  explicit WalkReader(const IRecSource& file) : m_file(file) {}
  bool ReadAt(uint64_t offset, uint8_t* out, size_t n) {
    const bool near = m_any && offset > m_last && offset - m_last <= kNear;
    m_any = true;
    m_last = offset;
    if (m_size && offset >= m_at && n <= m_size && offset - m_at <= m_size - n) {
      std::memcpy(out, m_bytes.data() + (offset - m_at), n);
      return true;
    }
    const uint64_t size = m_file.Size();
    if (!near || offset >= size || size - offset < n) return m_file.ReadAt(offset, out, n);
    const size_t len = size_t(std::min<uint64_t>(kWindow, size - offset));
    m_bytes.resize(kWindow);
    m_size = 0;
    if (!m_file.ReadAt(offset, m_bytes.data(), len)) return m_file.ReadAt(offset, out, n);
    m_at = offset;
    m_size = len;
    std::memcpy(out, m_bytes.data(), n);
    return true;
  }

 private:
  const IRecSource& m_file;
  std::vector<uint8_t> m_bytes;
  uint64_t m_at = 0;
  size_t m_size = 0;
  uint64_t m_last = 0;
  bool m_any = false;
};

// The time of the frame record at offset, when it is whole below limit
// (read through a walk's reader).
bool FrameTime(WalkReader& frames, uint64_t offset, uint64_t limit, int32_t* time) {
  // The header's first words: the tag, the magic, the time and the length.
  constexpr size_t kHead = 32;
  if (offset < kDataRecordsAt || offset > limit || limit - offset < kFrameRecordHeaderSize) return false;
  uint8_t raw[kHead];
  if (!frames.ReadAt(offset, raw, sizeof raw)) return false;
  if (GetBE32(raw + 16) != kFrameRecordMagic) return false;
  if (GetBE32(raw + 28) > limit - offset - kFrameRecordHeaderSize) return false;
  *time = int32_t(GetBE32(raw + 24));
  return true;
}

}  // namespace

bool CPairWalk::PairAt(const RecSegment& s, uint32_t k, IndexPair* out) const {
  if (k >= s.pairCount) return false;
  uint8_t raw[kIndexPairSize];
  if (!m_idx.ReadAt(s.pairOffset + uint64_t(kIndexPairSize) * k, raw, sizeof raw)) return false;
  *out = DecodeIndexPair(raw);
  return true;
}

bool CPairWalk::PairTime(const RecSegment& s, uint32_t k, int32_t* time) const {
  IndexPair p;
  FrameRecordHeader h;
  if (!PairAt(s, k, &p) || p.vid < s.vidBegin || !WholeFrameAt(m_vid, p.vid, s.vidEnd, &h)) return false;
  *time = int32_t(h.time);
  return true;
}

bool CPairWalk::FindHeldSeconds(RecSegment& s, const RecStop& stop) const {
  s.first = std::min(s.start, s.end);
  s.last = std::max(s.start, s.end);
  // Times that only go on pair each second at most once.
  s.goesBack = s.end < s.start || int64_t(s.pairCount) > int64_t(s.end) - s.start + 1;
  if (!s.goesBack) return true;
  const std::string key = WalkKey(s);
  WalkFacts known;
  if (Memo().Find(key, &known) && known.held) {
    s.first = known.first;
    s.last = known.last;
    return true;
  }
  int32_t first = s.first, last = s.last;
  AccountedTimes times(s, [&](uint32_t, int32_t t) {
    first = std::min(first, t);
    last = std::max(last, t);
  });
  if (!WalkPairs(s, stop, [&](uint32_t k, const IndexPair&, int32_t t, bool whole) {
        times.Next(k, t, whole);
        return true;
      }))
    return false;
  times.Next(s.pairCount, 0, false);
  s.first = first;
  s.last = last;
  Memo().Note(key, [&](WalkFacts& f) {
    f.held = true;
    f.first = first;
    f.last = last;
    f.ascends = 0;
  });
  return true;
}

std::string CPairWalk::WalkKey(const RecSegment& s) const {
  if (m_identity.empty()) return {};
  return m_identity + "#" + std::to_string(s.slot) + ":" + std::to_string(s.pairOffset) + ":" +
         std::to_string(s.pairCount) + ":" + std::to_string(s.vidBegin) + ":" + std::to_string(s.vidEnd);
}

bool CPairWalk::WalkPairs(const RecSegment& s, const RecStop& stop, const PairVisit& visit) const {
  std::vector<uint8_t> table(size_t(std::min(s.pairCount, kWalkStretch)) * kIndexPairSize);
  WalkReader frames(m_vid);
  for (uint32_t from = 0; from < s.pairCount; from += kWalkStretch) {
    if (StopAsked(stop)) return false;
    const uint32_t n = std::min(kWalkStretch, s.pairCount - from);
    const bool stretch =
        m_idx.ReadAt(s.pairOffset + uint64_t(kIndexPairSize) * from, table.data(), size_t(n) * kIndexPairSize);
    for (uint32_t i = 0; i < n; ++i) {
      IndexPair p{};
      // A stretch that cannot be read is taken pair by pair.
      bool ok = stretch;
      if (stretch)
        p = DecodeIndexPair(table.data() + size_t(kIndexPairSize) * i);
      else
        ok = PairAt(s, from + i, &p);
      int32_t t = 0;
      const bool whole = ok && p.vid >= s.vidBegin && FrameTime(frames, p.vid, s.vidEnd, &t);
      if (!visit(from + i, p, t, whole)) return true;
    }
  }
  return true;
}

int64_t CPairWalk::FindSecond(const RecSegment& s, int32_t t, IndexPair* out, const RecStop& stop) const {
  if (s.pairCount == 0) return -1;
  WalkFacts known;
  const bool memo = Memo().Find(WalkKey(s), &known);
  // The times do not ascend with the pairs: each is looked at.
  if (s.goesBack || (memo && known.ascends == 0)) {
    const int64_t k = WalkSecond(s, t, stop);
    return k >= 0 && PairAt(s, uint32_t(k), out) ? k : -1;
  }
  auto timeAt = [&](int64_t k, int32_t* tm) { return PairTime(s, uint32_t(k), tm); };
  int64_t k = std::clamp<int64_t>(int64_t(t) - s.start, 0, int64_t(s.pairCount) - 1);
  int32_t tk = 0;
  const bool landed = timeAt(k, &tk);
  if (landed) {
    // Back while the pair before is still at or after t, then on while
    // this one is before it: each pair is visited at most once.
    while (tk >= t && k > 0) {
      int32_t tp;
      if (!timeAt(k - 1, &tp) || tp < t) break;
      --k;
      tk = tp;
    }
    while (tk < t && k + 1 < int64_t(s.pairCount)) {
      int32_t tn;
      if (!timeAt(k + 1, &tn)) break;
      ++k;
      tk = tn;
    }
  }
  // A landing off second t within the segment's span is a gap, or times
  // that went back without the segment saying so (fewer pairs than seconds
  // and an end after its start): unless the segment is known to ascend,
  // the pairs tell.
  if (landed && tk != t && t >= s.first && t <= s.last && !(memo && known.ascends == 1)) {
    k = WalkSecond(s, t, stop);
    if (k < 0) return -1;
    // Second t found elsewhere than where ascending times put it.
    int32_t found;
    if (timeAt(k, &found) && found == t) Memo().Note(WalkKey(s), [](WalkFacts& f) { f.ascends = 0; });
  }
  if (!PairAt(s, uint32_t(k), out)) return -1;
  return k;
}

int64_t CPairWalk::WalkSecond(const RecSegment& s, int32_t t, const RecStop& stop) const {
  int64_t at = -1, before = -1;
  int32_t atTime = 0, beforeTime = 0;
  AccountedTimes times(s, [&](uint32_t k, int32_t tk) {
    if (tk >= t && (at < 0 || tk < atTime)) at = k, atTime = tk;
    if (tk < t && (before < 0 || tk > beforeTime)) before = k, beforeTime = tk;
  });
  bool ascends = true, any = false, found = false;
  int32_t lastTime = 0;
  const bool done = WalkPairs(s, stop, [&](uint32_t k, const IndexPair&, int32_t tk, bool whole) {
    if (whole) {
      if (any && tk <= lastTime) ascends = false;
      any = true;
      lastTime = tk;
    }
    times.Next(k, tk, whole);
    // The first pair of second t in recorded order ends the search.
    found = at >= 0 && atTime == t;
    return !found;
  });
  if (!done) return -2;
  if (!found) {
    times.Next(s.pairCount, 0, false);
    // Every pair was read: whether its times ascend is known.
    Memo().Note(WalkKey(s), [&](WalkFacts& f) { f.ascends = ascends ? 1 : 0; });
  }
  return at >= 0 ? at : before >= 0 ? before : 0;
}

}  // namespace vidarc
