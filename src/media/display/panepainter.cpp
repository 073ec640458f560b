#include "media/display/panepainter.h"

#include <QPaintEngine>
#include <QPainter>
#include <cmath>

#include "media/display/panefeed.h"
#include "media/display/panelayout.h"
#include "media/display/screenosd.h"
#include "media/display/screenpictures.h"
#include "media/display/screenwndgl.h"
#include "platform/paths.h"

namespace vidarc {

namespace {

QColor FromColorRef(COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

QImage LoadPicture(const char* name) {
  QImage img(QString::fromStdString(JoinPath(CurrentFolder(), name)));
  if (img.isNull()) return {};
  return img.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

CPanePainter::CPanePainter(const Parts& parts)
    : m_parts(parts), m_imgNoVideo(LoadPicture("ComMark.bmp")), m_imgVideoLoss(LoadPicture("VdoLoss.bmp")) {}

QColor CPanePainter::Background() const { return FromColorRef(m_crBackground); }

void CPanePainter::PaintPanes(QPainter& p, const QRegion& dirty, CScreenGlView* gl) {
  const CPaneLayout& layout = m_parts.layout;
  m_parts.feed.NotePanesPainted();
  // The background between panes.
  {
    QRegion bg = dirty;
    const int code = layout.m_nLayout;
    const int n = LayoutPaneCount(code);
    for (int k = 0; k < n; ++k) {
      const int pos = LayoutPaintPosition(code, layout.m_nPage, k);
      bg -= layout.Geometry().PositionQRect(pos >= 0 ? pos : k);
    }
    for (const QRect& r : bg) p.fillRect(r, FromColorRef(m_crBackground));
  }
  const int code = layout.m_nLayout;
  const int page = layout.m_nPage;
  const int n = LayoutPaneCount(code);
  for (int k = 0; k < n; ++k) {
    const int pos = LayoutPaintPosition(code, page, k);
    if (pos >= 0) {
      PaintPosition(p, pos, dirty, gl);
    } else {
      // A pane that shows no position on this page (last page of a layout
      // whose pane count does not divide 16).
      const QRect r = layout.Geometry().PositionQRect(k);
      if (dirty.intersects(r)) PaintPicture(p, r, m_imgNoVideo, gl != nullptr);
    }
  }
}

CPanePainter::PaneKind CPanePainter::DecidePosition(int position, int channel) const {
  if (m_parts.feed.MissingMask() & (1u << channel)) return PaneKind::kNoVideo;
  const CPaneLayout& layout = m_parts.layout;
  const IRecorderSession& s = m_parts.session.Session();
  PanePaintInput in;
  in.onPage = (layout.m_wPageMask & (1u << position)) != 0;
  in.signal = (layout.m_wSignalMask & (1u << channel)) != 0;
  in.frame = (layout.m_wFrameMask & (1u << channel)) != 0;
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

bool CPanePainter::PaneShowsPicture(int position) {
  const CPaneLayout& layout = m_parts.layout;
  if (position < 0 || position >= kMaxChannels || !(layout.m_wPageMask & (1u << position))) return false;
  const int c = layout.PaneOrder().m_nPaneOrder[position];
  if (c < 0 || c >= kMaxChannels || !(layout.m_wAvailableMask & (1u << c))) return false;
  return DecidePosition(position, c) == PaneKind::kFrame && m_parts.pictures.Picture(c).IsValid();
}

void CPanePainter::PaintPosition(QPainter& p, int position, const QRegion& dirty, CScreenGlView* gl) {
  const QRect r = m_parts.layout.Geometry().PositionQRect(position);
  if (r.isEmpty() || !dirty.intersects(r)) return;
  const int c = m_parts.layout.PaneOrder().m_nPaneOrder[position];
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
  CScreenOsd& osd = m_parts.osd;
  switch (DecidePosition(position, c)) {
    case PaneKind::kFrame:
      PaintFrame(p, r, c, gl);
      DrawPaneOsd(p, r, PlanPaneOsd(osd.OsdInput(c, r)), osd.OsdFont(), [&osd](int id) { return osd.MarkImage(id); },
                  &m_osdTexts);
      break;
    case PaneKind::kVideoLoss: {
      PaintPicture(p, r, m_imgVideoLoss, gl != nullptr);
      const int style = osd.m_nCaptionStyle;
      if ((style == 0 || style == 1) && m_parts.session.Session().CameraInfo(c) == 1)
        DrawVideoLossText(p, r, VideoLossText(c, style), osd.OsdFont());
      break;
    }
    case PaneKind::kHidden:
      PaintPicture(p, r, m_imgVideoLoss, gl != nullptr);
      break;
    default:
      PaintPicture(p, r, m_imgNoVideo, gl != nullptr);
      break;
  }
}

void CPanePainter::PaintPicture(QPainter& p, const QRect& r, const QImage& picture, bool inset) {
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
bool CPanePainter::WriteStraight(QPainter& p, const QRect& r, int c, const SourceRect& s) {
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
    if (!m_parts.pictures.WritePane(c, pane.size(), s, origin, stride, window)) return false;
  }
  ++m_nStraightPanes;
  return true;
}

void CPanePainter::PaintFrame(QPainter& p, const QRect& r, int c, CScreenGlView* gl) {
  CScreenPictures& pictures = m_parts.pictures;
  const VideoPicture& pic = pictures.Picture(c);
  if (!pic.IsValid()) {
    p.fillRect(r, Qt::black);
    return;
  }
  if (pictures.m_pPaneObserver)
    pictures.m_pPaneObserver(pictures.m_pPaneObserverContext, c, CScreenPictures::kPanePainted, pic.serial,
                             pic.frameTime);
  // Each mode cuts the picture's margins its own way, whatever form the
  // picture came in.
  if (IsPlanar(pic.order) && gl) {
    const SourceRect s = YuvSourceRect(pic.width, pic.height);
    if (!s.IsEmpty()) gl->DrawYuv(p, r, c, pic, s);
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
  const QImage& img = pictures.PaneImage(c, size, s);
  if (img.isNull()) return;
  p.drawImage(r, img);
}

}  // namespace vidarc
