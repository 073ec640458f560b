#pragma once
// The pictures' way from the decoding threads to the panes (IVideoDisplay):
// a picture goes into its channel's slot (CScreenPictures), its channel's
// frame count and time go to the on-screen display, its channel is marked
// as having video, and a shown pane is marked changed, the first mark of a
// batch asking the window for a repaint. It also keeps the panes put to
// "no video" until their next picture (PaintMissingPanes), and when the
// window last painted, so that a picture is waited for only while the
// window paints. The display (CScreenCore) owns one.
//
// Threads: Publish, PictureWaiting and ForgetWaiter run on the decoding
// threads; the rest on the user-interface thread, which takes the changed
// panes (TakeChanged) when it repaints, at most once per screen refresh, and
// reads the "no video" marks as it paints. The masks and the time of the
// last paint are atomics, read and changed only through these methods.
// Publish takes no lock of its own and allocates nothing: the slot swaps the
// picture's buffer, and a repaint is asked once per batch.
#include <atomic>
#include <cstdint>

#include "media/decode/videohost.h"
#include "media/display/layout.h"
#include "media/display/screensurface.h"

namespace vidarc {

using WORD = uint16_t;

class CScreenPictures;
class CPaneLayout;
class CScreenOsd;

class CPaneFeed final : public IVideoDisplay {
 public:
  // All of them outlive it.
  struct Parts {
    CScreenPictures& pictures;  // the channels' slots
    CPaneLayout& layout;        // where a channel is shown; its video mark
    CScreenOsd& osd;            // the channels' frame counts and times
    IScreenSurface& surface;    // asked to repaint the changed panes
  };
  explicit CPaneFeed(const Parts& parts) : m_parts(parts) {}
  CPaneFeed(const CPaneFeed&) = delete;
  CPaneFeed& operator=(const CPaneFeed&) = delete;

  // IVideoDisplay (decoding threads). Planar pictures in either mode: the
  // GPU converts them in the YUV mode, and the RGB painter converts them
  // once, straight into the 32-bit image it draws, where 24-bit pictures
  // would be converted twice.
  bool WantsPlanes() const override { return true; }
  void Publish(VideoPicture& picture) override;
  // A picture of a shown pane waits for the repaint that takes it, while
  // the window paints (it painted within kPaintingLapseMs; a hidden,
  // minimised or bare display takes nothing, and nothing waits for it).
  bool PictureWaiting(int channel, IPictureWaiter* waiter) override;
  void ForgetWaiter(int channel, IPictureWaiter* waiter) override;
  static constexpr int kPaintingLapseMs = 500;

  // User-interface thread: the channels changed since the last take.
  WORD TakeChanged() { return m_wChangedMask.exchange(0); }
  WORD ChangedMask() const { return m_wChangedMask.load(); }
  // Paints every shown position whose channel is not in mask as "no video",
  // until the channel's next picture or the next full repaint.
  void PaintMissingPanes(WORD mask);
  WORD MissingMask() const { return m_wMissingMask.load(); }
  void ForgetMissing() { m_wMissingMask = 0; }
  // The window painted its panes.
  void NotePanesPainted();

 private:
  bool PaintingLately() const;
  void MarkChannelChanged(int channel);

  Parts m_parts;
  // Channels changed by decoding threads and not yet repainted.
  std::atomic<WORD> m_wChangedMask{0};
  // Channels put to "no video" by PaintMissingPanes.
  std::atomic<WORD> m_wMissingMask{0};
  std::atomic<int64_t> m_nLastPaintMs{0};  // steady clock; 0: never
};

}  // namespace vidarc
