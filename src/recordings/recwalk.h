#pragma once
// The walks over a segment's pair table: the pair of a second, and the
// seconds a segment whose clock went back holds.
//
// A segment whose clock went back has its pairs walked: each pair's frame
// time counts for the seconds it holds when its index accounts for it (its
// block's first or last second, or a time the pair before or after it goes
// on from or to within kAccountedSeconds), so that one damaged frame time
// does not widen it. A walk grows with the pair table: it reads the table a
// stretch at a time into a buffer of its own (bounded), asks its RecStop
// between stretches and gives up once it holds; what a walk of a set's
// files on disk found is remembered by the files' identity, so that the
// panels, the play list, the player and its sound pay one walk per version
// of a set (a bounded memo, shared by every thread under a lock of its
// own).
#include <cstdint>
#include <functional>
#include <string>

#include "recordings/recsegment.h"

namespace vidarc {

class CPairWalk {
 public:
  // Over a set's .idx and .vid; `identity` names the files on disk (empty:
  // a set held in memory, whose walks are not remembered). All three
  // outlive the walk.
  CPairWalk(const IRecSource& idx, const IRecSource& vid, const std::string& identity)
      : m_idx(idx), m_vid(vid), m_identity(identity) {}

  // Pair k of a segment (k < pairCount).
  bool PairAt(const RecSegment& s, uint32_t k, IndexPair* out) const;
  // The pair of second t of a segment (CRecSet::FindSecond): its index, -1
  // when the segment has no pair or the walk was given up.
  int64_t FindSecond(const RecSegment& s, int32_t t, IndexPair* out, const RecStop& stop) const;
  // The seconds the segment holds (first, last, goesBack); false when the
  // walk was given up.
  bool FindHeldSeconds(RecSegment& s, const RecStop& stop) const;

 private:
  // The time of the frame of pair k, when it is a whole frame of the segment.
  bool PairTime(const RecSegment& s, uint32_t k, int32_t* time) const;
  // Walks the segment's pairs in recorded order, reading the table a
  // stretch at a time: `visit(k, pair, time, whole)` for each (`whole`
  // false, `time` 0, when its frame is not a whole frame of the segment)
  // until it returns false. False when `stop` held first.
  using PairVisit = std::function<bool(uint32_t k, const IndexPair& p, int32_t time, bool whole)>;
  bool WalkPairs(const RecSegment& s, const RecStop& stop, const PairVisit& visit) const;
  // What a walk of the segment's pairs is remembered by (empty: not
  // remembered).
  std::string WalkKey(const RecSegment& s) const;
  // The walk of FindSecond over the pairs; -2 when given up. Learns
  // whether the segment's times ascend when it reads them all.
  int64_t WalkSecond(const RecSegment& s, int32_t t, const RecStop& stop) const;

  const IRecSource& m_idx;
  const IRecSource& m_vid;
  const std::string& m_identity;
};

}  // namespace vidarc
