#pragma once
// The display window's state without the window: the pane model (layouts,
// pages, channel masks). Its parts are classes of their own that it owns:
// the pane order (CPaneOrder, paneorder.h), the pane rectangles
// (CPaneGeometry, panegeometry.h), the pictures
// handed over by the decoding threads (CScreenPictures, screenpictures.h)
// and the on-screen display state (CScreenOsd, screenosd.h). CScreenWnd
// (screenwnd.h) is this plus the widget, so callers reach every member
// through a CScreenWnd pointer; tests use the core alone.
//
// Threads: the layout, page, pane order, captions and everything read from
// the owner and the session belong to the user-interface thread. Decoding
// threads only call Publish (IVideoDisplay): the picture goes into the
// channel's one-slot hand-over (CPictureMailbox) without a copy, the
// channel's masks and frame count change (atomics), and a shown pane is
// marked changed. The user-interface thread takes the newest picture of a
// pane when it repaints it, at most once per screen refresh, and prepares
// it there (the 32-bit image of the RGB painter, the textures of the GPU).
// A decoding thread may ask whether its channel's picture still waits for
// that repaint (PictureWaiting); the repaint's take then tells it, on the
// user-interface thread.
#include <QFont>
#include <QImage>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "media/decode/videohost.h"
#include "media/display/layout.h"
#include "media/display/osd.h"
#include "media/display/panegeometry.h"
#include "media/display/paneorder.h"
#include "media/display/screenosd.h"
#include "media/display/screenpictures.h"
#include "media/display/screenwndowner.h"

namespace vidarc {

using WORD = uint16_t;

class CScreenCore : public IVideoDisplay {
 public:
  explicit CScreenCore(IScreenOwner& owner);
  ~CScreenCore() override;
  CScreenCore(const CScreenCore&) = delete;
  CScreenCore& operator=(const CScreenCore&) = delete;

  // The main window (and through it the session and the local player).
  IScreenOwner& Owner() const { return m_owner; }
  const IRecorderSession& Session() const { return m_owner.Session(); }

  // ---------------- panes, layouts and pages ----------------
  void GetLayout(int* code, WORD* pageMask) const;
  int GetLayoutPage() const { return m_nPage; }
  bool SetLayout(int code);
  bool SetLayoutPage(int code, int page);
  bool ShowSingleChannel(int channel);
  void SetHoldPage(bool hold) { m_bHoldPage = hold; }
  // Which channel each position shows.
  CPaneOrder& PaneOrder() { return m_paneOrder; }
  const CPaneOrder& PaneOrder() const { return m_paneOrder; }
  // Every position shows its own channel again; the window is repainted.
  void ResetPaneOrder();
  void GetAvailableMask(WORD* mask) const { *mask = m_wAvailableMask; }
  bool SetAvailableMask(WORD mask, bool resetOrder);
  void SetSignalMask(WORD mask) { m_wSignalMask = mask; }
  void MarkFrameShown(int channel);
  void ClearFrameMask() { m_wFrameMask = 0; }
  WORD GetShownMask() const;
  bool IsChannelShown(int channel, WORD mask) const;
  // A covert camera the account may not see, or a channel it may not watch
  // live (the session's fact).
  bool IsChannelHidden(int channel) const;
  // Recomputes the page mask from layout, page and channel count, moves the
  // nine-pane layout's shared positions, picks the PTZ channel and repaints.
  void UpdatePageMask();
  // The window and pane rectangles.
  CPaneGeometry& Geometry() { return m_geometry; }
  const CPaneGeometry& Geometry() const { return m_geometry; }

  // ---------------- pictures ----------------
  // Sets the channel count and page table and decides whether the YUV (GPU)
  // mode is possible.
  void CreateFrameBuffers(int count);
  bool SetDrawMode(bool yuv);
  // Whether the YUV mode can be had here at all (decided once, at
  // CreateFrameBuffers).
  bool YuvAvailable() const { return m_bGpuOk; }
  void IsYuvMode(bool* yuv) const { *yuv = m_bYuvMode; }
  bool IsYuvMode() const { return m_bYuvMode; }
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
  // The pictures handed over and their hand-over slots.
  CScreenPictures& Pictures() { return m_pictures; }
  // Paints every shown position whose channel is not in mask as "no video".
  void PaintMissingPanes(WORD mask);

  // ---------------- on-screen display ----------------
  CScreenOsd& Osd() { return m_osd; }
  const CScreenOsd& Osd() const { return m_osd; }

  // ---------------- members read by other parts ----------------
  std::atomic<int> m_nDisplayMode{kDisplayIdle};
  std::atomic<int> m_nChannelCount{16};
  std::atomic<int> m_nLayout{14};
  std::atomic<int> m_nPage{0};
  int m_nPages[kLayoutCount] = {};
  std::atomic<WORD> m_wPageMask{0};
  std::atomic<WORD> m_wAvailableMask{0};
  std::atomic<WORD> m_wSignalMask{0};
  std::atomic<WORD> m_wFrameMask{0};
  std::atomic<bool> m_bHoldPage{true};
  std::atomic<bool> m_bZoomed{false};
  bool m_bGpuOk = false;
  std::atomic<bool> m_bYuvMode{false};

  // Channels changed by decoding threads and not yet repainted.
  std::atomic<WORD> m_wChangedMask{0};
  // Channels that PaintMissingPanes has put to "no video" until their next
  // picture or the next full repaint.
  std::atomic<WORD> m_wMissingMask{0};

 protected:
  // Repaint requests; the window implements them (no-ops in the bare core).
  virtual void Invalidate(bool /*erase*/) {}
  // Called from any thread when the first pane of a batch was marked changed.
  virtual void RequestRepaint() {}
  // Whether the GPU path can be used (the window probes OpenGL).
  virtual bool ProbeGpu() { return false; }
  // CreateFrameBuffers starts the frame-rate period (timer 21026).
  virtual void StartFrameRateTimer() {}
  // The draw mode changed (the window switches its painter).
  virtual void DrawModeChanged() {}

  void MarkChannelChanged(int channel);
  // The window painted its panes (user-interface thread).
  void NotePanesPainted();
  // Invalidate, forgetting PaintMissingPanes when the whole window is erased.
  void InvalidateWindow(bool erase);

 private:
  bool PageHasAvailable() const;
  void StepPage(int code);
  // From the current page on, the first page of layout `code` that shows an
  // available channel (the first page when none does); false when no
  // channel is available at all.
  bool SettleOnAvailablePage(int code);

  bool PaintingLately() const;

  friend class CScreenOsd;
  IScreenOwner& m_owner;
  std::atomic<int64_t> m_nLastPaintMs{0};  // steady clock; 0: never
  CScreenOsd m_osd;
  CScreenPictures m_pictures;
  CPaneGeometry m_geometry;
  CPaneOrder m_paneOrder;
};

}  // namespace vidarc
