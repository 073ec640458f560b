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

class QPainter;

namespace vidarc {

class CScreenWnd;

class CPaneMouse {
 public:
  explicit CPaneMouse(CScreenWnd& wnd) : m_wnd(wnd) {}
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

  CScreenWnd& m_wnd;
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
