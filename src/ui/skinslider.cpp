/*
 * Implements a picture-drawn slider, a three-cell progress bar and an off-screen painter. The
 * slider maps positions to thumb-centre pixels and back (PosToPixel, PixelToPos, both built on
 * Travel) with exact 128-bit integers. Pressing, each drag step and releasing post a message
 * carrying the control id and the position. Channel and thumb pictures can be turned into
 * colour-keyed transparent copies; a loaded channel fixes the widget's size, and otherwise the
 * client size serves as the channel size. COffscreenDC sends drawing into an image and copies it
 * to the target when it is destroyed.
 */
#include "ui/skinslider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QStyleOptionFocusRect>
#include <climits>
#include <cmath>

#include "ui/respack.h"

namespace vidarc {

namespace {

// Truncates toward zero, staying inside int for any value.
int TruncToInt(double v) {
  // NaN gives 0, and values beyond int saturate. Examples: 3e10 gives INT_MAX and -2.7 gives -2.
  if (std::isnan(v)) return 0;
  if (v >= double(INT_MAX)) return INT_MAX;
  if (v <= double(INT_MIN)) return INT_MIN;
  return int(std::trunc(v));
}

// Products of positions and pixels, exact for any int inputs.
using Wide = __int128;

// C++ division truncates toward zero, so one is added when a remainder is left and the quotient is
// positive. Examples: 7/2 gives 3 and then 4; -7/2 stays -3, the ceiling of -3.5. b must be
// nonzero.
Wide CeilDiv(Wide a, Wide b) {
  const Wide q = a / b;
  return (a % b != 0 && (a < 0) == (b < 0)) ? q + 1 : q;
}

// One is subtracted when a remainder is left and the quotient is negative. Examples: -7/2 gives -3
// and then -4; 7/2 stays 3.
Wide FloorDiv(Wide a, Wide b) {
  const Wide q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int ClampToInt(Wide v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v); }

// A copy of the picture whose key-coloured pixels are transparent.
QImage KeyedCopy(const QImage& src, COLORREF crKey, int xKey, int yKey) {
  // ARGB32 lets every pixel be read and cleared as one 32-bit word.
  QImage img = src.convertToFormat(QImage::Format_ARGB32);
  QRgb key;
  // crKey 0xFF000000 takes the key from pixel (xKey, yKey); if that pixel lies outside the
  // picture, the copy comes back unkeyed.
  if (crKey == 0xFF000000u) {
    if (!img.rect().contains(xKey, yKey)) return img;
    key = img.pixel(xKey, yKey) | 0xFF000000u;
  } else {
    key = ColorRef(crKey).rgb() | 0xFF000000u;
  }
  for (int y = 0; y < img.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    // Alpha is forced opaque on both sides of the comparison, so a pixel of the key colour becomes
    // fully transparent whatever its alpha.
    for (int x = 0; x < img.width(); ++x)
      if ((row[x] | 0xFF000000u) == key) row[x] = 0;
  }
  return img;
}

}  // namespace

// With click focus only, tabbing never reaches the slider. ReadClient takes the client size as the
// channel size until a channel picture is loaded.
CSkinSlider::CSkinSlider(QWidget* parent, int ctrlId) : QWidget(parent) {
  SetDlgCtrlID(this, ctrlId);
  setFocusPolicy(Qt::ClickFocus);
  ReadClient();
}

// While no channel picture is loaded, the channel follows the widget's size, so Travel tracks
// resizes.
void CSkinSlider::ReadClient() {
  if (!m_bChannelLoaded) {
    m_nChannelWidth = width();
    m_nChannelHeight = height();
  }
}

void CSkinSlider::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  ReadClient();
}

// Neither range setter clamps m_nPos; the position is brought into range only by the next SetPos.
void CSkinSlider::SetRange(int nMin, int nMax, bool bRedraw) {
  m_nMin = nMin;
  SetRangeMax(nMax, bRedraw);
}

void CSkinSlider::SetRangeMin(int nMin, bool bRedraw) {
  m_nMin = nMin;
  if (bRedraw) update();
}

