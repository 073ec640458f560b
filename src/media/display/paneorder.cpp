#include "media/display/paneorder.h"

#include <cstdint>

namespace vidarc {

namespace {

bool ValidChannel(int c) { return c >= 0 && c < kMaxChannels; }

}  // namespace

CPaneOrder::CPaneOrder() {
  for (int i = 0; i < kMaxChannels; ++i) {
    m_nPaneOrder[i] = i;
  }
}

int CPaneOrder::GetPaneChannel(int position) const {
  return (position >= 0 && position < kMaxChannels) ? m_nPaneOrder[position].load() : -1;
}

int CPaneOrder::FindPanePosition(int channel) const {
  for (int p = 0; p < kMaxChannels; ++p)
    if (m_nPaneOrder[p] == channel) return p;
  return -1;
}

void CPaneOrder::SetPaneOrder(const int order[16]) {
  // A saved order that is not a permutation would hide channels for good;
  // such an order is refused.
  uint32_t seen = 0;
  for (int i = 0; i < kMaxChannels; ++i) {
    if (order[i] < 0 || order[i] >= kMaxChannels) return;
    seen |= 1u << order[i];
  }
  if (seen != 0xFFFF) return;
  for (int i = 0; i < kMaxChannels; ++i) m_nPaneOrder[i] = order[i];
}

void CPaneOrder::SwapPanes(int a, int b) {
  if (!ValidChannel(a) || !ValidChannel(b) || a == b) return;
  // Decoding threads read the order only to mark a pane for repainting; the
  // caller repaints both panes after the swap.
  const int ca = m_nPaneOrder[a].load();
  m_nPaneOrder[a] = m_nPaneOrder[b].load();
  m_nPaneOrder[b] = ca;
}

void CPaneOrder::ResetPaneOrder() {
  for (int i = 0; i < kMaxChannels; ++i) m_nPaneOrder[i] = i;
}

}  // namespace vidarc
