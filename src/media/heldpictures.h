#pragma once
// A stage between the decoding threads and the display that holds decoded
// pictures until their producer says they are to be shown. A player that
// decodes a few pictures ahead of their time marks each queued frame with
// a token (VideoQueueItem::hold, carried to VideoPicture::hold); the
// decoding thread's picture waits here until Show(token) hands it to the
// display, or Drop(token) lets it go. A picture without a token goes to the
// display at once.
//
// Hand-over: Publish takes the decoding thread's picture (its buffer or the
// decoder's loan) without a copy and gives a spare buffer back (or none:
// the thread then makes one). What the display gives back when a held
// picture is shown is kept: its buffer as a spare, its loan released (on
// the showing thread). A token that was shown before its picture came is
// handed to the display as it comes; a dropped one is given back to the
// decoding thread. A picture of a channel after a token that never came
// (the decoder skipped or refused the frame) forgets that token.
//
// Threads: Publish from each channel's decoding thread; Expect, Show and
// Drop from one producer (the player's reader); Clear once the decoding
// threads have stopped. Each channel has its own lock, held while a picture
// goes to the display, so that a channel's pictures reach it in order.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "media/decode/videohost.h"
#include "media/picture.h"

namespace vidarc {

class CHeldPictures : public IVideoDisplay {
 public:
  static constexpr int kChannels = 16;
  static constexpr size_t kSpareBuffers = 8;  // per channel
  // Tokens kept per channel: far more than a producer sends ahead, so that
  // only tokens whose pictures never came are let go for room (a decoder
  // waiting for a key frame skips every frame before it, and a recording
  // may hold no key frame for a long time).
  static constexpr size_t kMaxEntries = 4096;

  explicit CHeldPictures(IVideoDisplay* display) : m_pDisplay(display) {}
  CHeldPictures(const CHeldPictures&) = delete;
  CHeldPictures& operator=(const CHeldPictures&) = delete;

  // The frame named `token` (not 0) is on its way to the channel's decoding
  // thread: its picture is to be held. Called before the frame is queued.
  void Expect(int channel, uint32_t token);
  // The picture of `token` goes to the display now (or as it comes), with
  // `frameTime` as its time (its frame's, as the producer says).
  void Show(int channel, uint32_t token, uint32_t frameTime);
  // The picture of `token` is not to be shown.
  void Drop(int channel, uint32_t token);
  // Forgets every token and frees what is held.
  void Clear();
  // Pictures of the channel decoded and waiting (tests, diagnostics).
  size_t Held(int channel) const;
  // The most pictures of all channels waiting at once since the last
  // ResetPeak (tests, benchmarks).
  size_t PeakHeld() const { return m_peak.load(); }
  void ResetPeak() { m_peak = m_heldNow.load(); }

  // IVideoDisplay (the decoding threads).
  bool WantsPlanes() const override { return m_pDisplay->WantsPlanes(); }
  void Publish(VideoPicture& picture) override;
  // A held picture goes to the display when its producer says, not when
  // the decoder has the next one: nothing waits on the display here.
  bool PictureWaiting(int, IPictureWaiter*) override { return false; }
  void ForgetWaiter(int, IPictureWaiter*) override {}

 private:
  enum class Fate : uint8_t { kWait, kShow, kDrop };
  struct Entry {
    uint32_t token = 0;
    Fate fate = Fate::kWait;
    bool arrived = false;
    uint32_t frameTime = 0;  // for a picture shown before it came
    VideoPicture picture;
  };
  struct Lane {
    mutable std::mutex lock;
    std::deque<Entry> entries;
    std::vector<PictureBuffer> spare;
  };
  static Lane* Find(Lane* lanes, int channel);
  // Keeps the picture's buffer as a spare; its loan goes into `release`.
  static void Recycle(Lane& lane, VideoPicture& picture, std::vector<PictureLoan>& release);
  // Takes an entry out of its lane (under its lock), its picture recycled.
  std::deque<Entry>::iterator Erase(Lane& lane, std::deque<Entry>::iterator it, std::vector<PictureLoan>& release);

  IVideoDisplay* m_pDisplay;
  Lane m_lanes[kChannels];
  std::atomic<size_t> m_heldNow{0};
  std::atomic<size_t> m_peak{0};
};

}  // namespace vidarc