void CSkinSlider::SetRangeMax(int nMax, bool bRedraw) {
  m_nMax = nMax;
  if (bRedraw) update();
}

void CSkinSlider::SetPos(int nPos) {
  m_nPos = nPos;
  if (m_nPos > m_nMax) m_nPos = m_nMax;
  if (m_nPos < m_nMin) m_nPos = m_nMin;
  update();
}

// Nothing is repainted; the margins apply from the next paint or drag.
void CSkinSlider::SetMargins(int nLeft, int nTop, int nRight, int nBottom) {
  m_nMarginLeft = nLeft;
  m_nMarginTop = nTop;
  m_nMarginRight = nRight;
  m_nMarginBottom = nBottom;
}

void CSkinSlider::EnableFocusRect(bool bShow, bool bRedraw) {
  m_bFocusRect = bShow;
  if (bRedraw) update();
}

// Example: with no margins, a channel 110 wide and a thumb 10 wide, travel is 100 and half is 5.
// For the range 0..30, position 1 gives 100/30, rounded up to 4, so pixel 9. PixelToPos(9) floors
// 4*30/100 back to 1, and pixel 8 gives 0.
int CSkinSlider::PosToPixel(int pos) const {
  const int half = m_nThumbWidth / 2;
  const int64_t range = int64_t(m_nMax) - m_nMin;
  // An empty range has no travel to spread over: the thumb stays at the start.
  if (range == 0) return m_nMarginLeft + half;
  // In whole numbers, so that no rounding error moves a position by a
  // pixel; rounded up to the first pixel that PixelToPos maps back to the
  // position, so that a thumb dragged to a position is drawn where it was
  // let go and every position has a pixel of its own while there are pixels
  // enough.
  const Wide offset = CeilDiv(Wide(int64_t(pos) - m_nMin) * Travel(), range);
  // Margin, offset and half can pass int for extreme ranges, so the sum saturates.
  return ClampToInt(Wide(m_nMarginLeft) + offset + half);
}

// The result is not clamped to the range; MoveStep clamps the pixel first and SetPos clamps the
// position.
int CSkinSlider::PixelToPos(int x) const {
  const int64_t travel = Travel();
  if (travel == 0) return m_nMin;
  // min + (x - T/2 - L) / travel * (max - min), exactly, rounded down: the
  // steps are the same wherever zero lies in the range.
  const Wide along = Wide(int64_t(x) - m_nThumbWidth / 2 - m_nMarginLeft);
  return ClampToInt(Wide(m_nMin) + FloorDiv(along * (int64_t(m_nMax) - m_nMin), travel));
}

// Everything is cleared first, so a null channel leaves no picture and the channel falls back to
// the client size. On success the widget takes the picture's size, which then stays the channel
// size whatever later resizes bring.
bool CSkinSlider::SetChannelImages(const QImage& channel, const QImage& active, bool bTransparent, COLORREF crKey,
                                   int xKey, int yKey) {
  m_bmpChannel = m_bmpChannelActive = QImage();
  m_bChannelLoaded = false;
  m_bChannelActive = false;
  if (channel.isNull()) {
    ReadClient();
    update();
    return false;
  }
  m_bmpChannel = bTransparent ? KeyedCopy(channel, crKey, xKey, yKey) : channel;
  if (!active.isNull()) {
    m_bmpChannelActive = bTransparent ? KeyedCopy(active, crKey, xKey, yKey) : active;
    m_bChannelActive = true;
  }
  m_nChannelWidth = channel.width();
  m_nChannelHeight = channel.height();
  resize(m_nChannelWidth, m_nChannelHeight);
  m_bChannelTransparent = bTransparent;
  m_bChannelLoaded = true;
  update();
  return true;
}

