#pragma once
// The rules of the two grid controls of the record setup pages, free of
// widgets: the list of cells both keep, the byte each cell writes, the
// tinted copy of a motion picture, and the part of a picture under a cell.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vidarc {

struct CellRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const CellRect&) const = default;
  bool Empty() const { return right <= left || bottom <= top; }
  // Left and top edges inside, right and bottom outside.
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  // Whether the two share an area (touching edges do not).
  bool Overlaps(const CellRect& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
};

struct AreaCell {
  CellRect rect;
  int state = 0;  // motion: 0 off, 1 on; schedule: the value 0-8
};

// The cells of a grid control. AddCell puts a cell at the head, so the head
// is the cell added last; painting goes in the order of adding (tail to
// head), a click finds the first cell from the head.
class CAreaCellList {
 public:
  void AddCell(int left, int top, int right, int bottom) { m_cells.insert(m_cells.begin(), AreaCell{{left, top, right, bottom}, 0}); }
  void RemoveAll() { m_cells.clear(); }
  size_t Count() const { return m_cells.size(); }
  // From the head (the last added) to the tail.
  std::vector<AreaCell>& Cells() { return m_cells; }
  const std::vector<AreaCell>& Cells() const { return m_cells; }
  // The first cell from the head that contains the point; null when none.
  AreaCell* CellAt(int x, int y);

 private:
  std::vector<AreaCell> m_cells;
};

// Motion cells: 11 columns of 33 pixels by rows of 32 (PAL) or 36 (NTSC)
// pixels; 99 bytes per camera. The byte of a cell of a camera's block.
constexpr int kMotionCellsPerCamera = 99;
constexpr int kMotionColumns = 11;
constexpr int kMotionCellWidth = 33;
constexpr int kMotionCameras = 16;
inline int MotionRowHeight(bool pal) { return pal ? 32 : 36; }
// Rows of cells: 9 in PAL; 8 in NTSC, whose last 11 bytes of a camera's
// block belong to no cell.
inline int MotionRows(bool pal) { return pal ? 9 : 8; }
int MotionCellIndex(const CellRect& r, bool pal, int camera);

// Schedule cells: day columns of 50 pixels by hour rows of 15 pixels; one
// byte per cell, day-major, 168 in all.
constexpr int kScheduleDays = 7;
constexpr int kScheduleHours = 24;
constexpr int kScheduleBytes = kScheduleDays * kScheduleHours;
constexpr int kScheduleCellWidth = 50;
constexpr int kScheduleCellHeight = 15;
int ScheduleCellIndex(const CellRect& r);

// The largest picture the motion control takes (720 x 576 x 3 bytes).
constexpr size_t kMotionPictureBytes = 1244160;
bool MotionPictureFits(int width, int height);
// The tinted copy: per 3-byte pixel, byte 0 lowered by 80 (not below 0),
// bytes 1 and 2 raised by 80 (not above 255).
void TintPixels(uint8_t* pixels, size_t bytes);
// A cell's rectangle in the picture's coordinates: each coordinate that is
// not 0 scaled by picture size / control size (multiplied first, then
// truncated); 0 stays 0.
CellRect CellInPicture(const CellRect& cell, int controlWidth, int controlHeight, int pictureWidth, int pictureHeight);

// What a press and release of the mouse does to the cells.
//   Motion: a band toggles every cell it overlaps; a click toggles the
//   first cell from the head under the point. Toggling: 1 becomes 0, any
//   other state 1.
//   Schedule (on/off mode): a band sets every cell it overlaps to 1; a
//   click turns 0 into 1 and anything else into 0.
// Returns the cells changed (pointers into the list).
std::vector<AreaCell*> MotionMouse(CAreaCellList& cells, const CellRect& band, bool moved, int x, int y);
std::vector<AreaCell*> ScheduleMouse(CAreaCellList& cells, const CellRect& band, bool moved, int x, int y);
// A band from two corners in any order.
CellRect NormalizedBand(int x0, int y0, int x1, int y1);

}  // namespace vidarc
