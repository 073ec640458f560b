#pragma once
// A seek into the gap after a segment lands on that segment's last frame,
// and the step after it shows each shown channel's last frame before the
// gap: the decoders run up to it from the key frames those frames are
// decoded from. What the local player's reader knows of such a run, in
// places (where a record lies in recorded order: the node's order, then
// the record's offset): the landing a step is still to take, the run's last
// record, whether it was reached, and each channel's first and last frame
// to queue.
//
// Threads: the player's picture reader alone.
#include <cstdint>

namespace vidarc {

class CGapRunUp {
 public:
  // A seek landed at `last`, a segment's last frame, past its last second
  // (0: the landing is in no gap).
  void Landed(uint32_t last) { m_landing = last; }
  // The landing a step takes, once (0: none).
  uint32_t TakeLanding() {
    const uint32_t at = m_landing;
    m_landing = 0;
    return at;
  }
  // A run up to the record at `to`, each channel's frames from `from` to
  // `last` queued (0: none of the channel).
  void Begin(uint64_t to, const uint64_t from[16], const uint64_t last[16]);
  void End() { m_to = 0; }
  // No landing to take, no run.
  void Reset() { m_landing = 0, m_to = 0; }
  bool Running() const { return m_to != 0; }
  uint64_t To() const { return m_to; }
  bool Reached() const { return m_reached; }
  // A record of `channel` at `place` is read in the run: whether it is the
  // run's last (noted as reached), and whether it is queued.
  bool Reach(uint64_t place);
  bool Queues(int channel, uint64_t place) const;

 private:
  uint32_t m_landing = 0;
  uint64_t m_to = 0;
  bool m_reached = false;
  uint64_t m_from[16] = {};
  uint64_t m_last[16] = {};
};

}  // namespace vidarc