// Picture id 0 clears the pictures and counts as success. A missing picture clears them too but
// returns false. SetThumbBitmaps follows the same rules.
bool CSkinSlider::SetChannelBitmaps(uint32_t nChannel, uint32_t nActive, bool bTransparent, COLORREF crKey, int xKey,
                                    int yKey) {
  if (nChannel == 0) {
    SetChannelImages(QImage(), QImage(), false, 0, 0, 0);
    return true;
  }
  QImage ch = ResImage(nChannel);
  QImage act = nActive ? ResImage(nActive) : QImage();
  if (ch.isNull() || (nActive && act.isNull())) {
    SetChannelImages(QImage(), QImage(), false, 0, 0, 0);
    return false;
  }
  return SetChannelImages(ch, act, bTransparent, crKey, xKey, yKey);
}

bool CSkinSlider::SetThumbImages(const QImage& thumb, const QImage& active, bool bTransparent, COLORREF crKey, int xKey,
                                 int yKey) {
  m_bmpThumb = m_bmpThumbActive = QImage();
  m_bThumbLoaded = false;
  m_bThumbActive = false;
  // A null thumb clears the thumb pictures and leaves the channel size alone.
  if (thumb.isNull()) {
    update();
    return false;
  }
  m_bmpThumb = bTransparent ? KeyedCopy(thumb, crKey, xKey, yKey) : thumb;
  if (!active.isNull()) {
    m_bmpThumbActive = bTransparent ? KeyedCopy(active, crKey, xKey, yKey) : active;
    m_bThumbActive = true;
  }
  m_nThumbWidth = thumb.width();
  m_nThumbHeight = thumb.height();
  ReadClient();
  m_bThumbTransparent = bTransparent;
  m_bThumbLoaded = true;
  update();
  return true;
}

bool CSkinSlider::SetThumbBitmaps(uint32_t nThumb, uint32_t nActive, bool bTransparent, COLORREF crKey, int xKey,
                                  int yKey) {
  if (nThumb == 0) {
    SetThumbImages(QImage(), QImage(), false, 0, 0, 0);
    return true;
  }
  QImage th = ResImage(nThumb);
  QImage act = nActive ? ResImage(nActive) : QImage();
  if (th.isNull() || (nActive && act.isNull())) {
    SetThumbImages(QImage(), QImage(), false, 0, 0, 0);
    return false;
  }
  return SetThumbImages(th, act, bTransparent, crKey, xKey, yKey);
}

// Messages go to the set notify window, or else to FindMessageTarget's window, and nowhere if
// neither gives one. lParam is the position after SetPos has clamped it.
void CSkinSlider::Post(UINT msg) {
  HWND target = m_hNotify != kNoWindow ? m_hNotify : FindMessageTarget(this);
  if (target != kNoWindow) PostMessage(target, msg, WPARAM(GetDlgCtrlID(this)), LPARAM(m_nPos));
}

// The cursor minus the grab offset gives the wanted thumb centre, clamped to the ends of travel.
// With the geometry above, centres run from 5 to 105, so x 120 with no grab gives 105. A move is
// posted only when that pixel differs from where the current position is drawn.
void CSkinSlider::MoveStep(int x) {
  int v = x - m_nGrab;
  const int half = m_nThumbWidth / 2;
  if (v < m_nMarginLeft + half) v = m_nMarginLeft + half;
  if (v > m_nChannelWidth - half - m_nMarginRight) v = m_nChannelWidth - half - m_nMarginRight;
  if (PosToPixel(m_nPos) != v) {
    SetPos(PixelToPos(v));
    Post(WM_SLIDER_MOVE);
  }
}

// A press on the thumb keeps the grabbed point under the cursor: with the centre at 50 and width
// 10, a press at 53 grabs 3. A press at 70 grabs 0, so the centre jumps there. Any move message is
// posted before the press message.
void CSkinSlider::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(e);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  m_bDragging = true;
  const int x = e->position().toPoint().x();
  const int p = PosToPixel(m_nPos);
  m_nGrab = std::abs(x - p) <= m_nThumbWidth / 2 ? x - p : 0;
  MoveStep(x);
  update();
  Post(WM_SLIDER_PRESS);
  e->accept();
}

// Moves without a held left button are accepted and ignored.
void CSkinSlider::mouseMoveEvent(QMouseEvent* e) {
  if (m_bDragging) MoveStep(e->position().toPoint().x());
  e->accept();
}

