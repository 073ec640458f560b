#pragma once
// The mouse on the display's panes (user-interface thread only):
// - A left press on a shown pane starts a drag: the window paints the
//   pane's picture under the pointer itself (so repaints of the video never
//   wipe it); the release swaps the two panes' channels, or, on the pane it
//   started from, makes that pane the PTZ camera.
// - A double click shows the pane's channel alone; the next one goes back.
// While the PTZ panel drives the dome's menu the panes take no mouse input.
// The display window (CScreenWnd) owns one and passes its mouse events on.
#include <QImage>
#include <QPoint>
#include <QSize>
#include <Qt>

class QPainter;
class QRegion;

namespace vidarc {

class CPaneLayout;
class IScreenSession;
class IScreenPtz;
class IScreenCommands;

// What the mouse asks of the window it works on.
class IPaneMouseView {
 public:
  virtual ~IPaneMouseView() = default;
  virtual void SetPointer(Qt::CursorShape shape) = 0;
  virtual void ResetPointer() = 0;
  // Repaints a part of the window, or the whole window, as it is now.
  virtual void RepaintRegion(const QRegion& region) = 0;
  virtual void RepaintWindow() = 0;
  // The whole window painted into an image, and its size.
  virtual QImage RenderToImage() = 0;
  virtual QSize ViewSize() const = 0;
};

class CPaneMouse {
 public:
  // All of them outlive it.
  struct Parts {
    CPaneLayout& layout;             // the panes hit, swapped, zoomed
    const IScreenSession& session;   // live video on a connection
    IScreenPtz& ptz;                 // the PTZ camera; the dome's menu
    IScreenCommands& commands;       // a channel shown alone, and back
    IPaneMouseView& view;
  };
  explicit CPaneMouse(const Parts& parts) : m_parts(parts) {}
  CPaneMouse(const CPaneMouse&) = delete;
  CPaneMouse& operator=(const CPaneMouse&) = delete;

  void OnLeftDown(const QPoint& pt);
  void OnLeftUp(const QPoint& pt);
  void OnDoubleClick();
  // A move of the pointer; true when it moved the drag picture.
  bool OnMove(const QPoint& pt);
  // Paints the pane outlines once after a drag, and the drag picture.
  void PaintDragAndOutlines(QPainter& p);

  // State (tests look at it).
  bool IsDragging() const { return m_bDragging; }
  QPoint DragImagePos() const { return m_ptDragImage; }
  QSize DragImageSize() const { return m_imgDrag.size(); }
  int DragSource() const { return m_nDragSource; }

 private:
  int PositionAt(const QPoint& pt) const;
  void EndDrag();

  Parts m_parts;
  QPoint m_ptDown, m_ptLast;
  bool m_bMoved = false;
  int m_nDragSource = -1;
  bool m_bDragging = false;
  QPoint m_ptDragImage;
  QPoint m_ptHotSpot;
  QImage m_imgDrag;
  bool m_bOutlines = false;  // the next paint draws the pane outlines
  int m_nZoomLayout = 14;
  int m_nZoomPage = 0;
};

}  // namespace vidarc
