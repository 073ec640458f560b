#pragma once
// The cells of a grid control as one model, without a widget: the cell list
// and mouse rules of gridcells.h, with what the controls' owners rely on
// around them. The controls can hold one of these, paint its cells and hand
// it the mouse; the record pages hold one for the grid they show.
//
// - Every operation answers with the bytes it wrote, so an owner that keeps
//   its bytes elsewhere (a page writing the configuration record) applies
//   them itself.
// - An owner that points the model at bytes of its own gets them written
//   there too, as a bounded span: a write outside it is dropped, as is one
//   for a cell outside the camera's 99-byte block or outside the week, and a
//   camera outside 0-15 is refused.
// - A read-only grid ignores the mouse; loading a stored mask or table
//   (SetCellByRect) still writes.
//
// User-interface thread only, like the control that holds it.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "setup/record/gridcells.h"

namespace vidarc {

enum class CellGridKind : uint8_t { kMotion, kSchedule };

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
  void AddCell(int left, int top, int right, int bottom) { m_cells.AddCell(left, top, right, bottom); }
  void RemoveAllCells() { m_cells.RemoveAll(); }
  // Head first: the last cell added is cell 0. Painting goes the other way.
  const std::vector<AreaCell>& Cells() const { return m_cells.Cells(); }
  // The byte of a cell from the start of the mask or table; -1 for a cell
  // outside the camera's block or the week.
  int ByteOf(const CellRect& rect) const;

  // Writes `state` (its low byte) to the byte of cell `cell` without
  // changing the cell's own state; the callers set that first.
  std::optional<CellWrite> SetCellState(int cell, int state);
  std::optional<CellWrite> SetCellValue(int cell, int value) { return SetCellState(cell, value); }

  // Every cell of exactly that rectangle takes `state` and writes it.
  std::vector<CellWrite> SetCellByRect(const CellRect& rect, int state = 1);
  std::vector<CellWrite> ClearCellByRect(const CellRect& rect) { return SetCellByRect(rect, 0); }
  // Every cell on (motion's SelectAll, schedule's FillAll) or off.
  std::vector<CellWrite> SelectAll() { return SetAll(1); }
  std::vector<CellWrite> FillAll() { return SetAll(1); }
  std::vector<CellWrite> ClearAll() { return SetAll(0); }
  // Sets a cell's state without writing (an owner showing its bytes).
  void ShowState(int cell, int state);

  // What a press and release does (MotionMouse, ScheduleMouse); nothing
  // while read-only.
  std::vector<CellWrite> Press(const CellPress& press);

 private:
  std::vector<CellWrite> SetAll(int state);
  std::optional<CellWrite> Write(const AreaCell& cell);

  CellGridKind m_kind;
  CAreaCellList m_cells;
  std::span<uint8_t> m_target;
  int m_nCamera = 0;
  uint8_t m_bPal = 0;
  bool m_bReadOnly = false;
};

}  // namespace vidarc
