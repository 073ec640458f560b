#include "setup/record/cellmodel.h"

#include <algorithm>

namespace vidarc {

AreaRect AreaRect::Normalised(int x0, int y0, int x1, int y1) {
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

bool CellGridModel::SetCamera(int camera) {
  if (camera < 0 || camera >= kMotionCameras) return false;
  m_nCamera = camera;
  return true;
}

void CellGridModel::AddCell(int left, int top, int right, int bottom) {
  m_cells.insert(m_cells.begin(), CAreaCell{{left, top, right, bottom}, 0});
}

int CellGridModel::CellAt(int x, int y) const {
  for (size_t i = 0; i < m_cells.size(); ++i)
    if (m_cells[i].m_rect.Contains(x, y)) return int(i);
  return -1;
}

int CellGridModel::ByteOf(const CAreaCell& cell) const {
  const AreaRect& r = cell.m_rect;
  if (r.left < 0 || r.top < 0) return -1;
  if (m_kind == CellGridKind::kMotion) {
    const int row = r.top / MotionRowHeight(Pal());
    const int column = r.left / kMotionCellWidth;
    if (row >= 9 || column >= kMotionColumns) return -1;
    return m_nCamera * kMotionBlock + row * kMotionColumns + column;
  }
  const int day = r.left / kScheduleCellWidth;
  const int hour = r.top / kScheduleCellHeight;
  if (day >= kScheduleDays || hour >= kScheduleHours) return -1;
  return day * kScheduleHours + hour;
}

std::optional<CellWrite> CellGridModel::SetCellState(int cell, int state) {
  if (cell < 0 || size_t(cell) >= m_cells.size()) return std::nullopt;
  const int at = ByteOf(m_cells[size_t(cell)]);
  if (at < 0) return std::nullopt;
  const CellWrite w{at, uint8_t(state)};
  if (size_t(at) < m_target.size()) m_target[size_t(at)] = w.value;
  return w;
}

void CellGridModel::ShowState(int cell, int state) {
  if (cell >= 0 && size_t(cell) < m_cells.size()) m_cells[size_t(cell)].m_nState = state;
}

std::vector<CellWrite> CellGridModel::SetCellByRect(const AreaRect& rect, int state) {
  std::vector<CellWrite> writes;
  for (size_t i = 0; i < m_cells.size(); ++i) {
    if (!(m_cells[i].m_rect == rect)) continue;
    m_cells[i].m_nState = state;
    if (auto w = SetCellState(int(i), state)) writes.push_back(*w);
  }
  return writes;
}

std::vector<CellWrite> CellGridModel::SetAll(int state) {
  std::vector<CellWrite> writes;
  for (size_t i = 0; i < m_cells.size(); ++i) {
    m_cells[i].m_nState = state;
    if (auto w = SetCellState(int(i), state)) writes.push_back(*w);
  }
  return writes;
}

int CellGridModel::NextState(int state, bool band) const {
  if (m_kind == CellGridKind::kMotion) return state == 1 ? 0 : 1;
  if (band) return 1;
  return state == 0 ? 1 : 0;
}

std::vector<CellWrite> CellGridModel::Press(const CellPress& press) {
  std::vector<CellWrite> writes;
  if (m_bReadOnly) return writes;
  auto change = [&](size_t i, bool band) {
    m_cells[i].m_nState = NextState(m_cells[i].m_nState, band);
    if (auto w = SetCellState(int(i), m_cells[i].m_nState)) writes.push_back(*w);
  };
  if (press.moved) {
    const AreaRect band = AreaRect::Normalised(press.x0, press.y0, press.x1, press.y1);
    for (size_t i = 0; i < m_cells.size(); ++i)
      if (m_cells[i].m_rect.Overlaps(band)) change(i, true);
  } else {
    const int i = CellAt(press.x0, press.y0);
    if (i >= 0) change(size_t(i), false);
  }
  return writes;
}

}  // namespace vidarc
