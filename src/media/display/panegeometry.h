#pragma once
// The display's pane geometry: the window rectangle, the border between
// panes and every pane rectangle of every layout, computed from them for
// the current page. The layout state (CPaneLayout) owns one and hands it
// the layout code, the page and the pane order it reads.
//
// Threads: the rectangles are under m_csRects, so that any thread may ask
// for one; they are placed on the user-interface thread.
#include <QRect>
#include <atomic>
#include <mutex>

#include "media/display/layout.h"
#include "media/display/paneorder.h"

namespace vidarc {

class CPaneGeometry {
 public:
  CPaneGeometry(const std::atomic<int>& layout, const std::atomic<int>& page, const CPaneOrder& order)
      : m_layout(layout), m_page(page), m_order(order) {}
  CPaneGeometry(const CPaneGeometry&) = delete;
  CPaneGeometry& operator=(const CPaneGeometry&) = delete;

  // The rectangle of a position in the current layout.
  PaneRect PositionRect(int position) const;
  QRect PositionQRect(int position) const;
  // Keeps the window rectangle (parent coordinates) and border and computes
  // every pane rectangle from them.
  void PlacePanes(const PaneRect& window, int border);
  PaneRect WindowRect() const;
  // The size of the pane that shows a channel now (0 x 0 when none does).
  void GetPaneSize(int channel, int size[2]) const;
  // The nine-pane layout's shared positions follow the page.
  void SetCode6Rects();

  int m_nBorder = 1;

 private:
  const std::atomic<int>& m_layout;  // the layout code
  const std::atomic<int>& m_page;
  const CPaneOrder& m_order;
  mutable std::mutex m_csRects;
  PaneRect m_rcWindow{0, 0, 800, 600};
  PaneRect m_rcPane[kLayoutCount][kMaxChannels];
};

}  // namespace vidarc
