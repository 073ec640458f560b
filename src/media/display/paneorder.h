#pragma once
// The display's pane order: which channel each position of the layouts
// shows. The display (CScreenCore) owns one; a saved arrangement, a pane
// dropped on another and the end of every channel change it.
//
// Threads: the order is changed on the user-interface thread. Decoding
// threads read it (through Publish) to find the pane of a channel: each
// position is an atomic, so a reader sees a position's old or new channel,
// never a torn one. A swap is two stores; the caller repaints both panes
// after it.
#include <atomic>

#include "media/display/layout.h"

namespace vidarc {

class CPaneOrder {
 public:
  CPaneOrder();
  CPaneOrder(const CPaneOrder&) = delete;
  CPaneOrder& operator=(const CPaneOrder&) = delete;

  // The channel at a position (-1 outside the positions).
  int GetPaneChannel(int position) const;
  // The position of a channel (-1 when none shows it).
  int FindPanePosition(int channel) const;
  // Takes a saved order; one that is not a permutation is refused.
  void SetPaneOrder(const int order[16]);
  // Swaps the channels of two positions (a pane dropped on another).
  void SwapPanes(int a, int b);
  // Every position shows its own channel again.
  void ResetPaneOrder();

  std::atomic<int> m_nPaneOrder[kMaxChannels];
};

}  // namespace vidarc
