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
};

class IVideoHost {
 public:
  virtual ~IVideoHost() = default;
  // The channel's frames are dropped now, before they are decoded (live: the
  // recorder reported the channel lost, or it is a covert camera the account
  // may not see).
  virtual bool IsDropped(int channel) = 0;
  // The time shown with playback pictures; false when the source has no
  // playback clock (live pictures carry their own time).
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
