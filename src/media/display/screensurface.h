#pragma once
// What the display's state asks of the widget that shows it
// (IScreenSurface, the display window; tests use the shared fake surface,
// which shows nothing), and what the display's parts ask of the display to
// show their change (IPaneRepaint).
namespace vidarc {

class IScreenSurface {
 public:
  virtual ~IScreenSurface() = default;
  // Repaints the whole window (erase: nothing of it is kept).
  virtual void Invalidate(bool erase) = 0;
  // Any thread: the first pane of a batch was marked changed; the panes
  // changed are taken on the user-interface thread (CPaneFeed::TakeChanged).
  virtual void RequestRepaint() = 0;
  // Whether the GPU (YUV) draw mode can be used here.
  virtual bool ProbeGpu() = 0;
  // Starts the frame-rate period (timer 21026, every 2 s).
  virtual void StartFrameRateTimer() = 0;
  // The draw mode changed: the widget switches its painter.
  virtual void DrawModeChanged() = 0;
};

class IPaneRepaint {
 public:
  virtual ~IPaneRepaint() = default;
  // The whole window is painted again as it is now: the panes that
  // PaintMissingPanes put to "no video" show their channels again.
  virtual void RepaintAll() = 0;
};

}  // namespace vidarc
