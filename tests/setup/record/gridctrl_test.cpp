// The motion-area and schedule grid controls: the byte each cell writes for
// both row heights, the tint, pictures too large for the buffers, the part
// of a picture under a cell, the mouse rules, and what is painted.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "../../ui/uitest.h"
#include "setup/record/gridctrl.h"
#include "ui/respack.h"

using namespace vidarc;

namespace {

// Saved for a look when VIDARC_SCREENSHOT_DIR names a folder.
void Save(QWidget& w, const char* name) {
  const QByteArray dir = qgetenv("VIDARC_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(QString::fromLocal8Bit(dir));
  w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
}

TEST(GridCells, MotionByteForBothRowHeights) {
  struct Case {
    CellRect cell;
    bool pal;
    int camera;
    int index;
  } cases[] = {
      {{330, 256, 363, 288}, true, 2, 296},  // PAL: row 8, column 10
      {{33, 252, 66, 288}, false, 0, 78},    // NTSC: row 7, column 1
      {{0, 0, 33, 32}, true, 0, 0},
      {{0, 32, 33, 64}, true, 15, 15 * 99 + 11},
      {{0, 32, 33, 68}, false, 15, 15 * 99},  // NTSC rows are 36 high: still row 0
      {{0, 36, 33, 72}, false, 1, 99 + 11},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MotionCellIndex(c.cell, c.pal, c.camera), c.index) << c.cell.left << "," << c.cell.top;
  // NTSC's eight rows never reach bytes 88 to 98 of a camera.
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 11; ++col)
      EXPECT_LT(MotionCellIndex({col * 33, row * 36, col * 33 + 33, row * 36 + 36}, false, 0), 88);
}

TEST(GridCells, ScheduleByte) {
  EXPECT_EQ(ScheduleCellIndex({300, 345, 350, 360}), 167);
  EXPECT_EQ(ScheduleCellIndex({0, 15, 50, 30}), 1);
  EXPECT_EQ(ScheduleCellIndex({50, 0, 100, 15}), 24);
}

TEST(GridCells, TintLowersTheFirstByteAndRaisesTheOthers) {
  struct Case {
    uint8_t in[3], out[3];
  } cases[] = {{{0, 0, 0}, {0, 80, 80}},       {{79, 175, 175}, {0, 255, 255}}, {{80, 176, 176}, {0, 255, 255}},
               {{255, 255, 255}, {175, 255, 255}}, {{100, 10, 95}, {20, 90, 175}}};
  for (const auto& c : cases) {
    uint8_t p[4] = {c.in[0], c.in[1], c.in[2], 0x42};
    TintPixels(p, 4);  // a trailing partial pixel is left alone
    EXPECT_EQ(p[0], c.out[0]);
    EXPECT_EQ(p[1], c.out[1]);
    EXPECT_EQ(p[2], c.out[2]);
    EXPECT_EQ(p[3], 0x42);
  }
}

TEST(GridCells, PictureUnderACell) {
  const CellRect s = CellInPicture({33, 32, 66, 64}, 363, 288, 704, 472);
  EXPECT_EQ(s, (CellRect{64, 52, 128, 104}));
  EXPECT_EQ(CellInPicture({0, 0, 33, 32}, 363, 288, 704, 472), (CellRect{0, 0, 64, 52}));
}

TEST(GridCells, MouseRules) {
  CAreaCellList cells;
  for (int col = 0; col < 3; ++col) cells.AddCell(col * 33, 0, col * 33 + 33, 32);
  auto state = [&](int col) {
    for (auto& c : cells.Cells())
      if (c.rect.left == col * 33) return c.state;
    return -1;
  };
  auto set = [&](int col, int v) {
    for (auto& c : cells.Cells())
      if (c.rect.left == col * 33) c.state = v;
  };
  // A band over two cells that are on and one that is off.
  set(0, 1);
  set(1, 1);
  EXPECT_EQ(MotionMouse(cells, {5, 5, 80, 20}, true, 5, 5).size(), 3u);
  EXPECT_EQ(state(0), 0);
  EXPECT_EQ(state(1), 0);
  EXPECT_EQ(state(2), 1);
  // A band whose edge lies on a column boundary toggles only what it covers.
  EXPECT_EQ(MotionMouse(cells, {33, 0, 66, 10}, true, 33, 0).size(), 1u);
  EXPECT_EQ(state(1), 1);
  // A click at (33, 0) is the cell whose left edge is 33.
  MotionMouse(cells, {}, false, 33, 0);
  EXPECT_EQ(state(1), 0);
  EXPECT_EQ(state(0), 0);
  // A stored 2 toggles to 1.
  set(2, 2);
  MotionMouse(cells, {}, false, 70, 5);
  EXPECT_EQ(state(2), 1);
  // Schedule: a band only switches on; a click flips 0 and 1, sets others to 0.
  set(0, 0);
  set(1, 1);
  set(2, 0);
  ScheduleMouse(cells, {0, 0, 99, 30}, true, 0, 0);
  EXPECT_EQ(state(0) + state(1) + state(2), 3);
  ScheduleMouse(cells, {}, false, 40, 5);
  EXPECT_EQ(state(1), 0);
  set(2, 5);
  ScheduleMouse(cells, {}, false, 70, 5);
  EXPECT_EQ(state(2), 0);
}

class MotionCtrl : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadResourcePack());
    ctrl.resize(363, 288);
    ctrl.m_bPal = 1;
    ctrl.m_pMask = mask;
    ctrl.m_nCamera = 1;
    ctrl.LoadBitmaps();
    for (int row = 0; row < 9; ++row)
      for (int col = 0; col < 11; ++col) ctrl.AddCell(col * 33, row * 32, col * 33 + 33, row * 32 + 32);
  }
  QImage Shot() { return ctrl.grab().toImage(); }

  uint8_t mask[16 * 99] = {};
  CMotionAreaCtrl ctrl;
};

