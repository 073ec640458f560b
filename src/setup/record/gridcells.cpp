/*
 * Widget-free rules for the record grids: hit testing a list of cells, turning a cell's rectangle
 * into its byte in a motion mask or schedule table, checking and tinting a picture, scaling a cell
 * into picture coordinates, and what a press and release does. The mouse functions change states
 * in place and return pointers into the list's vector, so those pointers last only until the list
 * is changed.
 */
#include "setup/record/gridcells.h"

#include <algorithm>

namespace vidarc {

// A linear scan from the head, so where cells overlap, the one added last is found.
AreaCell* CAreaCellList::CellAt(int x, int y) {
  for (AreaCell& c : m_cells)
    if (c.rect.Contains(x, y)) return &c;
  return nullptr;
}

int MotionCellIndex(const CellRect& r, bool pal, int camera) {
  // Only left and top are used: camera 2, PAL, a cell at left 66, top 64 gives 2*99 + (64/32)*11 +
  // 66/33 = 198 + 22 + 2 = 222.
  return camera * kMotionCellsPerCamera + (r.top / MotionRowHeight(pal)) * kMotionColumns + r.left / kMotionCellWidth;
}

int ScheduleCellIndex(const CellRect& r) {
  // The column gives the day and the row the hour: left 100, top 45 gives 2*24 + 3 = 51. There is
  // no range check here.
  return (r.left / kScheduleCellWidth) * kScheduleHours + r.top / kScheduleCellHeight;
}

bool MotionPictureFits(int width, int height) {
  // The product is taken in 64 bits so that large sizes cannot overflow; 720 x 576 x 3 equals the
  // limit and is accepted.
  return width > 0 && height > 0 && uint64_t(width) * uint64_t(height) * 3 <= kMotionPictureBytes;
}

void TintPixels(uint8_t* p, size_t bytes) {
  // Trailing bytes that make no whole pixel are left as they are.
  for (size_t i = 0; i + 3 <= bytes; i += 3) {
    p[i] = p[i] >= 80 ? uint8_t(p[i] - 80) : 0;
    p[i + 1] = p[i + 1] < 176 ? uint8_t(p[i + 1] + 80) : 255;
    p[i + 2] = p[i + 2] < 176 ? uint8_t(p[i + 2] + 80) : 255;
  }
}

CellRect CellInPicture(const CellRect& c, int cw, int ch, int pw, int ph) {
  // The multiplication is done in 64 bits before the division, so v * pw cannot overflow an int.
  auto sx = [&](int v) { return v == 0 || cw <= 0 ? v : int(int64_t(v) * pw / cw); };
  auto sy = [&](int v) { return v == 0 || ch <= 0 ? v : int(int64_t(v) * ph / ch); };
  return {sx(c.left), sy(c.top), sx(c.right), sy(c.bottom)};
}

CellRect NormalizedBand(int x0, int y0, int x1, int y1) {
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

std::vector<AreaCell*> MotionMouse(CAreaCellList& cells, const CellRect& band, bool moved, int x, int y) {
  std::vector<AreaCell*> changed;
  auto toggle = [&](AreaCell& c) {
    c.state = c.state == 1 ? 0 : 1;
    changed.push_back(&c);
  };
  if (moved) {
    for (AreaCell& c : cells.Cells())
      if (!band.Empty() && c.rect.Overlaps(band)) toggle(c);
  } else if (AreaCell* c = cells.CellAt(x, y)) {
    toggle(*c);
  }
  return changed;
}

std::vector<AreaCell*> ScheduleMouse(CAreaCellList& cells, const CellRect& band, bool moved, int x, int y) {
  std::vector<AreaCell*> changed;
  if (moved) {
    for (AreaCell& c : cells.Cells())
      if (!band.Empty() && c.rect.Overlaps(band)) {
        c.state = 1;
        changed.push_back(&c);
      }
  } else if (AreaCell* c = cells.CellAt(x, y)) {
    c->state = c->state + 1 > 1 ? 0 : c->state + 1;
    changed.push_back(c);
  }
  return changed;
}

}  // namespace vidarc
