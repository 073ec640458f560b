#pragma once
// The hand-over of decoded pictures to the display: one slot per channel.
// A producer (a decoding thread, the local player) posts a whole picture by
// swapping it into its channel's slot and gets back the buffer (or the
// decoder's loan, to be released) the slot held;
// the display takes the newest picture by swapping the picture it shows for
// it. Nothing is copied and, once three buffers per channel go round, nothing
// is allocated; a picture the display never took is replaced by the next.
//
// A producer may wait for the display to take a picture that a repaint is
// to take (Waiting): the display's Take tells it, under the slot's lock.
//
// Threads: Post from the channel's producing thread (one producer per
// channel at a time), Take from the display's user-interface thread. Each
// slot has its own short lock that guards only the swaps and the waiter.
#include <cstdint>
#include <mutex>

#include "media/decode/videohost.h"
#include "media/picture.h"

namespace vidarc {

class CPictureMailbox {
 public:
  static constexpr int kChannels = 16;

  // Puts `picture` into its channel's slot and numbers it (picture.serial
  // counts the channel's posts from 1). `picture` comes back holding the
  // slot's previous buffer and loan, or none; its other fields are left as
  // they came. The display has let go of that loan: the producer releases it.
  // Returns the serial, 0 for a picture of no channel (nothing is posted).
  // `awaited`: a repaint is to take it (its pane is shown). A waiter of the
  // channel is forgotten.
  uint64_t Post(VideoPicture& picture, bool awaited = false);

  // When the channel's slot holds a picture not taken yet, swaps it with
  // `shown` and returns true; else leaves both alone. A waiter is told
  // (under the slot's lock).
  bool Take(int channel, VideoPicture& shown);

  // Whether a picture waits to be taken.
  bool HasNew(int channel) const;

  // Whether the channel's picture waits for the repaint that is to take
  // it; if so `waiter` is told when it is taken.
  bool Waiting(int channel, IPictureWaiter* waiter);
  // Forgets `waiter` if it waits on the channel.
  void Forget(int channel, IPictureWaiter* waiter);

 private:
  struct Slot {
    mutable std::mutex lock;
    VideoPicture picture;
    bool fresh = false;
    bool awaited = false;  // a repaint is to take the fresh picture
    IPictureWaiter* waiter = nullptr;
    uint64_t posts = 0;
  };
  Slot m_slot[kChannels];
};

}  // namespace vidarc
