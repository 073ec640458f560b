/*
 * Keeps the transfer strip's rules apart from its widget: Begin, Position and End track whether a
 * strip is shown and its KB figures, Scaled fits those figures into the bar's int range,
 * StopOfStrip picks what Stop ends, and SnapToPlace pulls a window against nearby edges.
 */
#include "search/transferstrip.h"

#include <algorithm>
#include <climits>

namespace vidarc {

bool TransferStripState::Begin(uint32_t totalKB, bool connected) {
  // The refusal leaves the state as it was, so a strip already shown stays shown.
  if (m_job == TransferJob::kDownload && !connected) return false;
  m_bShown = true;
  m_nTotalKB = totalKB;
  m_nDoneKB = 0;
  return true;
}

bool TransferStripState::Position(uint32_t doneKB) {
  if (!m_bShown) return false;
  m_nDoneKB = doneKB;
  return true;
}

bool TransferStripState::End() {
  const bool was = m_bShown;
  m_bShown = false;
  m_nTotalKB = 0;
  m_nDoneKB = 0;
  return was;
}

int TransferStripState::Scaled(uint32_t kb) const {
  uint32_t total = m_nTotalKB;
  // Halves both figures together, so their ratio survives. A total of 3,000,000,000 halves once to
  // 1,500,000,000, and a done of 3,000,000,000 becomes the same. The min then caps done at the
  // total.
  while (total > uint32_t(INT_MAX)) {
    total >>= 1;
    kb >>= 1;
  }
  return int(std::min(kb, total));
}

int TransferStripState::BarMax() const { return Scaled(m_nTotalKB); }

int TransferStripState::BarPos() const { return Scaled(m_nDoneKB); }

StripStop StopOfStrip(TransferJob job, bool connected) {
  StripStop s;
  if (job == TransferJob::kDownload)
    s.stopTransfer = connected;
  else
    s.stopCopy = true;
  return s;
}

WindowPlace SnapToPlace(WindowPlace w, const PlaceEdges& place) {
  if (w.x < place.left + 20) w.x = place.left;
  if (w.y < place.top + 20) w.y = place.top;
  if (w.x + w.cx > place.right - 20) w.x = place.right - w.cx;
  if (w.y + w.cy > place.bottom - 20) w.y = place.bottom - w.cy;
  return w;
}

}  // namespace vidarc
