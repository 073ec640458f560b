/*
 * Checks that CellGridModel turns presses on motion and schedule layouts into the right bytes of a
 * target buffer, for each camera's block, for read-only grids and for whole-grid operations. The
 * Grid helper lays out cells as the pages do, loads stored values through each cell's rectangle,
 * and reads the buffer back as its nonzero bytes. Most cases compare that map after the presses.
 * Other tests check that writes stay inside the target span and that overlapping cells are hit in
 * reverse order of adding.
 */
#include "setup/record/cellmodel.h"

#include <gtest/gtest.h>

#include <map>

namespace vidarc {
namespace {

// A grid laid out as the pages lay it out, over bytes of its own.
struct Grid {
  CellGridModel model;
  std::vector<uint8_t> bytes;

  // The buffer is zeroed; the camera picks which block of the buffer the cells write.
  Grid(CellGridKind kind, bool pal, int camera, size_t size) : model(kind), bytes(size, 0) {
    model.SetPal(pal ? 1 : 0);
    model.SetCamera(camera);
    model.SetTarget(bytes);
    if (kind == CellGridKind::kMotion) {
      // Motion cells are 33 wide. Row height and row count follow PAL or NTSC, so a click at (40,
      // 260) in NTSC falls in row 260 / 36 = 7, column 1, and writes byte 7 * 11 + 1 = 78.
      const int h = MotionRowHeight(pal);
      for (int r = 0; r < MotionRows(pal); ++r)
        for (int k = 0; k < kMotionColumns; ++k) model.AddCell(33 * k, h * r, 33 * k + 33, h * r + h);
    } else {
      // Seven 50-wide day columns by 24 hour rows, each 15 high; the byte is day * 24 + hour, so
      // (300, 345) is day 6, hour 23, byte 167.
      for (int h = 0; h < 24; ++h)
        for (int d = 0; d < 7; ++d) model.AddCell(50 * d, 15 * h, 50 * d + 50, 15 * h + 15);
    }
  }
  // Loads stored bytes the way the pages do, through the cells' rectangles.
  void Load(const std::map<int, uint8_t>& stored) {
    // The loop walks a copy, not the list that SetCellByRect updates.
    for (const AreaCell& c : std::vector<AreaCell>(model.Cells())) {
      const int at = model.ByteOf(c.rect);
      const auto it = stored.find(at);
      // A byte not in stored loads as 0; every cell's load is written to the target.
      model.SetCellByRect(c.rect, it == stored.end() ? 0 : it->second);
    }
  }
  // Keyed by byte offset, so a case's want lists only the bytes left nonzero.
  std::map<int, uint8_t> Nonzero() const {
    std::map<int, uint8_t> out;
    for (size_t i = 0; i < bytes.size(); ++i)
      if (bytes[i]) out[int(i)] = bytes[i];
    return out;
  }
};

CellPress Click(int x, int y) { return {x, y, x, y, false}; }
// A band's corners may come in either order, as the reversed case shows.
CellPress Band(int x0, int y0, int x1, int y1) { return {x0, y0, x1, y1, true}; }

TEST(CellModel, MouseOnTheGrids) {
  struct Case {
    const char* what;
    CellGridKind kind;
    bool pal;
    int camera;
    bool readOnly;
    std::map<int, uint8_t> stored;
    std::vector<CellPress> presses;
    std::map<int, uint8_t> want;  // the nonzero bytes afterwards
  };
  const auto M = CellGridKind::kMotion;
  const auto S = CellGridKind::kSchedule;
  // In the band cases, bytes 99 and 100 are camera 1's row 0, columns 0 and 1; the band over
  // columns 0 to 2 turns those two off and byte 101 on.
  const Case cases[] = {
      {"a click on (33, 0) hits the cell whose left edge is 33", M, false, 0, false, {}, {Click(33, 0)}, {{1, 1}}},
      {"right and bottom edges are outside", M, false, 0, false, {}, {Click(32, 35)}, {{0, 1}}},
      {"a click on the next row's top edge", M, true, 0, false, {}, {Click(0, 32)}, {{11, 1}}},
      {"a band over two cells on and one off toggles all three", M, false, 1, false, {{99, 1}, {100, 1}},
       {Band(10, 10, 80, 20)}, {{101, 1}}},
      {"a band the other way round", M, false, 1, false, {{99, 1}, {100, 1}}, {Band(80, 20, 10, 10)}, {{101, 1}}},
      {"a band on a column boundary toggles only what it overlaps", M, false, 0, false, {}, {Band(33, 0, 66, 36)},
       {{1, 1}}},
      {"a band without area touches nothing", M, false, 0, false, {}, {Band(40, 40, 40, 60)}, {}},
      {"a toggle turns a stored 2 on", M, false, 0, false, {{5, 2}}, {Click(170, 5)}, {{5, 1}}},
      {"PAL camera 2: row 8, column 10 writes 296", M, true, 2, false, {}, {Click(340, 260)}, {{296, 1}}},
      {"NTSC camera 0: row 7, column 1 writes 78", M, false, 0, false, {}, {Click(40, 260)}, {{78, 1}}},
      {"NTSC: nothing below the grid", M, false, 0, false, {}, {Click(40, 290), Band(0, 289, 363, 400)}, {}},
      {"read-only ignores clicks and bands", M, false, 0, true, {{3, 1}}, {Click(5, 5), Band(0, 0, 363, 288)},
       {{3, 1}}},
      {"schedule (300, 345) is byte 167", S, false, 0, false, {}, {Click(300, 345)}, {{167, 1}}},
      {"schedule (0, 15) is byte 1", S, false, 0, false, {}, {Click(0, 15)}, {{1, 1}}},
      {"a band over three hours with one on leaves three on", S, false, 0, false, {{25, 1}},
       {Band(60, 2, 70, 40)}, {{24, 1}, {25, 1}, {26, 1}}},
      {"a click on a stored 5 stores 0", S, false, 0, false, {{30, 5}}, {Click(55, 92)}, {}},
      {"a click on an hour that is on turns it off", S, false, 0, false, {{0, 1}}, {Click(1, 1)}, {}},
      {"a read-only schedule ignores the mouse", S, false, 0, true, {{167, 1}}, {Click(0, 0), Band(0, 0, 350, 360)},
       {{167, 1}}},
  };
  for (const Case& c : cases) {
    // The motion buffer holds all 16 cameras' blocks.
    Grid g(c.kind, c.pal, c.camera, c.kind == M ? 16 * kMotionCellsPerCamera : kScheduleBytes);
    g.Load(c.stored);
    g.model.SetReadOnly(c.readOnly);
    // Loading writes what it shows: a stored 2 in a motion cell was loaded
    // as a state, and written back as it came.
    for (const CellPress& p : c.presses) g.model.Press(p);
    EXPECT_EQ(g.Nonzero(), c.want) << c.what;
  }
}

TEST(CellModel, WholeGridOperations) {
  Grid week(CellGridKind::kSchedule, false, 0, kScheduleBytes);
  week.model.ClearAll();
  const std::vector<CellWrite> all = week.model.FillAll();
  EXPECT_EQ(all.size(), size_t(kScheduleBytes));
  EXPECT_EQ(week.Nonzero().size(), size_t(kScheduleBytes));
  for (const AreaCell& c : week.model.Cells()) EXPECT_EQ(c.state, 1);

  // SelectAll reaches the 88 cells of an NTSC camera, never its ninth row.
  Grid ntsc(CellGridKind::kMotion, false, 3, 16 * kMotionCellsPerCamera);
  ntsc.model.SelectAll();
  const std::map<int, uint8_t> on = ntsc.Nonzero();
  // NTSC has 8 rows of 11 cells, 88 in all; camera 3's block starts at 3 * 99 = 297, so the last
  // byte written is 384.
  EXPECT_EQ(on.size(), 88u);
  EXPECT_EQ(on.begin()->first, 3 * 99);
  EXPECT_EQ(on.rbegin()->first, 3 * 99 + 87);
  ntsc.model.ClearAll();
  EXPECT_TRUE(ntsc.Nonzero().empty());
}

TEST(CellModel, WritesStayInsideTheirBytes) {
  // A mask shorter than the camera's block: the bytes past it are not written.
  CellGridModel m(CellGridKind::kMotion);
  std::vector<uint8_t> guard(120, 0xEE);
  // The 100-byte span covers camera 0's 99 bytes and only the first byte of camera 1's block;
  // guard bytes 100 to 119 must keep 0xEE.
  m.SetTarget(std::span<uint8_t>(guard).first(100));
  EXPECT_TRUE(m.SetCamera(1));
  // Out-of-range cameras are refused and leave camera 1 selected.
  EXPECT_FALSE(m.SetCamera(16));
  EXPECT_FALSE(m.SetCamera(-1));
  EXPECT_EQ(m.Camera(), 1);
  for (int r = 0; r < 9; ++r)
    for (int k = 0; k < 11; ++k) m.AddCell(33 * k, 36 * r, 33 * k + 33, 36 * r + 36);
  // A cell beyond the eleven columns and nine rows belongs to no byte.
  m.AddCell(363, 0, 396, 36);
  m.AddCell(0, 324 + 36, 33, 396);
  const std::vector<CellWrite> writes = m.SelectAll();
  EXPECT_EQ(writes.size(), 99u);
  EXPECT_EQ(guard[99], 1);
  for (size_t i = 100; i < guard.size(); ++i) EXPECT_EQ(guard[i], 0xEE) << i;
  // All 99 writes are reported in camera 1's block, though only index 99 lands inside the span.
  for (const CellWrite& w : writes) EXPECT_EQ(w.index / kMotionCellsPerCamera, 1);

  // No target: the writes are only reported.
  CellGridModel free(CellGridKind::kSchedule);
  free.AddCell(300, 345, 350, 360);
  EXPECT_EQ(free.Press(Click(349, 359)), (std::vector<CellWrite>{{167, 1}}));
  // x 350 is the cell's right edge, which lies outside it.
  EXPECT_EQ(free.Press(Click(350, 359)), (std::vector<CellWrite>{}));
  // The value 0x105 is reported as 5, its low byte.
  EXPECT_EQ(free.SetCellValue(0, 0x105), (std::optional<CellWrite>{{167, 5}}));
  EXPECT_EQ(free.Cells()[0].state, 1);  // writing a value leaves the cell's state
}

TEST(CellModel, AClickFindsTheCellAddedLastFirst) {
  CellGridModel m(CellGridKind::kSchedule);
  m.AddCell(0, 15, 50, 30);  // byte 1
  // The cells overlap; the one added last becomes the head and is the only one a press hits, so
  // byte 1's cell stays 0.
  m.AddCell(0, 0, 50, 30);   // byte 0, over it, added last: the head
  EXPECT_EQ(m.Cells()[0].rect, (CellRect{0, 0, 50, 30}));
  EXPECT_EQ(m.Press(Click(10, 20)), (std::vector<CellWrite>{{0, 1}}));
  EXPECT_EQ(m.Cells()[1].state, 0);
  m.RemoveAllCells();
  EXPECT_TRUE(m.Cells().empty());
  // With no cells, a press reports no writes.
  EXPECT_TRUE(m.Press(Click(10, 10)).empty());
}

}  // namespace
}  // namespace vidarc