TEST_F(MotionCtrl, CellsWriteTheirCamerasBytesEvenReadOnly) {
  ctrl.m_bReadOnly = 1;
  ctrl.SetCellByRect({33, 32, 66, 64});
  EXPECT_EQ(mask[99 + 12], 1);
  ctrl.ClearCellByRect({33, 32, 66, 64});
  EXPECT_EQ(mask[99 + 12], 0);
  // The mouse changes nothing while read-only.
  test::Press(&ctrl, QPoint(40, 40));
  test::Release(&ctrl, QPoint(40, 40));
  EXPECT_EQ(mask[99 + 12], 0);
  ctrl.m_bReadOnly = 0;
  test::Press(&ctrl, QPoint(40, 40));
  test::Release(&ctrl, QPoint(40, 40));
  EXPECT_EQ(mask[99 + 12], 1);
  // A band across row 0's first three cells.
  test::Press(&ctrl, QPoint(5, 5));
  test::Drag(&ctrl, QPoint(90, 10));
  test::Release(&ctrl, QPoint(90, 10));
  EXPECT_EQ(mask[99 + 0] + mask[99 + 1] + mask[99 + 2], 3);
  ctrl.SelectAll();
  int on = 0;
  for (int i = 0; i < 99; ++i) on += mask[99 + i];
  EXPECT_EQ(on, 99);
  EXPECT_EQ(mask[0], 0);  // camera 0's block is untouched
  EXPECT_EQ(mask[2 * 99], 0);
  EXPECT_TRUE(ctrl.RemoveAllCells());
  EXPECT_EQ(ctrl.CellList().Count(), 0u);
}

