/*
 * Moves the display window between its parent and a frameless top-level window. Enter saves the
 * geometry and parent and places the window over a monitor with a new layout popup; Exit removes
 * the popup and restores both; Close ends the cycle for good. Pointer moves are posted back
 * through the host's window, so the popup is shown by OnShowPopup.
 */
#include "media/display/fullscreen.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

#include "media/display/panegeometry.h"
#include "media/display/screeninput.h"
#include "media/display/screenwndowner.h"
#include "ui/divisionpopup.h"

namespace vidarc {

namespace {

constexpr COLORREF kFullScreenBackground = 0x969696;
constexpr uint8_t kPopupAlpha = 150;
constexpr int kPopupWidth = 401;
constexpr int kPopupHeight = 44;

}  // namespace

CFullScreen::CFullScreen(const Parts& parts) : m_parts(parts) {}

void CFullScreen::SetMonitorRects(const PaneRect rects[4]) {
  for (int i = 0; i < 4; ++i) m_MonitorInfo[i] = rects[i];
}

void CFullScreen::GetMonitorRects(PaneRect rects[4]) const {
  for (int i = 0; i < 4; ++i) rects[i] = m_MonitorInfo[i];
}

void CFullScreen::Enter(int monitor) {
  if (m_bFullScreen || m_bClosed) return;
  QWidget& window = m_parts.window;
  m_rcSaved = window.geometry();
  m_pParentSaved = window.parentWidget();
  window.hide();
  // Hidden before reparenting; the saved geometry is in the old parent's coordinates, which is
  // what Exit restores it to.
  window.setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);

  const QList<QScreen*> screens = QGuiApplication::screens();
  const int m = ClampMonitor(monitor, int(screens.size()));
  // The raw monitor number goes to FullScreenRect; the clamped one only picks the fallback screen.
  PaneRect r = FullScreenRect(m_MonitorInfo, monitor, int(screens.size()));
  if (r.IsEmpty()) {
    // No record for the monitor: the screen itself.
    QScreen* sc = m < screens.size() ? screens[m] : QGuiApplication::primaryScreen();
    // With no screen at all, an 800 x 600 area at the origin is used.
    const QRect g = sc ? sc->geometry() : QRect(0, 0, 800, 600);
    r = PaneRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  }

  m_pDivisionPopup = new CDivisionPopupDlg(m_parts.host.GetSafeHwnd());
  m_pDivisionPopup->resize(kPopupWidth, kPopupHeight);
  // Kept so that OnPointerMove can test the pointer against the popup's size.
  m_rcPopup = m_pDivisionPopup->rect();
  m_pDivisionPopup->PlacePopup(r.left, r.top, r.right, r.bottom, kPopupAlpha);

  // Strong focus so that Return, Enter and Escape reach LeaveKey while the window is top-level.
  window.setFocusPolicy(Qt::StrongFocus);
  m_parts.host.PlaceWindow(r.left, r.top, r.right, r.bottom, m_parts.geometry.m_nBorder, kFullScreenBackground);
  m_bFullScreen = true;
  window.raise();
  window.activateWindow();
  window.setFocus();
}

void CFullScreen::Exit() {
  if (!m_bFullScreen) return;
  QWidget& window = m_parts.window;
  if (m_pDivisionPopup) {
    // A press of the popup's own escape button ends here: it goes once its
    // click is over.
    m_pDivisionPopup->hide();
    m_pDivisionPopup->deleteLater();
    m_pDivisionPopup = nullptr;
  }
  window.hide();
  // m_pParentSaved is a QPointer, so a parent deleted in the meantime leaves the window top-level.
  window.setParent(m_pParentSaved, Qt::Widget);
  window.setFocusPolicy(Qt::NoFocus);
  m_bFullScreen = false;
  // The saved width and height are turned back into right and bottom edges.
  m_parts.host.PlaceWindow(m_rcSaved.left(), m_rcSaved.top(), m_rcSaved.left() + m_rcSaved.width(),
                           m_rcSaved.top() + m_rcSaved.height(), 1, kFullScreenBackground);
  if (m_pParentSaved) {
    QWidget* main = m_pParentSaved->window();
    main->show();
    main->activateWindow();
  }
}

void CFullScreen::Close() {
  m_bClosed = true;
  // Deleted at once, unlike the deleteLater in Exit.
  delete m_pDivisionPopup;
  m_pDivisionPopup = nullptr;
  if (m_bFullScreen) {
    // Back under the main window, which deletes its children.
    m_bFullScreen = false;
    m_parts.window.setParent(m_pParentSaved, Qt::Widget);
  }
}

void CFullScreen::OnDivisionSelect(int id) {
  const int code = DivisionButtonLayout(id);
  // A negative code leaves full screen instead of changing the split mode.
  if (code >= 0)
    m_parts.commands.SetSplitMode(code);
  else
    Exit();
}

void CFullScreen::OnShowPopup(WPARAM show) {
  if (m_pDivisionPopup && show) {
    m_pDivisionPopup->ShowPopup(true);
    // Focus goes back to the window, so its keys still reach LeaveKey after the popup shows.
    m_parts.window.activateWindow();
    m_parts.window.setFocus();
  }
}

void CFullScreen::OnPointerMove(const QPoint& pt) {
  const QWidget& window = m_parts.window;
  // Posted rather than shown directly: the message comes back through the host's window to
  // OnShowPopup with show 1.
  if (m_bFullScreen && m_pDivisionPopup &&
      InPopupBand(window.width(), window.height(), m_rcPopup.width(), m_rcPopup.height(), {pt.x(), pt.y()}))
    PostMessage(m_parts.host.GetSafeHwnd(), WM_SHOW_DIVISION_POPUP, 1, 0);
}

bool CFullScreen::LeaveKey(QKeyEvent* e) {
  const int k = e->key();
  // Accepted and reported as taken even outside full screen, where Exit does nothing.
  if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {
    Exit();
    // Taken here, so that the main window's default buttons never see them.
    e->accept();
    return true;
  }
  // Alt+F4 is swallowed without leaving full screen or closing the window.
  if (k == Qt::Key_F4 && (e->modifiers() & Qt::AltModifier)) {
    e->accept();
    return true;
  }
  return false;
}

}  // namespace vidarc
