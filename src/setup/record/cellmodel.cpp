/*
 * Maps each cell's rectangle to a byte index and stores the cell's state there when the owner's
 * span reaches that far. Every mutator reports the bytes it wrote, so an owner without a span can
 * apply them itself. The bulk setters change the cells' states first and then write each one.
 * Press leaves hit-testing to the grid kind's mouse rule and writes only the cells that rule
 * returns.
 */
#include "setup/record/cellmodel.h"

namespace vidarc {

bool CellGridModel::SetCamera(int camera) {
  if (camera < 0 || camera >= kMotionCameras) return false;
  m_nCamera = camera;
  return true;
}

int CellGridModel::ByteOf(const CellRect& r) const {
  // Negative coordinates are refused before dividing: integer division truncates toward zero, so
  // -5/32 would give 0 and pass the bounds check.
  if (r.left < 0 || r.top < 0) return -1;
  if (m_kind == CellGridKind::kMotion) {
    // Row height follows Pal(), so the nine-row bound moves with it: top 288 gives 288/32 = 9
    // (refused) with Pal, but 288/36 = 8 (kept) without.
    if (r.top / MotionRowHeight(Pal()) >= 9 || r.left / kMotionCellWidth >= kMotionColumns) return -1;
    return MotionCellIndex(r, Pal(), m_nCamera);
  }
  // A schedule cell is one day column by one hour row.
  if (r.left / kScheduleCellWidth >= kScheduleDays || r.top / kScheduleCellHeight >= kScheduleHours) return -1;
  return ScheduleCellIndex(r);
}

std::optional<CellWrite> CellGridModel::Write(const AreaCell& cell) {
  const int at = ByteOf(cell.rect);
  if (at < 0) return std::nullopt;
  // Only the low byte of the state is kept: a state of 257 writes 1.
  const CellWrite w{at, uint8_t(cell.state)};
  // An index past the span's end, including every index when no span is set, is still reported but
  // not stored.
  if (size_t(at) < m_target.size()) m_target[size_t(at)] = w.value;
  return w;
}

std::optional<CellWrite> CellGridModel::SetCellState(int cell, int state) {
  if (cell < 0 || size_t(cell) >= Cells().size()) return std::nullopt;
  // The state goes onto a copy, so the listed cell keeps its own state.
  AreaCell c = Cells()[size_t(cell)];
  c.state = state;
  return Write(c);
}

void CellGridModel::ShowState(int cell, int state) {
  if (cell >= 0 && size_t(cell) < Cells().size()) m_cells.Cells()[size_t(cell)].state = state;
}

std::vector<CellWrite> CellGridModel::SetCellByRect(const CellRect& rect, int state) {
  std::vector<CellWrite> writes;
  for (AreaCell& c : m_cells.Cells()) {
    // Only an exact rectangle match counts, and every matching cell writes.
    if (!(c.rect == rect)) continue;
    c.state = state;
    if (auto w = Write(c)) writes.push_back(*w);
  }
  return writes;
}

std::vector<CellWrite> CellGridModel::SetAll(int state) {
  std::vector<CellWrite> writes;
  for (AreaCell& c : m_cells.Cells()) {
    c.state = state;
    if (auto w = Write(c)) writes.push_back(*w);
  }
  return writes;
}

std::vector<CellWrite> CellGridModel::Press(const CellPress& press) {
  std::vector<CellWrite> writes;
  // While read-only, a press changes neither the cells nor the bytes.
  if (m_bReadOnly) return writes;
  const CellRect band = NormalizedBand(press.x0, press.y0, press.x1, press.y1);
  const std::vector<AreaCell*> changed =
      m_kind == CellGridKind::kMotion ? MotionMouse(m_cells, band, press.moved, press.x0, press.y0)
                                      : ScheduleMouse(m_cells, band, press.moved, press.x0, press.y0);
  for (const AreaCell* c : changed)
    if (auto w = Write(*c)) writes.push_back(*w);
  return writes;
}

}  // namespace vidarc
