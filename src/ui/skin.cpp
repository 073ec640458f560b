#include "ui/skin.h"

#include <QImage>
#include <QPainter>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace vidarc {

namespace {
constexpr const char* kCtrlIdProp = "vidarcCtrlId";
constexpr const char* kHwndProp = "vidarcHwnd";
constexpr const char* kColourKeyProp = "vidarcColourKey";
}  // namespace

// Red sits in the low byte: RGB(0x11, 0x22, 0x33) is 0x332211, which splits back into 0x11, 0x22
// and 0x33.
QColor ColorRef(COLORREF cr) { return QColor(int(cr & 0xFF), int((cr >> 8) & 0xFF), int((cr >> 16) & 0xFF)); }

COLORREF ToColorRef(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

COLORREF GetSysColor(SysColour which) {
  switch (which) {
    case COLOR_WINDOW: return RGB(0xEE, 0xF0, 0xF4);
    case COLOR_WINDOWTEXT: return RGB(0x20, 0x24, 0x2C);
    case COLOR_BTNFACE: return RGB(0x2B, 0x30, 0x38);
    case COLOR_BTNTEXT: return RGB(0xE6, 0xE9, 0xEF);
    case COLOR_BTNHIGHLIGHT: return RGB(0x4A, 0x52, 0x5E);
    case COLOR_GRAYTEXT: return RGB(0x8A, 0x92, 0x9E);
    case COLOR_ACTIVECAPTION: return RGB(0x2F, 0x6F, 0xD6);
    case COLOR_HIGHLIGHTTEXT: return RGB(0xFF, 0xFF, 0xFF);
  }
  // Reached only for a value outside the enum, and gives black.
  return 0;
}

// Rounds to the nearest pixel: 9 points gives 9 x 1.33 + 0.5 = 12.47, so 12 pixels.
int PointsToPixels(int points) { return int(points * 1.33 + 0.5); }

QString SkinFontFamily(const QString& face) {
  // Tahoma is tested first, so a face naming both ends up as DejaVu Sans; an empty face counts as
  // Arial.
  if (face.contains(QLatin1String("Tahoma"), Qt::CaseInsensitive)) return QStringLiteral("DejaVu Sans");
  if (face.contains(QLatin1String("Arial"), Qt::CaseInsensitive) || face.isEmpty())
    return QStringLiteral("Liberation Sans");
  return face;
}

QFont MakeSkinFontPx(int pixelHeight, int weight, const QString& face) {
  QFont f(SkinFontFamily(face));
  // Pixel heights below 1 are raised to 1.
  f.setPixelSize(pixelHeight > 0 ? pixelHeight : 1);
  int w = weight <= 0 ? 400 : weight;
  // A weight of 0 or less means 400; a face containing "Bold" is lifted to at least 700, and the
  // result is then held within 100-900.
  if (face.contains(QLatin1String("Bold"), Qt::CaseInsensitive) && w < 700) w = 700;
  f.setWeight(QFont::Weight(std::clamp(w, 100, 900)));
  f.setStyleStrategy(QFont::PreferAntialias);
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

QFont MakeSkinFont(int points, int weight, const QString& face) {
  return MakeSkinFontPx(PointsToPixels(points), weight, face);
}

QImage GreyedPicture(const QImage& img) {
  if (img.isNull()) return img;
  QImage grey = img.convertToFormat(QImage::Format_ARGB32);
  QPainter p(&grey);
  // SourceAtop paints the wash only where the picture already has alpha, so transparent pixels
  // stay transparent and the alpha is unchanged.
  p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  p.fillRect(grey.rect(), kHeldWash);
  return grey;
}

void DrawSkinBitmap(QPainter* pDC, const QPixmap& bitmap, const QRect& rcDest, bool bStretch, int nCell) {
  if (!pDC || bitmap.isNull() || rcDest.isEmpty()) return;
  if (bStretch) {
    pDC->drawPixmap(rcDest, bitmap, bitmap.rect());
    return;
  }
  // Cells sit side by side at the destination's width: a 20-pixel-wide rect with nCell 2 copies
  // source x 40 to 59.
  QRect src(rcDest.width() * nCell, 0, rcDest.width(), rcDest.height());
  pDC->drawPixmap(rcDest.topLeft(), bitmap, src);
}

QRegion RegionWithoutColour(const QImage& image, QRgb key) {
  // The union of the horizontal runs of pixels that are not the key colour,
  // each run a rectangle one pixel high.
  QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  // Alpha is forced on both sides, so only the RGB bits decide a match.
  const QRgb k = key | 0xFF000000u;
  QRegion region;
  for (int y = 0; y < rgb.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    int x = 0;
    const int w = rgb.width();
    while (x < w) {
      while (x < w && (row[x] | 0xFF000000u) == k) ++x;
      int start = x;
      while (x < w && (row[x] | 0xFF000000u) != k) ++x;
      // A row that ends in key pixels yields an empty last run, which adds nothing.
      if (x > start) region += QRect(start, y, x - start, 1);
    }
  }
  return region;
}

void UpdateColourKeyMask(QWidget* w) {
  if (!w || !w->property(kColourKeyProp).toBool() || w->size().isEmpty()) return;
  QImage img(w->size(), QImage::Format_RGB32);
  img.fill(Qt::black);
  // Rendering is clipped to the current holes; take them away first so that
  // an area that stopped being magenta is solid again.
  w->clearMask();
  // The widget and its children are painted into the offscreen image, so magenta drawn by a child
  // also becomes a hole.
  w->render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  QRegion region = RegionWithoutColour(img, kColourKeyRgb);
  // No mask is set when nothing is keyed out, which leaves the window unmasked.
  if (region != QRegion(w->rect())) w->setMask(region);
}

bool SetWindowOpacity(QWidget* hWnd, uint8_t byAlpha) {
  if (!hWnd) return false;
  hWnd->setWindowOpacity(byAlpha / 255.0);
  // This flag is what lets later UpdateColourKeyMask calls act on this window.
  hWnd->setProperty(kColourKeyProp, true);
  UpdateColourKeyMask(hWnd);
  return true;
}

void SetDlgCtrlID(QWidget* w, int id) {
  if (w) w->setProperty(kCtrlIdProp, id);
}

int GetDlgCtrlID(const QWidget* w) { return w ? w->property(kCtrlIdProp).toInt() : 0; }

void SetWindowHandle(QWidget* w, HWND hwnd) {
  if (w) w->setProperty(kHwndProp, QVariant::fromValue<qulonglong>(hwnd));
}

HWND GetWindowHandle(const QWidget* w) { return w ? HWND(w->property(kHwndProp).toULongLong()) : kNoWindow; }

HWND FindMessageTarget(const QWidget* w) {
  // Starts at the parent, so w's own handle is never returned.
  for (const QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
    HWND h = GetWindowHandle(p);
    if (h != kNoWindow) return h;
  }
  return kNoWindow;
}

}  // namespace vidarc