TEST_F(MotionCtrl, PictureTintedUnderCellsThatAreOnAndOversizeRefused) {
  // A 24-bit bottom-up picture: blue 100, green 50, red 20 everywhere but
  // a brighter band in its upper rows (the end of the buffer).
  const int w = 352, h = 240;
  std::vector<uint8_t> px(size_t(w) * h * 3);
  for (size_t i = 0; i < px.size(); i += 3) {
    const bool top = i / 3 / size_t(w) >= size_t(h - 40);
    px[i] = 100;
    px[i + 1] = top ? 150 : 50;
    px[i + 2] = 20;
  }
  ASSERT_TRUE(ctrl.SetPicture(px.data(), 0, w, h));
  ctrl.m_bPictureReady = 1;
  ctrl.SetCellByRect({66, 64, 99, 96});
  ctrl.SetCellByRect({0, 0, 33, 32});
  Save(ctrl, "motion_picture.png");
  QImage shot = Shot();
  EXPECT_EQ(shot.pixelColor(80, 80), QColor(100, 130, 20));
  // The picture's first rows in the buffer are its bottom.
  EXPECT_EQ(shot.pixelColor(200, 10), QColor(20, 150, 100));
  EXPECT_EQ(shot.pixelColor(200, 280), QColor(20, 50, 100));  // red +80, green +80, blue -80
  EXPECT_EQ(shot.pixelColor(150, 150), QColor(20, 50, 100));
  EXPECT_EQ(shot.pixelColor(65, 80), QColor(0, 0, 0));  // the frame just outside the cell

  // 720 x 577 is one row too many: refused, the picture kept.
  std::vector<uint8_t> big(size_t(720) * 577 * 3, 255);
  EXPECT_FALSE(ctrl.SetPicture(big.data(), 0, 720, 577));
  EXPECT_EQ(ctrl.m_nPicWidth, w);
  EXPECT_EQ(Shot().pixelColor(150, 150), QColor(20, 50, 100));
  // 720 x 576 fits exactly.
  std::vector<uint8_t> d1(size_t(720) * 576 * 3, 0);
  EXPECT_TRUE(ctrl.SetPicture(d1.data(), 0, 720, 576));

  // Without a picture: bitmap 2320, and 2321 in cells that are on.
  ctrl.m_bPictureReady = 0;
  shot = Shot();
  Save(ctrl, "motion_nopicture.png");
  const QImage off = ResImage(2320), onBmp = ResImage(2321);
  ASSERT_FALSE(off.isNull());
  EXPECT_EQ(shot.pixelColor(150, 150), off.pixelColor(150, 150));
  EXPECT_EQ(shot.pixelColor(80, 80), onBmp.pixelColor(80, 80));
}

TEST(ScheduleCtrl, ValuesDrawTheirBitmapsAndWriteTheTable) {
  ASSERT_TRUE(LoadResourcePack());
  uint8_t table[168];
  std::memset(table, 7, sizeof table);
  CScheduleGridCtrl ctrl;
  ctrl.resize(350, 360);
  ctrl.m_pData = table;
  ctrl.LoadBitmaps(0);
  for (int day = 0; day < 7; ++day)
    for (int hour = 0; hour < 24; ++hour) ctrl.AddCell(day * 50, hour * 15, day * 50 + 50, hour * 15 + 15);
  ctrl.ClearAll();
  ctrl.FillAll();
  for (uint8_t b : table) ASSERT_EQ(b, 1);
  ctrl.SetCellByRect({300, 345, 350, 360}, 0);
  EXPECT_EQ(table[167], 0);
  QImage shot = ctrl.grab().toImage();
  EXPECT_EQ(shot.pixelColor(10, 10), ResImage(1770).pixelColor(10, 10));    // on
  EXPECT_EQ(shot.pixelColor(320, 350), ResImage(1771).pixelColor(320, 350));  // off
  // Value mode: value 5 shows bitmap 1777; above 8 the background.
  ctrl.LoadBitmaps(1);
  ctrl.SetCellByRect({0, 0, 50, 15}, 5);
  ctrl.SetCellByRect({50, 0, 100, 15}, 9);
  shot = ctrl.grab().toImage();
  Save(ctrl, "schedule_values.png");
  EXPECT_EQ(shot.pixelColor(10, 5), ResImage(1777).pixelColor(10, 5));
  EXPECT_EQ(shot.pixelColor(60, 5), ResImage(1772).pixelColor(60, 5));
  // Read-only: the mouse changes nothing.
  ctrl.LoadBitmaps(0);
  ctrl.m_bReadOnly = 1;
  test::Press(&ctrl, QPoint(10, 20));
  test::Release(&ctrl, QPoint(10, 20));
  EXPECT_EQ(table[1], 1);
  ctrl.m_bReadOnly = 0;
  test::Press(&ctrl, QPoint(10, 20));
  test::Release(&ctrl, QPoint(10, 20));
  EXPECT_EQ(table[1], 0);
}

}  // namespace
