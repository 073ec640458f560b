#pragma once
// Where the local player's output goes: the frames for the decoding
// threads, the playback clock and the slider, the panes' layout and marks,
// the player's state as it changes, and the sound.
#include <cstddef>
#include <cstdint>

#include "net/recformat.h"
#include "recordings/localsound.h"
#include "util/frameinfo.h"

namespace vidarc {

// The reader threads call every method; implementations post what touches
// a window.
class ILocalPlaySink : public ILocalSoundOutput {
 public:
  // One frame for the decoding thread of info.channel; `codec` from the
  // frame record's tag.
  virtual void QueueFrame(const FrameInfo& info, const uint8_t* data, size_t n, RecCodec codec) = 0;
  // Frames waiting in a channel's decoding queue.
  virtual int QueuedFrames(int channel) = 0;
  // The channels whose panes are shown.
  virtual uint16_t ShownMask() = 0;
  // The playback clock's time (recorder seconds).
  virtual void PlayTime(int32_t t) = 0;
  // The position slider: its range (0 to range) and position.
  virtual void SliderRange(int32_t range) = 0;
  virtual void SliderPos(int32_t pos) = 0;
  // A node with this video mask opens after a full reset (the layout).
  virtual void NodeOpened(uint16_t videoMask) = 0;
  // A pane's watermark mark: -1 none shown, 0 no mark, 1 whole, 2 changed.
  virtual void WatermarkMark(int channel, int mark) = 0;
  virtual bool WatermarkOn() = 0;
  // The player's state and speed, told with each change, whoever asked
  // for it (an operator's command the reader took, or the reader itself).
  virtual void PlayerState(int state, int speed) = 0;
  // The reader paused by itself (an end, a step done, a changed picture),
  // after telling the state.
  virtual void ReaderPaused() = 0;
  // The reader ended by itself (a node that cannot be read).
  virtual void ReaderEnded() = 0;
};

}  // namespace vidarc
