/*
 * Records a seek's run-up through a gap. Begin copies each channel's queued span and clears the
 * reached flag, Reach marks the run's last record once it is read, and Queues tests a record
 * against its channel's span.
 */
#include "recordings/playrunup.h"

namespace vidarc {

void CGapRunUp::Begin(uint64_t to, const uint64_t from[16], const uint64_t last[16]) {
  for (int c = 0; c < 16; ++c) {
    m_from[c] = from[c];
    m_last[c] = last[c];
  }
  m_to = to;
  m_reached = false;
}

bool CGapRunUp::Reach(uint64_t place) {
  if (place != m_to) return false;
  m_reached = true;
  return true;
}

bool CGapRunUp::Queues(int channel, uint64_t place) const {
  const int c = channel & 15;
  // A span whose start is 0 queues nothing. The bounds are inclusive, so both the span's first and
  // last frames are queued.
  return m_from[c] && place >= m_from[c] && place <= m_last[c];
}

}  // namespace vidarc
