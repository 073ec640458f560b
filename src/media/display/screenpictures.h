#pragma once
// The pictures handed over to the display: each channel's one-slot
// hand-over (CPictureMailbox), the newest picture taken of each channel,
// the 32-bit image the RGB painter draws in its pane (kept per channel and
// made again only when the pane's size changes, so that no picture costs
// fresh memory), the time of the newest picture, and the observer of panes
// handed over and painted. The display (CScreenCore) owns one.
//
// Threads: Post is called by the decoding threads (through
// CPaneFeed::Publish): the picture goes into its channel's slot without a
// copy, with the decoder's loan when the decoder lent its own picture.
// Picture, CopyPicture, RgbImage, PaneImage and WritePane belong to the
// user-interface thread, which takes the
// newest picture of a pane when it repaints it and prepares it there (a
// lent picture shown from one field is doubled in that pass). A loan taken
// is held until the channel's next picture is taken in its place; it then
// waits in the slot and goes back with the decoding thread's next Post,
// which releases it on that thread (or goes with this object).
// PictureTime may be read from any thread.
#include <QImage>
#include <atomic>
#include <cstdint>

#include "media/decode/pixel.h"
#include "media/display/drawing.h"
#include "media/display/layout.h"
#include "media/picturemailbox.h"

namespace vidarc {

class CScreenPictures {
 public:
  CScreenPictures() = default;
  CScreenPictures(const CScreenPictures&) = delete;
  CScreenPictures& operator=(const CScreenPictures&) = delete;

  // Decoding threads: puts the picture into its channel's slot (no copy;
  // `picture` comes back holding the slot's previous buffer and loan, which
  // the display no longer shows), keeps its time as the newest, and returns
  // its serial. `awaited`: its pane is shown, so a repaint is to take it.
  uint64_t Post(VideoPicture& picture, bool awaited);
  // Decoding threads: whether the channel's picture waits for that
  // repaint, and the waiter told when it comes (CPictureMailbox).
  bool Waiting(int channel, IPictureWaiter* waiter) { return m_mailbox.Waiting(channel, waiter); }
  void Forget(int channel, IPictureWaiter* waiter) { m_mailbox.Forget(channel, waiter); }
  // The newest picture of a channel, taken from the hand-over first (an
  // empty picture when none came yet). User-interface thread.
  const VideoPicture& Picture(int channel);
  // A whole copy of the channel's newest picture (also of a lent one, lines
  // as shown); false when it has none.
  bool CopyPicture(int channel, VideoPicture* out);
  // The channel's picture as a whole 32-bit image, top row first (made once
  // per picture); null when there is none.
  const QImage& RgbImage(int channel);
  // What the RGB painter draws in a pane of `size`: the part `s` of the
  // channel's newest picture scaled to the pane and converted in one pass
  // into a 32-bit image kept per channel, made again only for a new
  // picture, pane size or part (the image itself only when the size
  // changes). Null when there is none or the part lies outside it.
  const QImage& PaneImage(int channel, QSize size, const SourceRect& s);
  // The same picture, part and scaling written straight into a pane of
  // `size` whose top-left pixel is `pane` (rows `stride` pixels apart, 32
  // bits a pixel as QImage::Format_RGB32): only the pixels in `window`
  // (pane coordinates). False when there is nothing to write (no picture,
  // or the part lies outside it).
  bool WritePane(int channel, QSize size, const SourceRect& s, uint32_t* pane, int stride, const PixelRect& window);
  // The time of the newest picture handed over (the live clock shows it).
  uint32_t PictureTime() const { return m_nPictureTime.load(); }

  // Observer of pictures handed over to a shown pane (on a decoding thread)
  // and of pictures painted (user-interface thread); null by default. Set
  // before pictures arrive; benchmarks time the path with it.
  enum PaneEvent { kPaneHandedOver = 0, kPanePainted = 1 };
  using PaneObserver = void (*)(void* context, int channel, int event, uint64_t serial, uint32_t frameTime);
  PaneObserver m_pPaneObserver = nullptr;
  void* m_pPaneObserverContext = nullptr;

 private:
  CPictureMailbox m_mailbox;
  std::atomic<uint32_t> m_nPictureTime{0};

  // User-interface thread only.
  VideoPicture m_shown[kMaxChannels];   // the newest picture taken of each channel
  QImage m_rgb[kMaxChannels];           // its 32-bit image
  uint64_t m_rgbSerial[kMaxChannels] = {};
  struct PaneCache {
    QImage image;        // the pane's picture as drawn
    uint64_t serial = 0;
    SourceRect part;
  };
  PaneCache m_pane[kMaxChannels];
  ScaleScratch m_scratch;
};

}  // namespace vidarc
