// The mouse on the display's panes: drag and drop, the PTZ click, zoom by
// double click, and the drag picture and pane outlines it paints.
#include "media/display/panemouse.h"

#include <QPainter>
#include <QRegion>

#include "media/display/screeninput.h"
#include "media/display/panelayout.h"
#include "media/display/screenwndowner.h"

namespace vidarc {

namespace {

// The drag picture's frame: COLORREF 0x505096.
constexpr QRgb kDragFrame = 0xFF965050;

QRect ToQRect(const PaneRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

}  // namespace

// Snapshots all sixteen rectangles and the pane order, then lets PanePositionAt pick the page's
// position under pt. A negative result means no pane.
int CPaneMouse::PositionAt(const QPoint& pt) const {
  PaneRect rects[kMaxChannels];
  int order[kMaxChannels];
  for (int p = 0; p < kMaxChannels; ++p) {
    rects[p] = m_parts.layout.Geometry().PositionRect(p);
    order[p] = m_parts.layout.PaneOrder().m_nPaneOrder[p];
  }
  return PanePositionAt(m_parts.layout.m_wPageMask, order, m_parts.layout.m_wAvailableMask, rects, {pt.x(), pt.y()});
}

bool CPaneMouse::OnMove(const QPoint& pt) {
  m_ptLast = pt;
  // m_bMoved stays set once the pointer has left the press point. Only a new press clears it.
  if (MovedFromPress({m_ptDown.x(), m_ptDown.y()}, {pt.x(), pt.y()})) m_bMoved = true;
  if (!m_bDragging) return false;
  m_parts.view.SetPointer(Qt::PointingHandCursor);
  const QRect old(m_ptDragImage, m_imgDrag.size());
  m_ptDragImage = pt - m_ptHotSpot;
  // The union of the old and new picture areas is repainted, so the old picture is erased as the
  // new one is drawn.
  m_parts.view.RepaintRegion(QRegion(old) + QRegion(QRect(m_ptDragImage, m_imgDrag.size())));
  return true;
}

void CPaneMouse::OnLeftDown(const QPoint& pt) {
  // Cleared first, so a later release or double click sees no source when the press is refused.
  m_nDragSource = -1;
  // No drag in layout 0 or while the PTZ dome menu is open.
  if (m_parts.layout.m_nLayout == 0 || m_parts.ptz.IsPtzDomeMenu()) return;
  m_ptDown = m_ptLast = pt;
  m_bMoved = false;
  const int pos = PositionAt(pt);
  if (pos < 0) {
    m_parts.view.SetPointer(Qt::ForbiddenCursor);
    return;
  }
  m_nDragSource = pos;
  const QRect pane = m_parts.layout.Geometry().PositionQRect(pos);
  const QRect r = pane.adjusted(1, 1, -1, -1);
  // The pane shrunk by one pixel on each side leaves no interior inside the 1-pixel frame below 3
  // pixels. The drag source is still kept for a double click.
  if (r.width() < 3 || r.height() < 3) return;  // nothing to drag
  // The pane's picture as the window shows it, in a frame.
  const QImage shown = m_parts.view.RenderToImage().copy(pane);
  QImage img(r.size(), QImage::Format_RGB32);
  img.fill(kDragFrame);
  {
    QPainter p(&img);
    // The frame colour fills the image, and the picture drawn into the inner rectangle leaves a
    // 1-pixel frame of it.
    p.drawImage(QRect(1, 1, r.width() - 2, r.height() - 2), shown);
  }
  m_imgDrag = img;
  m_bDragging = true;
  m_parts.view.SetPointer(Qt::PointingHandCursor);
  m_ptDragImage = r.topLeft();
  // The press's offset inside the picture, which OnMove keeps fixed by placing the picture at pt
  // minus this offset.
  m_ptHotSpot = pt - r.topLeft();
}

void CPaneMouse::EndDrag() {
  const QRect old(m_ptDragImage, m_imgDrag.size());
  m_bDragging = false;
  m_ptDragImage = QPoint();
  m_imgDrag = QImage();
  m_parts.view.ResetPointer();
  m_parts.view.RepaintRegion(QRegion(old));
}

void CPaneMouse::OnLeftUp(const QPoint& pt) {
  if (!m_bDragging) return;
  m_ptLast = pt;
  if (MovedFromPress({m_ptDown.x(), m_ptDown.y()}, {pt.x(), pt.y()})) m_bMoved = true;
  const QSize size = m_imgDrag.size();
  // Size and hot spot are taken before EndDrag clears the drag image.
  const QPoint hot = m_ptHotSpot;
  EndDrag();
  // A dome menu opened during the drag cancels the drop.
  if (m_parts.ptz.IsPtzDomeMenu()) return;

  // The target comes from DropPoint, using the picture's size and hot spot, rather than from the
  // raw pointer.
  const ScreenPoint drop = DropPoint({pt.x(), pt.y()}, size.width(), size.height(), {hot.x(), hot.y()});
  const int target = PositionAt(QPoint(drop.x, drop.y));
  const int source = m_nDragSource;
  if (target >= 0 && source >= 0) {
    // Different positions swap their channels; releasing on the pressed pane counts as a click.
    if (target != source) {
      m_parts.layout.PaneOrder().SwapPanes(source, target);
      m_parts.view.RepaintWindow();
    } else {
      // A click on a pane makes it the PTZ camera.
      const int c = m_parts.layout.PaneOrder().GetPaneChannel(target);
      const IRecorderSession& session = m_parts.session.Session();
      if (session.IsConnected() && session.IsLiveOn() && m_parts.ptz.IsPtzPanelLive() && m_parts.ptz.PtzChannel() != c)
        m_parts.ptz.SetPtzChannel(c);
    }
  }
  if (m_bMoved) {
    // After a move, the layout's outlines are drawn on the next paint.
    m_bOutlines = HasPaneOutlines(m_parts.layout.m_nLayout);
    m_parts.view.RepaintWindow();
  }
}

void CPaneMouse::OnDoubleClick() {
  if (m_parts.ptz.IsPtzDomeMenu()) return;
  CPaneLayout& layout = m_parts.layout;
  // The first double click remembers the layout and page and asks for the channel of the pane
  // pressed by OnLeftDown. The next double click restores them.
  if (!layout.m_bZoomed) {
    const int source = m_nDragSource;
    if (source >= 0 && source < kMaxChannels && layout.m_nLayout != 0) {
      m_nZoomLayout = layout.m_nLayout;
      m_nZoomPage = layout.m_nPage;
      layout.m_bZoomed = true;
      m_parts.commands.SelectChannel(layout.PaneOrder().GetPaneChannel(source), true);
    }
  } else {
    layout.SetLayoutPage(m_nZoomLayout, m_nZoomPage);
    layout.m_bZoomed = false;
    layout.UpdatePageMask();
    m_parts.commands.ZoomRestored(m_nZoomLayout);
  }
  // Either way, the next press of the current layout's button steps the page (SetLayout).
  layout.m_bHoldPage = false;
}

// ---------------------------------------------------------------- painting

void CPaneMouse::PaintDragAndOutlines(QPainter& p) {
  if (m_bOutlines) {
    // The outlines are drawn for one paint only: the flag is cleared here, so the next repaint
    // leaves them out.
    m_bOutlines = false;
    QPen pen(QColor(0x96, 0x96, 0x96));
    pen.setWidth(2);
    p.save();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const int code = m_parts.layout.m_nLayout;
    const QSize size = m_parts.view.ViewSize();
    const int border = m_parts.layout.Geometry().m_nBorder;
    for (int k = 0; k < LayoutPaneCount(code); ++k) {
      // Computed from the view's size, not the stored geometry, and grown one pixel on each side
      // so the 2-pixel pen lies over the border.
      const QRect r = ToQRect(LayoutPaneRect(code, k, size.width(), size.height(), border)).adjusted(-1, -1, 1, 1);
      p.drawRect(r);
    }
    p.restore();
  }
  // The drag picture is drawn last, over the outlines.
  if (m_bDragging && !m_imgDrag.isNull()) p.drawImage(m_ptDragImage, m_imgDrag);
}

}  // namespace vidarc
