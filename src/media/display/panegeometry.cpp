/*
 * Keeps every layout's pane rectangles for the current page in one table under m_csRects, so a
 * lookup from any thread is a copy out of it. PlacePanes fills the whole table from the window
 * size and border, while SetCode6Rects refills only layout 6's row when the page changes, reusing
 * the stored window and border. Lookups take the layout code from the shared atomic.
 */
#include "media/display/panegeometry.h"

namespace vidarc {

void CPaneGeometry::GetPaneSize(int channel, int size[2]) const {
  // Zeroed first, so a channel that no position shows gives 0 x 0.
  size[0] = size[1] = 0;
  const int p = m_order.FindPanePosition(channel);
  if (p < 0) return;
  const PaneRect r = PositionRect(p);
  size[0] = r.Width();
  size[1] = r.Height();
}

PaneRect CPaneGeometry::PositionRect(int position) const {
  // An out-of-range position or layout code gives an empty rectangle.
  if (position < 0 || position >= kMaxChannels) return {};
  const int code = m_layout;
  if (code < 0 || code >= kLayoutCount) return {};
  std::lock_guard<std::mutex> g(m_csRects);
  return m_rcPane[code][position];
}

QRect CPaneGeometry::PositionQRect(int position) const {
  const PaneRect r = PositionRect(position);
  return QRect(r.left, r.top, r.Width(), r.Height());
}

PaneRect CPaneGeometry::WindowRect() const {
  std::lock_guard<std::mutex> g(m_csRects);
  return m_rcWindow;
}

void CPaneGeometry::PlacePanes(const PaneRect& window, int border) {
  std::lock_guard<std::mutex> g(m_csRects);
  m_rcWindow = window;
  m_nBorder = border;
  const int w = window.Width(), h = window.Height();
  // The page is read once, so every rectangle in the table comes from the same page even if it
  // changes meanwhile.
  const int page = m_page;
  for (int code = 0; code < kLayoutCount; ++code)
    for (int pos = 0; pos < kMaxChannels; ++pos)
      m_rcPane[code][pos] = LayoutPaneRect(code, LayoutPaneIndexOf(code, pos, page), w, h, border);
}

void CPaneGeometry::SetCode6Rects() {
  std::lock_guard<std::mutex> g(m_csRects);
  const int w = m_rcWindow.Width(), h = m_rcWindow.Height();
  const int page = m_page;
  for (int pos = 0; pos < kMaxChannels; ++pos)
    m_rcPane[6][pos] = LayoutPaneRect(6, LayoutPaneIndexOf(6, pos, page), w, h, m_nBorder);
}

}  // namespace vidarc
