#pragma once
// The cells of the two grid controls of the record pages, without a widget:
// the motion-area grid (on/off cells over a camera's picture, 99 bytes of a
// mask per camera) and the schedule grid (a week of hour cells, one byte
// each of a 168-byte table). The controls hold one of these, paint its cells
// and hand it the mouse; the model decides what a click or a band does and
// which byte each cell writes.
//
// The owner adds the cells; the last one added is the head, and a click
// finds the first cell from the head that holds the point (left and top
// edges inside, right and bottom outside). A band counts only when the
// pointer moved while the button was down; it is normalised and reaches the
// cells it overlaps with a positive area.
//
// Every operation answers with the bytes it wrote, so an owner that keeps
// its bytes elsewhere (a page writing the configuration record) applies
// them itself. An owner that points the model at bytes of its own gets them
// written there too, as a bounded span: a write outside it is dropped, as is
// a cell outside the camera's block or the week. A read-only grid ignores
// the mouse; loading a stored mask or table still writes.
//
// User-interface thread only, like the control that holds it.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vidarc {

enum class CellGridKind : uint8_t { kMotion, kSchedule };

struct AreaRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const AreaRect&) const = default;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  // An intersection of positive size: touching edges do not count, nor does
  // a rectangle without area.
  bool Overlaps(const AreaRect& o) const {
    return std::max(left, o.left) < std::min(right, o.right) && std::max(top, o.top) < std::min(bottom, o.bottom);
  }
  // The rectangle between two corners given in any order.
  static AreaRect Normalised(int x0, int y0, int x1, int y1);
};

// One cell: its rectangle in the control's coordinates and its state (motion:
// 0 off, 1 on; schedule: the value 0-8).
struct CAreaCell {
  AreaRect m_rect{0, 0, 10, 10};
  int m_nState = 0;
};

// A byte written: its index from the start of the mask or table.
struct CellWrite {
  int index;
  uint8_t value;
  bool operator==(const CellWrite&) const = default;
};

// A press and release of the left button: where it went down, where it came
// up, and whether the pointer moved between (a band).
struct CellPress {
  int x0 = 0, y0 = 0;
  int x1 = 0, y1 = 0;
  bool moved = false;
};

// Motion grid: 11 columns of 33 pixels, rows of 32 (PAL) or 36 (NTSC)
// pixels, 99 bytes a camera (the NTSC grid has 8 rows, so the last 11 bytes
// of a camera's block belong to no cell).
constexpr int kMotionColumns = 11;
constexpr int kMotionBlock = 99;
constexpr int kMotionCellWidth = 33;
constexpr int kMotionCameras = 16;
constexpr int MotionRowHeight(bool pal) { return pal ? 32 : 36; }
constexpr int MotionRows(bool pal) { return pal ? 9 : 8; }
// Schedule grid: day columns of 50 pixels, hour rows of 15 pixels.
constexpr int kScheduleDays = 7;
constexpr int kScheduleHours = 24;
constexpr int kScheduleBytes = kScheduleDays * kScheduleHours;
constexpr int kScheduleCellWidth = 50;
constexpr int kScheduleCellHeight = 15;

class CellGridModel {
 public:
  explicit CellGridModel(CellGridKind kind) : m_kind(kind) {}

  CellGridKind Kind() const { return m_kind; }

  // The bytes the cells write; none by default.
  void SetTarget(std::span<uint8_t> bytes) { m_target = bytes; }
  // Motion: the camera whose block the cells write, 0-15 (others refused).
  bool SetCamera(int camera);
  int Camera() const { return m_nCamera; }
  // Motion: rows 32 pixels high when nonzero, 36 when zero.
  void SetPal(uint8_t pal) { m_bPal = pal; }
  bool Pal() const { return m_bPal != 0; }
  void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
  bool ReadOnly() const { return m_bReadOnly; }

  // A cell of that rectangle, state 0, at the head. Writes nothing.
  void AddCell(int left, int top, int right, int bottom);
  void RemoveAllCells() { m_cells.clear(); }
  // Head first: the last cell added is cell 0. Painting goes the other way.
  const std::vector<CAreaCell>& Cells() const { return m_cells; }
  // The first cell from the head that holds the point; -1 when none.
  int CellAt(int x, int y) const;
  // The byte of a cell from the start of the mask or table; -1 for a cell
  // outside the camera's block or the week.
  int ByteOf(const CAreaCell& cell) const;

  // Writes `state` (its low byte) to the byte of cell `cell` without
  // changing the cell's own state; the callers set that first.
  std::optional<CellWrite> SetCellState(int cell, int state);
  std::optional<CellWrite> SetCellValue(int cell, int value) { return SetCellState(cell, value); }

  // Every cell of exactly that rectangle takes `state` and writes it (the
  // owners load a stored mask or table this way, read-only or not).
  std::vector<CellWrite> SetCellByRect(const AreaRect& rect, int state = 1);
  std::vector<CellWrite> ClearCellByRect(const AreaRect& rect) { return SetCellByRect(rect, 0); }
  // Every cell on (motion's SelectAll, schedule's FillAll) or off.
  std::vector<CellWrite> SelectAll() { return SetAll(1); }
  std::vector<CellWrite> FillAll() { return SetAll(1); }
  std::vector<CellWrite> ClearAll() { return SetAll(0); }
  // Sets a cell's state without writing (an owner showing its bytes).
  void ShowState(int cell, int state);

  // What a press and release does; nothing while read-only.
  //   Motion: a band toggles every cell it overlaps, a click the cell under
  //   the point; toggling turns 1 into 0 and anything else into 1.
  //   Schedule: a band switches every cell it overlaps on; a click turns 0
  //   into 1 and anything else into 0.
  std::vector<CellWrite> Press(const CellPress& press);

 private:
  std::vector<CellWrite> SetAll(int state);
  int NextState(int state, bool band) const;

  CellGridKind m_kind;
  std::vector<CAreaCell> m_cells;
  std::span<uint8_t> m_target;
  int m_nCamera = 0;
  uint8_t m_bPal = 0;
  bool m_bReadOnly = false;
};

}  // namespace vidarc