// Only a left-button release that ends a drag is handled; anything else goes to QWidget.
void CSkinSlider::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !m_bDragging) {
    QWidget::mouseReleaseEvent(e);
    return;
  }
  m_bDragging = false;
  update();
  Post(WM_SLIDER_RELEASE);
  // The focus rectangle goes although the keyboard focus stays.
  m_bFocused = false;
  update();
  e->accept();
}

void CSkinSlider::keyPressEvent(QKeyEvent* e) {
  // The slider keeps the arrow keys from the dialog and does nothing with them.
  switch (e->key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
      e->accept();
      return;
    default:
      QWidget::keyPressEvent(e);
  }
}

void CSkinSlider::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  // m_bFocused decides whether paintEvent draws the dotted focus rectangle.
  m_bFocused = true;
  update();
}

void CSkinSlider::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  m_bFocused = false;
  update();
}

// With an active channel picture, the part left of the thumb centre comes from the active picture
// and the rest from the normal one; the split is clamped to the channel. The thumb uses its active
// picture while dragging, set at the top margin with its centre on the position's pixel.
void CSkinSlider::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  const int p = PosToPixel(m_nPos);
  if (m_bChannelLoaded) {
    if (m_bChannelActive) {
      const int from = std::clamp(p, 0, m_nChannelWidth);
      dc.drawImage(QRect(from, 0, m_nChannelWidth - from, m_nChannelHeight), m_bmpChannel,
                   QRect(from, 0, m_nChannelWidth - from, m_nChannelHeight));
      dc.drawImage(QRect(0, 0, from, m_nChannelHeight), m_bmpChannelActive, QRect(0, 0, from, m_nChannelHeight));
    } else {
      dc.drawImage(0, 0, m_bmpChannel);
    }
  }
  if (m_bThumbLoaded) {
    const QImage& thumb = (m_bDragging && m_bThumbActive) ? m_bmpThumbActive : m_bmpThumb;
    dc.drawImage(p - m_nThumbWidth / 2, m_nMarginTop, thumb);
  }
  if (m_bFocusRect && m_bFocused) {
    QPen pen(QColor(0xE6, 0xE9, 0xEF), 1, Qt::DotLine);
    dc.setPen(pen);
    dc.setBrush(Qt::NoBrush);
    dc.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

// ---------------------------------------------------------------------------

CSkinProgress::CSkinProgress(QWidget* parent, int ctrlId) : QWidget(parent) { SetDlgCtrlID(this, ctrlId); }

// The position is reset to 0 even when 0 lies outside the new range, and it is not clamped.
void CSkinProgress::SetRange(int nMin, int nMax, bool bRedraw) {
  m_nMin = nMin;
  m_nMax = nMax;
  m_nPos = 0;
  m_fPercent = 0;
  m_strText = QStringLiteral("0 %");
  if (bRedraw) update();
}

void CSkinProgress::SetPos(int nPos) {
  m_nPos = nPos;
  if (m_nPos > m_nMax) m_nPos = m_nMax;
  if (m_nPos < m_nMin) m_nPos = m_nMin;
  if (m_bShowText) {
    const double range = double(m_nMax) - m_nMin;
    // An empty range is complete as soon as it is set.
    m_fPercent = range > 0 ? float((double(m_nPos) - m_nMin) * 100.0 / range) : 100.0f;
    m_strText = QString::asprintf("%.1f ", double(m_fPercent)) + QStringLiteral("%");
  }
  update();
}

// The second argument is ignored. A missing picture returns false, and paint then draws neither
// background nor fill.
bool CSkinProgress::LoadBackBitmap(uint32_t nID, int) {
  m_bmpBack = ResBitmap(nID);
  update();
  return !m_bmpBack.isNull();
}

bool CSkinProgress::LoadFillBitmap(uint32_t nID) {
  m_bmpFill = ResBitmap(nID);
  update();
  return !m_bmpFill.isNull();
}

int CSkinProgress::FillMiddleRight(int c, int w) const {
  // A middle piece exists only for positions strictly between min+1 and max. The span is divided
  // by the range plus 2. Example: c 10, w 200, range 0..100 and position 50 give 50/102*190,
  // truncated to 93, so the piece ends at 103. The end never passes w-c.
  if (!(m_nMin + 1 < m_nPos && m_nPos < m_nMax)) return -1;
  const double steps = double(m_nMax) - m_nMin + 2;
  if (steps <= 0) return -1;
  int right = c + TruncToInt((double(m_nPos) - m_nMin) / steps * (w - c));
  if (right > w - c) right = w - c;
  return right;
}

// The background is cut into three equal cells: the left cap, the middle stretched to w-2c and the
// right cap. The fill draws its left cap above min and its middle up to FillMiddleRight. Only at
// max does it add the full middle and the right cap. The fill is placed with the background's cap
// width and height.
void CSkinProgress::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  const int w = width();
  if (!m_bmpBack.isNull()) {
    const int c = m_bmpBack.width() / 3;
    const int h = m_bmpBack.height();
    const int third = m_bmpBack.width() / 3;
    DrawSkinBitmap(&dc, m_bmpBack, QRect(0, 0, c, h), false, 0);
    dc.drawPixmap(QRect(c, 0, w - 2 * c, h), m_bmpBack, QRect(third, 0, third, h));
    DrawSkinBitmap(&dc, m_bmpBack, QRect(w - c, 0, c, h), false, 2);
    if (!m_bmpFill.isNull()) {
      const int fthird = m_bmpFill.width() / 3;
      const int fh = m_bmpFill.height();
      if (m_nPos > m_nMin) DrawSkinBitmap(&dc, m_bmpFill, QRect(0, 0, c, h), false, 0);
      const int right = FillMiddleRight(c, w);
      if (right > c) dc.drawPixmap(QRect(c, 0, right - c, h), m_bmpFill, QRect(fthird, 0, fthird, fh));
      if (m_nPos == m_nMax) {
        dc.drawPixmap(QRect(c, 0, w - 2 * c, h), m_bmpFill, QRect(fthird, 0, fthird, fh));
        DrawSkinBitmap(&dc, m_bmpFill, QRect(w - c, 0, c, h), false, 2);
      }
    }
  }
  if (m_bShowText) {
    dc.setFont(MakeSkinFont(9, 700, QStringLiteral("Arial Bold")));
    dc.setPen(ColorRef(m_crText));
    dc.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_strText);
  }
}

