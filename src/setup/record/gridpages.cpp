/*
 * Widget-free models of the motion region and weekly schedule pages. Each keeps a cell grid and
 * turns the grid's changes into CellWrites. It applies each write to the record through
 * WriteChanged, collecting a PageChange, then reads the record back into the shown states with
 * ShowRecord, so the display follows the record rather than the mouse. The motion model works on
 * one camera's 99-byte block at a time and must be opened before use; the schedule model covers
 * the 168-byte week.
 */
#include "setup/record/gridpages.h"

#include "setup/record/recordwrite.h"

namespace vidarc {

// ---- Motion region page ----------------------------------------------------

MotionGeometry MotionGeometryOf(const ConfigRecord& record) {
  MotionGeometry g;
  // Any nonzero video standard counts as PAL: rows of 32 pixels, 9 of them; zero gives NTSC, 8
  // rows of 36.
  g.pal = record.Get(FieldId::kVideoStandard) != 0;
  g.cellHeight = MotionRowHeight(g.pal);
  g.rows = MotionRows(g.pal);
  return g;
}

MotionRegionModel::MotionRegionModel(const PageContext& context) : m_ctx(context) {
  m_ctx.rows = TickRows(context.rows).Rows();
}

PageChange MotionRegionModel::Open(ConfigRecord& record) {
  m_geometry = MotionGeometryOf(record);
  // The cells are rebuilt on each Open because the row count and row height depend on the
  // standard.
  m_grid.RemoveAllCells();
  m_grid.SetPal(m_geometry.pal ? 1 : 0);
  for (int r = 0; r < m_geometry.rows; ++r)
    for (int k = 0; k < m_geometry.columns; ++k)
      m_grid.AddCell(k * m_geometry.cellWidth, r * m_geometry.cellHeight, (k + 1) * m_geometry.cellWidth,
                     (r + 1) * m_geometry.cellHeight);
  return SelectCamera(record, 0);
}

PageChange MotionRegionModel::SelectCamera(ConfigRecord& record, int camera) {
  PageChange change;
  // A camera out of range, or one the grid refuses, leaves an empty change and the current camera.
  if (camera < 0 || camera >= m_ctx.rows || !m_grid.SetCamera(camera)) return change;
  m_nCamera = camera;
  // A shown cell is on only when its byte is 1; any other value is written 0.
  std::vector<CellWrite> writes;
  // The loop runs over a copy of the cells because SetCellByRect and ClearCellByRect change the
  // grid's own list.
  for (const AreaCell& cell : std::vector<AreaCell>(m_grid.Cells())) {
    const int at = m_grid.ByteOf(cell.rect);
    // A cell with no byte (negative index) counts as off.
    const bool on = at >= 0 && record.Get(FieldId::kMotionRegion, at) == 1;
    std::vector<CellWrite> w = on ? m_grid.SetCellByRect(cell.rect) : m_grid.ClearCellByRect(cell.rect);
    writes.insert(writes.end(), w.begin(), w.end());
  }
  change = Apply(record, writes);
  // The change marks only the selected camera's row: camera 3 gives the mask 0b1000.
  change.rows = RowMask(1u << camera);
  return change;
}

PageChange MotionRegionModel::Press(ConfigRecord& record, const CellPress& press) {
  return Apply(record, m_grid.Press(press));
}

PageChange MotionRegionModel::WholeBlock(ConfigRecord& record, uint8_t value) {
  PageChange change = Apply(record, value ? m_grid.SelectAll() : m_grid.ClearAll());
  // The ninth row of the block: a second write in PAL, the only one in NTSC.
  for (int k = 0; k < kMotionColumns; ++k)
    WriteChanged(record, change, FieldId::kMotionRegion, m_nCamera * kMotionCellsPerCamera + 8 * kMotionColumns + k, value);
  return change;
}

PageChange MotionRegionModel::AllCheck(ConfigRecord& record) { return WholeBlock(record, 1); }
PageChange MotionRegionModel::ReturnAll(ConfigRecord& record) { return WholeBlock(record, 0); }

PageChange MotionRegionModel::Apply(ConfigRecord& record, const std::vector<CellWrite>& writes) {
  PageChange change;
  for (const CellWrite& w : writes) {
    // Only the camera's own block.
    if (w.index / kMotionCellsPerCamera != m_nCamera) continue;
    WriteChanged(record, change, FieldId::kMotionRegion, w.index, w.value);
  }
  // The shown states are read back from the record after writing, so a write that changed nothing
  // still shows the record's value.
  ShowRecord(record);
  return change;
}

void MotionRegionModel::ShowRecord(const ConfigRecord& record) {
  for (size_t i = 0; i < m_grid.Cells().size(); ++i) {
    const int at = m_grid.ByteOf(m_grid.Cells()[i].rect);
    m_grid.ShowState(int(i), at >= 0 && record.Get(FieldId::kMotionRegion, at) == 1 ? 1 : 0);
  }
}

std::array<int, kMotionCameras> MotionRegionModel::CameraLooks() const {
  std::array<int, kMotionCameras> looks{};
  // Only the selected camera looks 1; every other camera looks 0.
  looks[size_t(m_nCamera)] = 1;
  return looks;
}

// ---- Weekly schedule page ------------------------------------------------

RecScheduleModel::RecScheduleModel() {
  // The cells are added hour by hour with the days inside, so the head is the cell of the last day
  // at the last hour.
  for (int h = 0; h < kScheduleHours; ++h)
    for (int d = 0; d < kScheduleDays; ++d)
      m_grid.AddCell(d * kScheduleCellWidth, h * kScheduleCellHeight, (d + 1) * kScheduleCellWidth,
                     (h + 1) * kScheduleCellHeight);
}

PageChange RecScheduleModel::Open(ConfigRecord& record) {
  std::vector<CellWrite> writes;
  for (int h = 0; h < kScheduleHours; ++h) {
    for (int d = 0; d < kScheduleDays; ++d) {
      // The table is day-major: day 2, hour 5 gives 2*24 + 5 = 53.
      const int at = d * kScheduleHours + h;
      // Values above 1 are read as 1 and written back through the grid, so on this on/off page any
      // stray value becomes 1.
      const uint8_t v = record.Get(FieldId::kSchedule, at) > 1 ? 1 : uint8_t(record.Get(FieldId::kSchedule, at));
      const CellRect rect{d * kScheduleCellWidth, h * kScheduleCellHeight, (d + 1) * kScheduleCellWidth,
                          (h + 1) * kScheduleCellHeight};
      std::vector<CellWrite> w = m_grid.SetCellByRect(rect, v);
      writes.insert(writes.end(), w.begin(), w.end());
    }
  }
  return Apply(record, writes);
}

PageChange RecScheduleModel::Press(ConfigRecord& record, const CellPress& press) {
  return Apply(record, m_grid.Press(press));
}

PageChange RecScheduleModel::WholeWeek(ConfigRecord& record, uint8_t value) {
  PageChange change;
  // All 168 bytes are written directly; then the grid's own writes are applied, and their entries
  // are added to the same change.
  for (int i = 0; i < kScheduleBytes; ++i) WriteChanged(record, change, FieldId::kSchedule, i, value);
  PageChange cells = Apply(record, value ? m_grid.FillAll() : m_grid.ClearAll());
  change.written.insert(change.written.end(), cells.written.begin(), cells.written.end());
  return change;
}

PageChange RecScheduleModel::AllCheck(ConfigRecord& record) { return WholeWeek(record, 1); }
PageChange RecScheduleModel::ReturnAll(ConfigRecord& record) { return WholeWeek(record, 0); }

PageChange RecScheduleModel::Apply(ConfigRecord& record, const std::vector<CellWrite>& writes) {
  PageChange change;
  for (const CellWrite& w : writes) WriteChanged(record, change, FieldId::kSchedule, w.index, w.value);
  ShowRecord(record);
  return change;
}

void RecScheduleModel::ShowRecord(const ConfigRecord& record) {
  for (size_t i = 0; i < m_grid.Cells().size(); ++i) {
    const int at = m_grid.ByteOf(m_grid.Cells()[i].rect);
    // The raw byte is shown, so a value 0-8 reaches the cell's state for CScheduleGridCtrl to
    // paint with that value's bitmap.
    m_grid.ShowState(int(i), at >= 0 ? int(record.Get(FieldId::kSchedule, at)) : 0);
  }
}

}  // namespace vidarc
