/*
 * Each window method of CMainDisplayView goes to the display window only when one was given;
 * without it, the method answers empty: no repaint, an empty rectangle, no full-screen change,
 * zero savers started.
 */
#include "app/maindisplay.h"

#include <algorithm>

#include "media/display/screenwnd.h"

namespace vidarc {

CMainDisplayView::CMainDisplayView(CScreenWnd& window) : m_core(window), m_pWindow(&window) {}

// The caller's array must hold kLayoutCount counts; the shown page goes back to page 0.
void CMainDisplayView::SetPageCounts(const int pages[kLayoutCount]) {
  std::copy(pages, pages + kLayoutCount, m_core.Layout().m_nPages);
  m_core.Layout().m_nPage = 0;
}

void CMainDisplayView::Repaint() {
  if (m_pWindow) m_pWindow->update();
}

QRect CMainDisplayView::Geometry() const { return m_pWindow ? m_pWindow->geometry() : QRect(); }

// geometry() is relative to the parent, so the top-left corner is mapped to global coordinates and
// paired with the window's size.
QRect CMainDisplayView::ScreenRect() const {
  return m_pWindow ? QRect(m_pWindow->mapToGlobal(QPoint(0, 0)), m_pWindow->size()) : QRect();
}

// The display fills a screen as a window of its own, not through Qt's full
// screen state: ask its own.
bool CMainDisplayView::IsFullScreen() const { return m_pWindow && m_pWindow->FullScreen().IsFullScreen(); }

void CMainDisplayView::EnterFullScreen(int monitor) {
  if (m_pWindow) m_pWindow->FullScreen().Enter(monitor);
}

void CMainDisplayView::ExitFullScreen() {
  if (m_pWindow) m_pWindow->FullScreen().Exit();
}

void CMainDisplayView::SetMonitorRects(const PaneRect rects[4]) {
  if (m_pWindow) m_pWindow->FullScreen().SetMonitorRects(rects);
}

int CMainDisplayView::SaveShownPanes(CSnapshotSlots* savers, const ShownPanesSave& how) {
  return m_pWindow ? m_pWindow->SaveShownPanes(savers, how) : 0;
}

}  // namespace vidarc