// ---------------------------------------------------------------------------

COffscreenDC::COffscreenDC(QPainter* target, const QRect& rect, bool bCopyBackground, const QColor& background)
    : m_pTarget(target), m_pDC(target), m_rect(rect), m_bMemDC(false) {
  // With no target or device, painting goes straight to target and nothing is buffered.
  if (!target || !target->device()) return;
  // A null rect means the whole device.
  if (m_rect.isNull()) m_rect = QRect(QPoint(0, 0), QSize(target->device()->width(), target->device()->height()));
  // A printer or an empty area is drawn on directly, and the destructor then does nothing.
  if (target->device()->devType() == QInternal::Printer || m_rect.isEmpty()) return;
  m_bitmap = QImage(m_rect.size(), QImage::Format_ARGB32_Premultiplied);
  if (bCopyBackground)
    m_bitmap.fill(Qt::transparent);  // what lies under the area shows through when the result is put back
  else
    m_bitmap.fill(background.isValid() ? background : target->background().color());
  m_memDC.begin(&m_bitmap);
  m_memDC.setRenderHints(target->renderHints());
  m_memDC.setFont(target->font());
  // The translation lets callers keep drawing in target coordinates; the image's origin stands for
  // the rect's top-left corner.
  m_memDC.translate(-m_rect.topLeft());
  m_pDC = &m_memDC;
  m_bMemDC = true;
}

// Ends the image painter before using its image, then draws the image at the rect's corner. Under
// the default source-over mode, transparent pixels leave the target visible.
COffscreenDC::~COffscreenDC() {
  if (!m_bMemDC) return;
  m_memDC.end();
  m_pTarget->drawImage(m_rect.topLeft(), m_bitmap);
}

}  // namespace vidarc
