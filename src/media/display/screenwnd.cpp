/*
 * The display widget turns the core's requests into Qt painting. Decoding threads call
 * RequestRepaint, which only posts a message. OnMessage then schedules at most one FlushChanged
 * per screen refresh period, and that call repaints just the rectangles of the changed channels'
 * panes on the current page. In RGB mode paintEvent paints the panes. In YUV mode a child OpenGL
 * view covers the widget and calls PaintPanes back with gl true, and the widget's own paintEvent
 * draws nothing. OpenGL is probed once per process.
 */
#include "media/display/screenwnd.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

namespace vidarc {

// Base classes are built before members, so the CScreenCore parts exist by the time the painter,
// full screen and mouse are handed references to them.
CScreenWnd::CScreenWnd(IScreenOwner& owner, QWidget* parent)
    : QWidget(parent),
      CScreenCore(owner, *this),
      m_painter({owner, Layout(), Feed(), Pictures(), Osd()}),
      m_fullScreen({*this, *this, Layout().Geometry(), owner}),
      m_mouse({Layout(), owner, owner, owner, *this}) {
  // The widget paints every pixel itself, so Qt neither clears nor fills the background before
  // each paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  // Moves without a button pressed wake the layout popup in full screen.
  setMouseTracking(true);
  m_port = std::make_unique<CMsgPort>([this](UINT msg, WPARAM w, LPARAM l) { return OnMessage(msg, w, l); });
  // With m_lastFlushMs at -1000, the first flush waits 0 ms: -1000 + 17 - 5 is negative, and
  // negatives become 0.
  m_clock.start();
  const PaneRect r = Layout().Geometry().WindowRect();
  setGeometry(r.left, r.top, r.Width(), r.Height());
}

CScreenWnd::~CScreenWnd() { DestroyWindow(); }

HWND CScreenWnd::GetSafeHwnd() const { return m_port ? m_port->GetSafeHwnd() : kNoWindow; }

// The m_destroyed flag makes a second call, including the destructor's, return at once.
void CScreenWnd::DestroyWindow() {
  if (m_destroyed) return;
  m_destroyed = true;
  // The frame-rate timer is stopped first, so OnFrameRateTimer no longer runs on a window being
  // torn down.
  if (m_port) m_port->KillTimer(TIMER_FRAME_RATE);
  m_fullScreen.Close();
  // Deleting the view runs its destructor, which frees its textures with its context current.
  delete m_glView;
  m_glView = nullptr;
  hide();
}

const GpuProbe& CScreenWnd::OpenGlProbe() {
  // The static lambda runs once. The probe stays non-working when VIDARC_NO_OPENGL is set, when
  // there is no application, on the offscreen or minimal platforms, or when no context can be made
  // current.
  static const GpuProbe probe = [] {
    GpuProbe p;
    if (std::getenv("VIDARC_NO_OPENGL")) return p;
    if (!QGuiApplication::instance()) return p;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return p;
    QOpenGLContext ctx;
    if (!ctx.create()) return p;
    QOffscreenSurface surface;
    surface.setFormat(ctx.format());
    surface.create();
    if (!surface.isValid() || !ctx.makeCurrent(&surface)) return p;
    p.works = true;
    // The renderer name is copied while the context is still current.
    if (const GLubyte* r = ctx.functions()->glGetString(GL_RENDERER)) p.renderer = reinterpret_cast<const char*>(r);
    ctx.doneCurrent();
    return p;
  }();
  return probe;
}

bool CScreenWnd::OpenGlAvailable() {
  const GpuProbe& probe = OpenGlProbe();
  // Measurements of the YUV mode on a software renderer ask for it.
  if (probe.works && std::getenv("VIDARC_YUV_ON_SOFTWARE_GL")) return true;
  return YuvDrawingAvailable(probe);
}

bool CScreenWnd::ProbeGpu() { return OpenGlAvailable(); }

void CScreenWnd::StartFrameRateTimer() {
  // The period is 2000 ms; each tick reaches OnMessage as WM_TIMER.
  if (m_port) m_port->SetTimer(TIMER_FRAME_RATE, 2000);
}

void CScreenWnd::DrawModeChanged() {
  if (m_destroyed) return;
  // The GL view is made on the first switch to YUV and then kept: later switches only show or hide
  // it.
  if (IsYuvMode()) {
    if (!m_glView) {
      m_glView = new CScreenGlView(this, *this);
      // The mouse belongs to the display window under the view.
      m_glView->setAttribute(Qt::WA_TransparentForMouseEvents);
      // The view covers the whole widget, and resizeEvent keeps it that way.
      m_glView->setGeometry(rect());
    }
    m_glView->show();
  } else if (m_glView) {
    m_glView->hide();
  }
  // A repaint is needed when going back to RGB, because paintEvent draws nothing while the view is
  // visible.
  update();
}

void CScreenWnd::PlaceWindow(int left, int top, int right, int bottom, int border, COLORREF background) {
  // The background and pane rectangles are set before the geometry changes, so the resize and
  // RepaintAll paint with the new layout.
  m_painter.SetBackground(background);
  Layout().Geometry().PlacePanes(PaneRect{left, top, right, bottom}, border);
  setGeometry(left, top, right - left, bottom - top);
  show();
  RepaintAll();
}

void CScreenWnd::resizeEvent(QResizeEvent*) {
  if (m_glView) m_glView->setGeometry(rect());
}

LRESULT CScreenWnd::OnMessage(UINT msg, WPARAM w, LPARAM) {
  if (msg == WM_TIMER && w == TIMER_FRAME_RATE) {
    Osd().OnFrameRateTimer();
  } else if (msg == WM_DIVISION_SELECT) {
    m_fullScreen.OnDivisionSelect(int(w));
  } else if (msg == WM_SHOW_DIVISION_POPUP) {
    m_fullScreen.OnShowPopup(w);
  } else if (msg == WM_SCREEN_PANES_CHANGED) {
    // While a flush is scheduled, further messages are dropped; their changes stay marked in the
    // feed until that flush's TakeChanged.
    if (m_flushPending || m_destroyed) return 0;
    // One repaint of a pane per screen refresh at most: changes arriving
    // within the same refresh period wait for its end.
    const QScreen* scr = screen();
    // At 60 Hz the period is 17 ms (16.67 + 0.5). If the last flush was at 100 ms and it is now
    // 110 ms, the wait is 7 ms. No screen, or a rate of 1 or less, counts as 60 Hz.
    const double hz = scr && scr->refreshRate() > 1 ? scr->refreshRate() : 60.0;
    const qint64 period = qint64(1000.0 / hz + 0.5);
    const qint64 wait = std::max<qint64>(0, m_lastFlushMs + period - m_clock.elapsed());
    m_flushPending = true;
    QTimer::singleShot(int(wait), this, [this] { FlushChanged(); });
  }
  return 0;
}

void CScreenWnd::RequestRepaint() {
  if (m_port) PostMessage(m_port->GetSafeHwnd(), WM_SCREEN_PANES_CHANGED);
}

void CScreenWnd::FlushChanged() {
  // The flag is cleared and the time noted before the changes are taken, so a change marked during
  // this flush schedules a new flush one period later.
  m_flushPending = false;
  m_lastFlushMs = m_clock.elapsed();
  const WORD changed = Feed().TakeChanged();
  if (!changed || m_destroyed) return;
  const CPaneLayout& layout = Layout();
  // Bit c of `changed` is channel c, and bit p of the page mask is pane position p. Channel 3
  // changed and shown at position 1 with page 0b0011 repaints position 1's rectangle. A channel
  // with no pane, or on another page, is skipped.
  const WORD page = layout.m_wPageMask;
  for (int c = 0; c < kMaxChannels; ++c) {
    if (!(changed & (1u << c))) continue;
    const int p = layout.PaneOrder().FindPanePosition(c);
    if (p < 0 || !(page & (1u << p))) continue;
    const QRect r = layout.Geometry().PositionQRect(p);
    // The update goes to the GL view when it is visible, since the widget's own paintEvent draws
    // nothing then.
    if (m_glView && m_glView->isVisible()) m_glView->update(r);
    else update(r);
  }
}

void CScreenWnd::Invalidate(bool) {
  if (m_destroyed) return;
  if (m_glView && m_glView->isVisible()) m_glView->update();
  update();
}

void CScreenWnd::paintEvent(QPaintEvent* e) {
  if (m_glView && m_glView->isVisible()) return;
  QPainter p(this);
  PaintPanes(p, e->region(), false);
}

QImage CScreenWnd::RenderToImage() {
  // When the GL view is shown, its framebuffer already holds the panes.
  if (m_glView && m_glView->isVisible()) return m_glView->grabFramebuffer();
  QImage img(size(), QImage::Format_RGB32);
  img.fill(m_painter.Background());
  QPainter p(&img);
  // Here the image is painted like the window in RGB mode, over the background.
  PaintPanes(p, QRegion(img.rect()), false);
  return img;
}

void CScreenWnd::PaintPanes(QPainter& p, const QRegion& dirty, bool gl) {
  m_painter.PaintPanes(p, dirty, gl ? m_glView : nullptr);
  // The drag picture and outlines are drawn after the panes, so they lie on top of them.
  m_mouse.PaintDragAndOutlines(p);
}

// ------------------------------------------------------------ the mouse's view

void CScreenWnd::SetPointer(Qt::CursorShape shape) { setCursor(shape); }

void CScreenWnd::ResetPointer() { unsetCursor(); }

void CScreenWnd::RepaintRegion(const QRegion& region) {
  if (m_glView && m_glView->isVisible()) m_glView->update(region);
  else update(region);
}

void CScreenWnd::RepaintWindow() { Invalidate(false); }

QSize CScreenWnd::ViewSize() const { return size(); }

}  // namespace vidarc
