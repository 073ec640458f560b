#pragma once
// What a decoding thread needs of the world around it, as two interfaces so
// that the decoding core is tested without windows:
//  - IVideoDisplay: where its pictures go (the display window's hand-over);
//  - IVideoHost: the source of its frames (the connection's live receiver,
//    later the local player), which knows whether a frame is to be dropped,
//    the time of playback pictures, the settings and the decoder libraries.
// Both are called from the decoding thread.
#include <cstdint>

#include "media/picture.h"
#include "platform/library.h"
#include "platform/msgids.h"

namespace vidarc {

// A producer that holds a channel's next picture back until the display
// has taken the one before (IVideoDisplay::PictureWaiting).
class IPictureWaiter {
 public:
  virtual ~IPictureWaiter() = default;
  // The display has taken the picture the producer waited on (called on
  // the display's thread).
  virtual void PictureTaken() = 0;
};

class IVideoDisplay {
 public:
  virtual ~IVideoDisplay() = default;
  // Whether the display takes pictures as planes; else decoders that can
  // write 24-bit pictures do.
  virtual bool WantsPlanes() const = 0;
  // Hands one whole picture over. `picture` comes back holding a buffer for
  // the next one (or none: the thread then makes one), and maybe a loan the
  // display no longer shows, which the thread releases.
  virtual void Publish(VideoPicture& picture) = 0;
  // Whether the channel's newest picture still waits for the repaint of a
  // shown pane, which will take it. When it does, `waiter` is told as the
  // display takes it (once; a later Publish of the channel forgets it), so
  // that a producer whose next picture would replace it unseen can hold
  // that picture back until then.
  virtual bool PictureWaiting(int channel, IPictureWaiter* waiter) = 0;
  // `waiter` is told nothing more about the channel; once this returns, no
  // word to it is under way.
  virtual void ForgetWaiter(int channel, IPictureWaiter* waiter) = 0;
};

class IVideoHost {
 public:
  virtual ~IVideoHost() = default;
  // The channel's frames are dropped now, before they are decoded (live: the
  // recorder reported the channel lost, or it is a covert camera the account
  // may not see).
  virtual bool IsDropped(int channel) = 0;
  // The time shown with remote playback's pictures; false when the source
  // has no playback clock (live and local pictures carry their own time).
  virtual bool PlaybackTime(uint32_t* time) = 0;
  // 0: deinterlace the channel's interlaced pictures.
  virtual uint8_t DeinterlaceSetting(int channel) = 0;
  virtual HMODULE Mpeg4Library() = 0;
  virtual HMODULE H264Library() = 0;
  // Asks the user-interface thread to show a plain message box (posts
  // WM_PLAIN_MESSAGE_BOX with `which`; the text is VideoPlainBoxText's).
  virtual void PostPlainMessage(WPARAM which) = 0;
};

}  // namespace vidarc
