/*
 * Qt widgets over the rules of gridcells.h. CCellGridCtrl owns the cells and tracks a left-button
 * press, drag and release, showing a rubber band while the pointer moves. On release it hands the
 * band or the press point to the subclass's ApplyMouse, passes each cell returned to WriteCell,
 * and repaints. Painting goes through an off-screen pixmap that the subclass's PaintGrid fills.
 * CMotionAreaCtrl keeps a plain and a tinted 32-bit copy of a camera still; CScheduleGridCtrl
 * draws each cell with the bitmap of its value. Writes go into the owners' raw buffers and are
 * skipped while those pointers are null.
 */
#include "setup/record/gridctrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "media/decode/pixel.h"
#include "ui/respack.h"

namespace vidarc {

namespace {
QRect ToQRect(const CellRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
}  // namespace

// ---- Base ------------------------------------------------------------------

CCellGridCtrl::CCellGridCtrl(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void CCellGridCtrl::AddCell(int left, int top, int right, int bottom) { m_cells.AddCell(left, top, right, bottom); }

// Always answers true.
bool CCellGridCtrl::RemoveAllCells() {
  m_cells.RemoveAll();
  update();
  return true;
}

// Only cells whose rectangle is exactly equal take the state; each is written, then one repaint
// follows.
void CCellGridCtrl::SetStateByRect(const CellRect& rect, int state) {
  for (AreaCell& c : m_cells.Cells())
    if (c.rect == rect) {
      c.state = state;
      WriteCell(c);
    }
  update();
}

void CCellGridCtrl::SetStateAll(int state) {
  for (AreaCell& c : m_cells.Cells()) {
    c.state = state;
    WriteCell(c);
  }
  update();
}

void CCellGridCtrl::paintEvent(QPaintEvent*) {
  // Drawn into a memory picture first, then copied: no flicker at ten
  // repaints a second.
  QPixmap mem(size());
  // The pixmap is filled with the window colour first, so any area PaintGrid leaves untouched
  // still shows a defined colour.
  mem.fill(palette().color(QPalette::Window));
  {
    QPainter dc(&mem);
    PaintGrid(dc);
    // A disabled grid (cells past the end of a short record) is greyed.
    if (!isEnabled()) dc.fillRect(mem.rect(), QColor(128, 128, 128, 110));
  }
  QPainter p(this);
  p.drawPixmap(0, 0, mem);
}

void CCellGridCtrl::mousePressEvent(QMouseEvent* e) {
  // A press by another button, or any press while read-only, starts no tracking, so the matching
  // release does nothing either.
  if (m_bReadOnly || e->button() != Qt::LeftButton) return;
  m_bTracking = true;
  m_bMoved = false;
  m_press = m_last = e->position().toPoint();
}

void CCellGridCtrl::mouseMoveEvent(QMouseEvent* e) {
  if (!m_bTracking) return;
  m_last = e->position().toPoint();
  if (m_last != m_press) m_bMoved = true;
  // The band appears only after the pointer has left the press point; until then the press still
  // counts as a click.
  if (!m_bMoved) return;
  if (!m_pBand) m_pBand = new QRubberBand(QRubberBand::Rectangle, this);
  m_pBand->setGeometry(QRect(QPoint(std::min(m_press.x(), m_last.x()), std::min(m_press.y(), m_last.y())),
                             QPoint(std::max(m_press.x(), m_last.x()), std::max(m_press.y(), m_last.y()))));
  m_pBand->show();
}

void CCellGridCtrl::mouseReleaseEvent(QMouseEvent* e) {
  // The read-only flag is checked again because it can be set while a drag is under way.
  if (m_bReadOnly || !m_bTracking || e->button() != Qt::LeftButton) return;
  m_bTracking = false;
  if (m_pBand) m_pBand->hide();
  m_last = e->position().toPoint();
  // A release at another point counts as a band even when no move event came first.
  if (m_last != m_press) m_bMoved = true;
  const CellRect band = NormalizedBand(m_press.x(), m_press.y(), m_last.x(), m_last.y());
  // For a click the press point is passed; while moved is false it equals the release point.
  for (AreaCell* c : ApplyMouse(band, m_bMoved, m_press.x(), m_press.y())) WriteCell(*c);
  update();
}

// ---- Motion area -------------------------------------------------------------

CMotionAreaCtrl::CMotionAreaCtrl(QWidget* parent) : CCellGridCtrl(parent) {}

void CMotionAreaCtrl::LoadBitmaps() {
  m_bmpOff = ResBitmap(2320);
  m_bmpOn = ResBitmap(2321);
}

bool CMotionAreaCtrl::SetPicture(const uint8_t* pixels, int, int width, int height) {
  if (!pixels || !MotionPictureFits(width, height)) return false;
  // Both copies are kept top-down in 32-bit pixels, the painter's own
  // format, so the ten paints a second scale them without converting: the
  // rows are flipped and widened in one pass, the tinted copy made row by
  // row beside the plain one. Made once per picture, in memory kept from the
  // last one of the same size.
  const QSize size(width, height);
  // The kept image is reused when it has the same size; otherwise a new one is made.
  QImage plain = m_plain.size() == size ? m_plain : QImage(size, QImage::Format_RGB32);
  QImage tinted = m_tinted.size() == size ? m_tinted : QImage(size, QImage::Format_RGB32);
  // On failure the members are still untouched, so the previous picture stays.
  if (plain.isNull() || tinted.isNull()) return false;
  m_plain = QImage();  // the kept copies are written in place, not detached
  m_tinted = QImage();
  const size_t line = size_t(width) * 3;
  m_row.resize(line);
  const PixelPath path = BestPixelPath();
  for (int y = 0; y < height; ++y) {
    // Output row y takes source row height-1-y, which turns the bottom-up rows into top-down ones.
    const uint8_t* src = pixels + size_t(height - 1 - y) * line;
    Bgr24ToRgb32(src, reinterpret_cast<uint32_t*>(plain.scanLine(y)), width, path);
    // The source row goes into scratch memory first because TintPixels works in place and the
    // caller's pixels are const.
    std::memcpy(m_row.data(), src, line);
    TintPixels(m_row.data(), line);
    Bgr24ToRgb32(m_row.data(), reinterpret_cast<uint32_t*>(tinted.scanLine(y)), width, path);
  }
  m_plain = std::move(plain);
  m_tinted = std::move(tinted);
  // The picture size is kept so that PaintGrid can scale each cell into picture coordinates.
  m_nPicWidth = width;
  m_nPicHeight = height;
  return true;
}

void CMotionAreaCtrl::WriteCell(const AreaCell& cell) {
  if (!m_pMask) return;
  m_pMask[MotionCellIndex(cell.rect, m_bPal != 0, m_nCamera)] = uint8_t(cell.state);
}

std::vector<AreaCell*> CMotionAreaCtrl::ApplyMouse(const CellRect& band, bool moved, int x, int y) {
  return MotionMouse(m_cells, band, moved, x, y);
}

void CMotionAreaCtrl::PaintGrid(QPainter& dc) {
  // The still is drawn only when the owner has flagged it ready and an image exists; otherwise
  // bitmap 2320 is drawn as the background.
  const bool picture = m_bPictureReady && !m_plain.isNull();
  if (picture)
    dc.drawImage(rect(), m_plain);
  else if (!m_bmpOff.isNull())
    dc.drawPixmap(0, 0, m_bmpOff);
  dc.setPen(QPen(Qt::black, 1));
  dc.setBrush(Qt::NoBrush);
  const auto& cells = m_cells.Cells();
  // Reverse iteration runs from tail to head, which is the order in which the cells were added.
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
    const CellRect& r = it->rect;
    if (it->state == 1) {
      if (picture) {
        const CellRect s = CellInPicture(r, width(), height(), m_nPicWidth, m_nPicHeight);
        // The tinted part under the cell, in picture coordinates, is stretched over the cell, so a
        // picture of any size fits the control.
        dc.drawImage(ToQRect(r), m_tinted, ToQRect(s));
      } else if (!m_bmpOn.isNull()) {
        // The same rectangle of bitmap 2321 is drawn, so that bitmap serves as a full-size picture
        // of every cell switched on.
        dc.drawPixmap(ToQRect(r), m_bmpOn, ToQRect(r));
      }
    }
    // A one-pixel frame just outside the cell.
    dc.drawRect(r.left - 1, r.top - 1, r.right - r.left + 1, r.bottom - r.top + 1);
  }
}

// ---- Schedule grid -----------------------------------------------------------

CScheduleGridCtrl::CScheduleGridCtrl(QWidget* parent) : CCellGridCtrl(parent) {}

void CScheduleGridCtrl::LoadBitmaps(int mode) {
  m_nMode = mode;
  // All nine bitmaps are cleared, so no bitmap of an earlier mode is left behind; mode 0 then
  // loads only values 0 and 1.
  for (auto& b : m_bmpValue) b = QPixmap();
  if (mode == 1) {
    for (int v = 0; v < 9; ++v) m_bmpValue[v] = ResBitmap(uint32_t(1772 + v));
  } else {
    m_bmpValue[0] = ResBitmap(1771);
    m_bmpValue[1] = ResBitmap(1770);
  }
}

void CScheduleGridCtrl::WriteCell(const AreaCell& cell) {
  if (!m_pData) return;
  const int i = ScheduleCellIndex(cell.rect);
  // An index outside the 168 bytes is ignored rather than written.
  if (i >= 0 && i < kScheduleBytes) m_pData[i] = uint8_t(cell.state);
}

std::vector<AreaCell*> CScheduleGridCtrl::ApplyMouse(const CellRect& band, bool moved, int x, int y) {
  // Values 0-8 are only shown, never edited.
  if (m_nMode == 1) return {};
  return ScheduleMouse(m_cells, band, moved, x, y);
}

void CScheduleGridCtrl::PaintGrid(QPainter& dc) {
  // The value-0 bitmap is drawn as the background; cells with a value outside 0-8, or with no
  // bitmap loaded, show only that background.
  if (!m_bmpValue[0].isNull()) dc.drawPixmap(0, 0, m_bmpValue[0]);
  const auto& cells = m_cells.Cells();
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
    if (it->state < 0 || it->state > 8 || m_bmpValue[it->state].isNull()) continue;
    dc.drawPixmap(ToQRect(it->rect), m_bmpValue[it->state], ToQRect(it->rect));
  }
}

}  // namespace vidarc
