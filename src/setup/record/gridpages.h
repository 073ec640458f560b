#pragma once
// The two pages over the grid controls: the motion region page (template
// 170), which edits each camera's 99-byte motion block over its live
// picture, and the weekly schedule page (template 171), which edits the 168
// hours of the week. Each holds the cell model its grid control shows and
// writes the configuration record through the field table; a byte the
// record does not have is not written, and its cell shows what the record
// holds.
//
// Loading normalises: a shown motion cell holding anything but 1 is written
// 0, a schedule byte above 1 is written 1 (a cell has no placeholder).
// The schedule page shows the record whether or not a recorder session
// exists.
//
// User-interface thread only.
#include <array>

#include "setup/frame/pagemodel.h"
#include "setup/record/cellmodel.h"

namespace vidarc {

// ---- Motion region page ----------------------------------------------------

struct MotionGeometry {
  bool pal = false;  // record byte 2 not 0
  int cellWidth = kMotionCellWidth;
  int cellHeight = 36;
  int columns = kMotionColumns;
  int rows = 8;
};
MotionGeometry MotionGeometryOf(const ConfigRecord& record);

// Placement (page pixels).
constexpr int kMotionGridX = 21, kMotionGridY = 72, kMotionGridWidth = 363, kMotionGridHeight = 288;
constexpr int kMotionBackground = 1662;
constexpr int kMotionCameraButtonBitmap = 2084;
constexpr int kMotionTimerId = 21083;
constexpr int kMotionTimerMs = 100;
// Camera button c at (8 + 49 (c mod 8), 6 + 27 (c div 8)), 45 x 22.
constexpr int MotionCameraButtonX(int c) { return 8 + 49 * (c % 8); }
constexpr int MotionCameraButtonY(int c) { return 6 + 27 * (c / 8); }

class MotionRegionModel {
 public:
  explicit MotionRegionModel(const PageContext& context);

  // Lays out the grid by the record's standard and selects camera 0.
  PageChange Open(ConfigRecord& record);
  // A camera button: the grid shows and then edits that camera's block.
  // Cameras at or above the row count are refused.
  PageChange SelectCamera(ConfigRecord& record, int camera);
  // The mouse on the grid.
  PageChange Press(ConfigRecord& record, const CellPress& press);
  // Every cell on (off), and the camera's ninth-row bytes with them, so the
  // camera's whole 99-byte block is written.
  PageChange AllCheck(ConfigRecord& record);
  PageChange ReturnAll(ConfigRecord& record);

  const CellGridModel& Grid() const { return m_grid; }
  const MotionGeometry& Geometry() const { return m_geometry; }
  int Camera() const { return m_nCamera; }
  int Rows() const { return m_ctx.rows; }  // camera buttons shown
  // Camera button looks: 1 for the camera shown, 0 for the others.
  std::array<int, kMotionCameras> CameraLooks() const;

 private:
  PageChange Apply(ConfigRecord& record, const std::vector<CellWrite>& writes);
  void ShowRecord(const ConfigRecord& record);
  PageChange WholeBlock(ConfigRecord& record, uint8_t value);

  PageContext m_ctx;
  MotionGeometry m_geometry;
  CellGridModel m_grid{CellGridKind::kMotion};
  int m_nCamera = 0;
};

// ---- Weekly schedule page ------------------------------------------------

constexpr int kScheduleGridX = 53, kScheduleGridY = 30, kScheduleGridWidth = 350, kScheduleGridHeight = 360;
constexpr int kScheduleBackground = 1673;
constexpr int kScheduleDayTexts = 5426;  // day d: 5426 + d
constexpr int kScheduleDayLabelY = 14, kScheduleDayLabelWidth = 46, kScheduleDayLabelHeight = 14;
constexpr int ScheduleDayLabelX(int d) { return 56 + 50 * d; }
constexpr uint32_t kScheduleFirstDayColour = 0x0000FF;  // label 790, red
constexpr uint32_t kScheduleDayColour = 0x785A5A;

class RecScheduleModel {
 public:
  RecScheduleModel();

  // Lays out the grid (mode 0) and loads the week, writing 1 over any byte
  // above 1.
  PageChange Open(ConfigRecord& record);
  PageChange Press(ConfigRecord& record, const CellPress& press);
  // All 168 hours on (off).
  PageChange AllCheck(ConfigRecord& record);
  PageChange ReturnAll(ConfigRecord& record);

  const CellGridModel& Grid() const { return m_grid; }

 private:
  PageChange Apply(ConfigRecord& record, const std::vector<CellWrite>& writes);
  void ShowRecord(const ConfigRecord& record);
  PageChange WholeWeek(ConfigRecord& record, uint8_t value);

  CellGridModel m_grid{CellGridKind::kSchedule};
};

}  // namespace vidarc
