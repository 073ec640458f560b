#pragma once
// The display window's state without the window. Its parts are classes of
// their own that it owns, in the order they are made: the layout state with
// the pane order and rectangles (CPaneLayout, panelayout.h), the pictures
// handed over and taken for the panes (CScreenPictures, screenpictures.h),
// the on-screen display state (CScreenOsd, screenosd.h) and the pictures'
// way from the decoding threads to the panes (CPaneFeed, panefeed.h, the
// IVideoDisplay the decoders are handed). It keeps the display's mode and
// draw mode. CScreenWnd (screenwnd.h) is this plus the widget that paints
// it (the IScreenSurface); tests use the core over the shared fake surface.
//
// Threads: the layout, page, pane order, captions, draw mode and everything
// read from the owner and the session belong to the user-interface thread.
// Decoding threads only hand pictures over (CPaneFeed: the picture goes
// into the channel's one-slot hand-over without a copy, the channel's masks
// and frame count change, and a shown pane is marked changed); the
// display's mode is an atomic that they may read. The user-interface thread
// takes the newest picture of a pane when it repaints it, at most once per
// screen refresh, and prepares it there (the 32-bit image of the RGB
// painter, the textures of the GPU).
#include <atomic>
#include <cstdint>

#include "media/decode/videohost.h"
#include "media/display/layout.h"
#include "media/display/panefeed.h"
#include "media/display/panelayout.h"
#include "media/display/screenosd.h"
#include "media/display/screenpictures.h"
#include "media/display/screensurface.h"
#include "media/display/screenwndowner.h"

namespace vidarc {

using WORD = uint16_t;

class CScreenCore : public IPaneRepaint {
 public:
  // The owner answers the parts' questions; the surface shows what they
  // paint. Both outlive the core.
  CScreenCore(IScreenOwner& owner, IScreenSurface& surface);
  ~CScreenCore() override;
  CScreenCore(const CScreenCore&) = delete;
  CScreenCore& operator=(const CScreenCore&) = delete;

  // The main window (and through it the session and the local player).
  IScreenOwner& Owner() const { return m_owner; }
  const IRecorderSession& Session() const { return m_owner.Session(); }

  // The parts.
  CPaneLayout& Layout() { return m_layout; }
  const CPaneLayout& Layout() const { return m_layout; }
  CScreenPictures& Pictures() { return m_pictures; }
  CScreenOsd& Osd() { return m_osd; }
  const CScreenOsd& Osd() const { return m_osd; }
  // Where decoding threads hand their pictures (IVideoDisplay).
  CPaneFeed& Feed() { return m_feed; }

  // ---------------- draw mode ----------------
  // Sets the channel count and page table and decides whether the YUV (GPU)
  // mode is possible.
  void CreateFrameBuffers(int count);
  bool SetDrawMode(bool yuv);
  // Whether the YUV mode can be had here at all (decided once, at
  // CreateFrameBuffers).
  bool YuvAvailable() const { return m_bGpuOk; }
  void IsYuvMode(bool* yuv) const { *yuv = m_bYuvMode; }
  bool IsYuvMode() const { return m_bYuvMode; }

  // IPaneRepaint: the whole window, forgetting PaintMissingPanes.
  void RepaintAll() override;

  // kDisplayIdle, kDisplayLive, kDisplayRemotePlay or kDisplayLocalPlay:
  // written by the window's state (CMainState) alone.
  std::atomic<int> m_nDisplayMode{kDisplayIdle};

 private:
  IScreenOwner& m_owner;
  IScreenSurface& m_surface;
  bool m_bGpuOk = false;
  std::atomic<bool> m_bYuvMode{false};
  CPaneLayout m_layout;
  CScreenPictures m_pictures;
  CScreenOsd m_osd;
  CPaneFeed m_feed;
};

}  // namespace vidarc
