#include "media/display/screenwnd.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "media/display/drawing.h"
#include "media/display/osd.h"
#include "platform/paths.h"
#include "ui/divisionpopup.h"

namespace vidarc {

namespace {

QColor FromColorRef(COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

QImage LoadPicture(const char* name) {
  QImage img(QString::fromStdString(JoinPath(CurrentFolder(), name)));
  if (img.isNull()) return {};
  return img.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

CScreenWnd::CScreenWnd(IScreenOwner& owner, QWidget* parent) : QWidget(parent), CScreenCore(owner) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  // Moves without a button pressed wake the layout popup in full screen.
  setMouseTracking(true);
  m_port = std::make_unique<CMsgPort>([this](UINT msg, WPARAM w, LPARAM l) { return OnMessage(msg, w, l); });
  m_imgNoVideo = LoadPicture("ComMark.bmp");
  m_imgVideoLoss = LoadPicture("VdoLoss.bmp");
  m_clock.start();
  const PaneRect r = Geometry().WindowRect();
  setGeometry(r.left, r.top, r.Width(), r.Height());
}

CScreenWnd::~CScreenWnd() { DestroyWindow(); }

HWND CScreenWnd::GetSafeHwnd() const { return m_port ? m_port->GetSafeHwnd() : kNoWindow; }

void CScreenWnd::DestroyWindow() {
  if (m_destroyed) return;
  m_destroyed = true;
  if (m_port) m_port->KillTimer(TIMER_FRAME_RATE);
  delete m_pDivisionPopup;
  m_pDivisionPopup = nullptr;
  if (m_bFullScreen) {
    // Back under the main window, which deletes its children.
    m_bFullScreen = false;
    setParent(m_pParentSaved, Qt::Widget);
  }
  delete m_glView;
  m_glView = nullptr;
  hide();
}

const GpuProbe& CScreenWnd::OpenGlProbe() {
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
  if (m_port) m_port->SetTimer(TIMER_FRAME_RATE, 2000);
}

void CScreenWnd::DrawModeChanged() {
  if (m_destroyed) return;
  if (IsYuvMode()) {
    if (!m_glView) {
      m_glView = new CScreenGlView(this, *this);
      // The mouse belongs to the display window under the view.
      m_glView->setAttribute(Qt::WA_TransparentForMouseEvents);
      m_glView->setGeometry(rect());
    }
    m_glView->show();
  } else if (m_glView) {
    m_glView->hide();
  }
  update();
}

void CScreenWnd::PlaceWindow(int left, int top, int right, int bottom, int border, COLORREF background) {
  m_crBackground = background;
  Geometry().PlacePanes(PaneRect{left, top, right, bottom}, border);
  setGeometry(left, top, right - left, bottom - top);
  show();
  InvalidateWindow(true);
}

void CScreenWnd::resizeEvent(QResizeEvent*) {
  if (m_glView) m_glView->setGeometry(rect());
}

LRESULT CScreenWnd::OnMessage(UINT msg, WPARAM w, LPARAM) {
  if (msg == WM_TIMER && w == TIMER_FRAME_RATE) {
    Osd().OnFrameRateTimer();
  } else if (msg == WM_DIVISION_SELECT) {
    OnDivisionSelect(int(w));
  } else if (msg == WM_SHOW_DIVISION_POPUP) {
    if (m_pDivisionPopup && w) {
      m_pDivisionPopup->ShowPopup(true);
      activateWindow();
      setFocus();
    }
  } else if (msg == WM_SCREEN_PANES_CHANGED) {
    if (m_flushPending || m_destroyed) return 0;
    // One repaint of a pane per screen refresh at most: changes arriving
    // within the same refresh period wait for its end.
    const QScreen* scr = screen();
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
  m_flushPending = false;
  m_lastFlushMs = m_clock.elapsed();
  const WORD changed = m_wChangedMask.exchange(0);
  if (!changed || m_destroyed) return;
  const WORD page = m_wPageMask;
  for (int c = 0; c < kMaxChannels; ++c) {
    if (!(changed & (1u << c))) continue;
    const int p = PaneOrder().FindPanePosition(c);
    if (p < 0 || !(page & (1u << p))) continue;
    const QRect r = PaneQRect(p);
    if (m_glView && m_glView->isVisible()) m_glView->update(r);
    else update(r);
  }
}

void CScreenWnd::Invalidate(bool) {
  if (m_destroyed) return;
  if (m_glView && m_glView->isVisible()) m_glView->update();
  update();
}

QRect CScreenWnd::PaneQRect(int position) const {
  const PaneRect r = Geometry().PositionRect(position);
  return QRect(r.left, r.top, r.Width(), r.Height());
}

void CScreenWnd::paintEvent(QPaintEvent* e) {
  if (m_glView && m_glView->isVisible()) return;
  QPainter p(this);
  PaintPanes(p, e->region(), false);
}

QImage CScreenWnd::RenderToImage() {
  if (m_glView && m_glView->isVisible()) return m_glView->grabFramebuffer();
  QImage img(size(), QImage::Format_RGB32);
  img.fill(FromColorRef(m_crBackground));
  QPainter p(&img);
  PaintPanes(p, QRegion(img.rect()), false);
  return img;
}

void CScreenWnd::PaintPanes(QPainter& p, const QRegion& dirty, bool gl) {
  NotePanesPainted();
  // The background between panes.
  {
    QRegion bg = dirty;
    const int code = m_nLayout;
    const int n = LayoutPaneCount(code);
    for (int k = 0; k < n; ++k) {
      const int pos = LayoutPaintPosition(code, m_nPage, k);
      bg -= PaneQRect(pos >= 0 ? pos : k);
    }
    for (const QRect& r : bg) p.fillRect(r, FromColorRef(m_crBackground));
  }
  const int code = m_nLayout;
  const int page = m_nPage;
  const int n = LayoutPaneCount(code);
  for (int k = 0; k < n; ++k) {
    const int pos = LayoutPaintPosition(code, page, k);
    if (pos >= 0) {
      PaintPosition(p, pos, dirty, gl);
    } else {
      // A pane that shows no position on this page (last page of a layout
      // whose pane count does not divide 16).
      const QRect r = PaneQRect(k);
      if (dirty.intersects(r)) PaintPicture(p, r, m_imgNoVideo, gl);
    }
  }
  m_mouse.PaintDragAndOutlines(p);
}

CScreenWnd::PaneKind CScreenWnd::DecidePosition(int position, int channel) const {
  if (m_wMissingMask & (1u << channel)) return PaneKind::kNoVideo;
  const IRecorderSession& s = Session();
  PanePaintInput in;
  in.onPage = (m_wPageMask & (1u << position)) != 0;
  in.signal = (m_wSignalMask & (1u << channel)) != 0;
  in.frame = (m_wFrameMask & (1u << channel)) != 0;
  in.hidden = (s.HiddenMask() >> channel) & 1;
  in.connection = s.IsConnected();
  in.liveOn = in.connection && s.IsLiveOn();
  in.remotePlay = in.connection && s.IsRemotePlayOn() && s.IsHelloDone();
  in.liveDrop = in.connection && ((s.LiveDropMask() >> channel) & 1);
  switch (DecidePanePicture(in)) {
    case PanePicture::kFrame: return PaneKind::kFrame;
    case PanePicture::kVideoLoss: return PaneKind::kVideoLoss;
    case PanePicture::kHidden: return PaneKind::kHidden;
    case PanePicture::kNoVideo: break;
  }
  return PaneKind::kNoVideo;
}

void CScreenWnd::PaintPosition(QPainter& p, int position, const QRegion& dirty, bool gl) {
  const QRect r = PaneQRect(position);
  if (r.isEmpty() || !dirty.intersects(r)) return;
  const int c = PaneOrder().m_nPaneOrder[position];
  if (c < 0 || c >= kMaxChannels) return;
  ++m_nPanePaints;
  // The pane is drawn clipped to its own rectangle (within a clip of the
  // caller's). A repaint's dirty region is often several panes; clipped to
  // such a region, QPainter blends each picture line by line, handing
  // stripes of it to Qt's pooled threads and waiting for them, where
  // within one rectangle an opaque picture is one plain copy on this
  // thread.
  p.save();
  p.setClipRect(r, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  struct Unclip {
    QPainter& p;
    ~Unclip() { p.restore(); }
  } unclip{p};
  switch (DecidePosition(position, c)) {
    case PaneKind::kFrame:
      PaintFrame(p, r, c, gl);
      DrawPaneOsd(p, r, PlanPaneOsd(Osd().OsdInput(c, r)), Osd().OsdFont(), [this](int id) { return Osd().MarkImage(id); }, &m_osdTexts);
      break;
    case PaneKind::kVideoLoss: {
      PaintPicture(p, r, m_imgVideoLoss, gl);
      const int style = Osd().m_nCaptionStyle;
      if ((style == 0 || style == 1) && Session().CameraInfo(c) == 1)
        DrawVideoLossText(p, r, VideoLossText(c, style), Osd().OsdFont());
      break;
    }
    case PaneKind::kHidden:
      PaintPicture(p, r, m_imgVideoLoss, gl);
      break;
    default:
      PaintPicture(p, r, m_imgNoVideo, gl);
      break;
  }
}

void CScreenWnd::PaintPicture(QPainter& p, const QRect& r, const QImage& picture, bool inset) {
  if (picture.isNull()) {
    // A missing picture file: the pane keeps the background.
    p.fillRect(r, FromColorRef(m_crBackground));
    return;
  }
  if (inset) {
    const SourceRect s = YuvSourceRect(picture.width(), picture.height());
    if (s.IsEmpty()) {
      p.fillRect(r, FromColorRef(m_crBackground));
      return;
    }
    p.drawImage(r, picture, QRect(s.x, s.y, s.width, s.height));
  } else {
    p.drawImage(r, picture);
  }
}

// The RGB painter's picture written straight into the pixels the painter
// paints: the window's backing store when Qt's raster engine paints the
// window, an image when one is rendered. One write of each picture, where
// drawing an image of the pane would write it twice. Only where the
// painter's pixels are a plain 32-bit image that this thread may write
// (not shared, so that writing does not copy it away from the painter),
// mapped one to one (no scaling), and only inside what the painter may
// paint there (the repaint's region: other windows' pixels may lie
// outside it). False where that is not so: the picture is then drawn as an
// image.
bool CScreenWnd::WriteStraight(QPainter& p, const QRect& r, int c, const SourceRect& s) {
  QPaintEngine* engine = p.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return false;
  QPaintDevice* device = engine->paintDevice();
  if (!device || device->devType() != QInternal::Image) return false;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied &&
      format != QImage::Format_ARGB32)
    return false;
  if (!image->isDetached()) return false;
  const QTransform& t = p.deviceTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
    return false;
  const QPoint shift(int(t.dx()), int(t.dy()));
  const QRect pane = r.translated(shift);
  QRegion writable(pane & image->rect());
  const QRegion system = engine->systemClip();
  if (!system.isEmpty()) writable &= system;
  if (p.hasClipping()) writable &= p.clipRegion().translated(shift);
  if (writable.isEmpty()) return true;  // nothing of the pane is to be painted here
  const int stride = int(image->bytesPerLine() / 4);
  uint32_t* origin = reinterpret_cast<uint32_t*>(image->bits()) + qsizetype(pane.top()) * stride + pane.left();
  for (const QRect& w : writable) {
    const PixelRect window{w.x() - pane.x(), w.y() - pane.y(), w.width(), w.height()};
    if (!Pictures().WritePane(c, pane.size(), s, origin, stride, window)) return false;
  }
  ++m_nStraightPanes;
  return true;
}

void CScreenWnd::PaintFrame(QPainter& p, const QRect& r, int c, bool gl) {
  const VideoPicture& pic = Pictures().Picture(c);
  if (!pic.IsValid()) {
    p.fillRect(r, Qt::black);
    return;
  }
  if (Pictures().m_pPaneObserver)
    Pictures().m_pPaneObserver(Pictures().m_pPaneObserverContext, c, CScreenPictures::kPanePainted, pic.serial, pic.frameTime);
  // Each mode cuts the picture's margins its own way, whatever form the
  // picture came in.
  if (IsPlanar(pic.order) && gl && m_glView) {
    const SourceRect s = YuvSourceRect(pic.width, pic.height);
    if (!s.IsEmpty()) m_glView->DrawYuv(p, r, c, pic, s);
    return;
  }
  const SourceRect s = RgbSourceRect(pic.width, pic.height);
  if (s.IsEmpty()) return;
  // A new picture is written straight into the painter's pixels; a
  // picture painted again (an exposed window, a changed layout) is drawn
  // from the pane's image, made once, rather than scaled each time.
  if (pic.serial != m_straightSerial[c] && WriteStraight(p, r, c, s)) {
    m_straightSerial[c] = pic.serial;
    return;
  }
  // The RGB painter (and the GPU view for a 24-bit picture): the picture
  // scaled to the pane's device pixels and converted in one pass, drawn
  // without further scaling.
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  const QSize size(qRound(r.width() * dpr), qRound(r.height() * dpr));
  const QImage& img = Pictures().PaneImage(c, size, s);
  if (img.isNull()) return;
  p.drawImage(r, img);
}

}  // namespace vidarc
