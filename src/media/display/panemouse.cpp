// The mouse on the display's panes: drag and drop, the PTZ click, zoom by
// double click, and the drag picture and pane outlines it paints.
#include "media/display/panemouse.h"

#include <QPainter>

#include "media/display/screeninput.h"
#include "media/display/screenwnd.h"

namespace vidarc {

namespace {

// The drag picture's frame: COLORREF 0x505096.
constexpr QRgb kDragFrame = 0xFF965050;

QRect ToQRect(const PaneRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

}  // namespace

int CPaneMouse::PositionAt(const QPoint& pt) const {
  PaneRect rects[kMaxChannels];
  int order[kMaxChannels];
  for (int p = 0; p < kMaxChannels; ++p) {
    rects[p] = m_wnd.Geometry().PositionRect(p);
    order[p] = m_wnd.PaneOrder().m_nPaneOrder[p];
  }
  return PanePositionAt(m_wnd.m_wPageMask, order, m_wnd.m_wAvailableMask, rects, {pt.x(), pt.y()});
}

bool CPaneMouse::OnMove(const QPoint& pt) {
  m_ptLast = pt;
  if (MovedFromPress({m_ptDown.x(), m_ptDown.y()}, {pt.x(), pt.y()})) m_bMoved = true;
  if (!m_bDragging) return false;
  m_wnd.setCursor(Qt::PointingHandCursor);
  const QRect old(m_ptDragImage, m_imgDrag.size());
  m_ptDragImage = pt - m_ptHotSpot;
  const QRegion dirty = QRegion(old) + QRegion(QRect(m_ptDragImage, m_imgDrag.size()));
  if (m_wnd.m_glView && m_wnd.m_glView->isVisible()) m_wnd.m_glView->update(dirty);
  else m_wnd.update(dirty);
  return true;
}

void CPaneMouse::OnLeftDown(const QPoint& pt) {
  m_nDragSource = -1;
  if (m_wnd.m_nLayout == 0 || m_wnd.Owner().IsPtzDomeMenu()) return;
  m_ptDown = m_ptLast = pt;
  m_bMoved = false;
  const int pos = PositionAt(pt);
  if (pos < 0) {
    m_wnd.setCursor(Qt::ForbiddenCursor);
    return;
  }
  m_nDragSource = pos;
  const QRect pane = m_wnd.PaneQRect(pos);
  const QRect r = pane.adjusted(1, 1, -1, -1);
  if (r.width() < 3 || r.height() < 3) return;  // nothing to drag
  // The pane's picture as the window shows it, in a frame.
  const QImage shown = m_wnd.RenderToImage().copy(pane);
  QImage img(r.size(), QImage::Format_RGB32);
  img.fill(kDragFrame);
  {
    QPainter p(&img);
    p.drawImage(QRect(1, 1, r.width() - 2, r.height() - 2), shown);
  }
  m_imgDrag = img;
  m_bDragging = true;
  m_wnd.setCursor(Qt::PointingHandCursor);
  m_ptDragImage = r.topLeft();
  m_ptHotSpot = pt - r.topLeft();
}

void CPaneMouse::EndDrag() {
  const QRect old(m_ptDragImage, m_imgDrag.size());
  m_bDragging = false;
  m_ptDragImage = QPoint();
  m_imgDrag = QImage();
  m_wnd.unsetCursor();
  if (m_wnd.m_glView && m_wnd.m_glView->isVisible()) m_wnd.m_glView->update(old);
  else m_wnd.update(old);
}

void CPaneMouse::OnLeftUp(const QPoint& pt) {
  if (!m_bDragging) return;
  m_ptLast = pt;
  if (MovedFromPress({m_ptDown.x(), m_ptDown.y()}, {pt.x(), pt.y()})) m_bMoved = true;
  const QSize size = m_imgDrag.size();
  const QPoint hot = m_ptHotSpot;
  EndDrag();
  if (m_wnd.Owner().IsPtzDomeMenu()) return;

  const ScreenPoint drop = DropPoint({pt.x(), pt.y()}, size.width(), size.height(), {hot.x(), hot.y()});
  const int target = PositionAt(QPoint(drop.x, drop.y));
  const int source = m_nDragSource;
  if (target >= 0 && source >= 0) {
    if (target != source) {
      m_wnd.PaneOrder().SwapPanes(source, target);
      m_wnd.Invalidate(false);
    } else {
      // A click on a pane makes it the PTZ camera.
      const int c = m_wnd.PaneOrder().GetPaneChannel(target);
      if (m_wnd.Session().IsConnected() && m_wnd.Session().IsLiveOn() && m_wnd.Owner().IsPtzPanelLive() && m_wnd.Owner().PtzChannel() != c)
        m_wnd.Owner().SetPtzChannel(c);
    }
  }
  if (m_bMoved) {
    m_bOutlines = HasPaneOutlines(m_wnd.m_nLayout);
    m_wnd.Invalidate(false);
  }
}

void CPaneMouse::OnDoubleClick() {
  if (m_wnd.Owner().IsPtzDomeMenu()) return;
  if (!m_wnd.m_bZoomed) {
    const int source = m_nDragSource;
    if (source >= 0 && source < kMaxChannels && m_wnd.m_nLayout != 0) {
      m_nZoomLayout = m_wnd.m_nLayout;
      m_nZoomPage = m_wnd.m_nPage;
      m_wnd.m_bZoomed = true;
      m_wnd.Owner().SelectChannel(m_wnd.PaneOrder().GetPaneChannel(source), true);
    }
  } else {
    m_wnd.SetLayoutPage(m_nZoomLayout, m_nZoomPage);
    m_wnd.m_bZoomed = false;
    m_wnd.UpdatePageMask();
    m_wnd.Owner().ZoomRestored(m_nZoomLayout);
  }
  m_wnd.m_bHoldPage = false;
}

// ---------------------------------------------------------------- painting

void CPaneMouse::PaintDragAndOutlines(QPainter& p) {
  if (m_bOutlines) {
    m_bOutlines = false;
    QPen pen(QColor(0x96, 0x96, 0x96));
    pen.setWidth(2);
    p.save();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const int code = m_wnd.m_nLayout;
    for (int k = 0; k < LayoutPaneCount(code); ++k) {
      const QRect r = ToQRect(LayoutPaneRect(code, k, m_wnd.width(), m_wnd.height(), m_wnd.Geometry().m_nBorder)).adjusted(-1, -1, 1, 1);
      p.drawRect(r);
    }
    p.restore();
  }
  if (m_bDragging && !m_imgDrag.isNull()) p.drawImage(m_ptDragImage, m_imgDrag);
}

}  // namespace vidarc
