/*
 * Checks how clock digits come from a broken-down time and how CClockWnd uses them: Tick reads
 * m_time, clamping negatives to 0, and refreshes what Digits returns, and Draw paints cells
 * matching strip 1591. The last test counts the owner's paints over Area to show that Tick
 * repaints only when the face changes.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "ui/clockwnd.h"
#include "ui/respack.h"

using namespace vidarc;

namespace {
// tm_year counts from 1900 and tm_mon from 0, so the defaults give 7 March 2024.
std::tm At(int h, int m, int s, int y = 2024, int mon = 3, int d = 7) {
  std::tm f{};
  f.tm_hour = h; f.tm_min = m; f.tm_sec = s;
  f.tm_year = y - 1900; f.tm_mon = mon - 1; f.tm_mday = d;
  return f;
}
}  // namespace

TEST(Clock, TwelveAndTwentyFourHourDigits) {
  struct Case {
    int h, m;
    bool hour24;
    uint8_t mark, tens, units;
  };
  // In 12-hour mode the mark is 10 before noon and 11 from noon on; hours 0 and 12 both show as 1
  // 2, and a one-digit hour has cell 13 in the tens, so 13:05 gives 13 and 1. In 24-hour mode the
  // mark is 13 and 0:00 shows 0 0.
  for (Case c : {Case{0, 5, false, 10, 1, 2}, Case{7, 0, false, 10, 13, 7}, Case{11, 0, false, 10, 1, 1},
                 Case{12, 0, false, 11, 1, 2}, Case{13, 5, false, 11, 13, 1}, Case{21, 59, false, 11, 13, 9},
                 Case{23, 0, false, 11, 1, 1}, Case{22, 0, false, 11, 1, 0}, Case{23, 0, true, 13, 2, 3},
                 Case{0, 0, true, 13, 0, 0}}) {
    ClockDigits d = ComputeClockDigits(At(c.h, c.m, 42), c.hour24);
    EXPECT_EQ(d.mark, c.mark) << c.h;
    EXPECT_EQ(d.time[0], c.tens) << c.h;
    EXPECT_EQ(d.time[1], c.units) << c.h;
    EXPECT_EQ(d.time[4], 4);
    EXPECT_EQ(d.time[5], 2);
  }
}

TEST(Clock, DateFormats) {
  ClockDigits d = ComputeClockDigits(At(9, 0, 0, 2024, 3, 7), true);
  // Cell 10 separates the fields: format 0 is year month day, 1 month day year, 2 day month year,
  // and any other format gives no cells.
  EXPECT_EQ(DateCells(d, 0), (std::vector<uint8_t>{2, 0, 2, 4, 10, 0, 3, 10, 0, 7}));
  EXPECT_EQ(DateCells(d, 1), (std::vector<uint8_t>{0, 3, 10, 0, 7, 10, 2, 0, 2, 4}));
  EXPECT_EQ(DateCells(d, 2), (std::vector<uint8_t>{0, 7, 10, 0, 3, 10, 2, 0, 2, 4}));
  EXPECT_TRUE(DateCells(d, 3).empty());
}

TEST(Clock, PlaybackClockClampsNegativeTimesAndLiveClockFollowsVideo) {
  ASSERT_TRUE(LoadResourcePack());
  QWidget owner;
  owner.resize(928, 712);
  bool video = true;
  CClockWnd play(&owner, 1, {nullptr, [] { return true; }, [] { return 0; }});
  // Tick clamps this to 0, which the date cells show as 1970-01-01.
  play.m_time = -5;
  play.Tick();
  EXPECT_EQ(play.m_time.load(), 0);
  EXPECT_EQ(DateCells(play.Digits(), 0), (std::vector<uint8_t>{1, 9, 7, 0, 10, 0, 1, 10, 0, 1}));
  CClockWnd live(&owner, 0, {[&] { return video; }, [] { return false; }, [] { return 1; }});
  live.m_time = 13 * 3600 + 5 * 60;  // 1970-01-01 13:05:00, as the pictures say
  live.Tick();
  EXPECT_EQ(live.Digits().mark, 11);
  EXPECT_EQ(live.Digits().time[1], 1);
  // Drawn cells land where the layout puts them: the hour units at x 63.
  QImage img(928, 712, QImage::Format_RGB32);
  img.fill(Qt::black);
  {
    QPainter p(&img);
    live.Draw(p);
    play.Draw(p);
  }
  QImage strip = ResImage(1591);
  for (QPoint probe : {QPoint(5, 10), QPoint(8, 14), QPoint(11, 6)})
    EXPECT_EQ(img.pixel(QPoint(63, 669) + probe), strip.pixel(17 * 1 + probe.x(), probe.y()));
  video = false;  // no video: the PC's time, whatever the pictures said
  live.m_time = 0;
  live.Tick();
  live.DestroyWindow();
}

namespace {
// A main window stand-in that counts the paints of the clock's area.
class PaintCounter : public QWidget {
 public:
  int paints = 0;
  QRect area;

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (e->rect().intersects(area)) ++paints;
  }
};

// Several rounds of events let queued repaints arrive before the count is read.
void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}
}  // namespace

// The clock ticks ten times a second; its owner repaints it when the face
// changes (a new second, another date format), not for the same digits.
TEST(Clock, TheOwnerRepaintsOnlyAChangedFace) {
  ASSERT_TRUE(LoadResourcePack());
  PaintCounter owner;
  owner.resize(928, 712);
  int format = 0;
  CClockWnd play(&owner, 1, {nullptr, [] { return true; }, [&] { return format; }});
  owner.area = play.Area();
  owner.show();
  play.m_time = 1000;
  play.Tick();
  Settle();
  // Paints from showing the window and the first tick are dropped, so only later ticks count.
  owner.paints = 0;
  for (int i = 0; i < 5; ++i) play.Tick();
  Settle();
  EXPECT_EQ(owner.paints, 0) << "the same second";
  play.m_time = 1001;
  play.Tick();
  Settle();
  EXPECT_EQ(owner.paints, 1) << "the next second";
  format = 2;
  play.Tick();
  Settle();
  EXPECT_EQ(owner.paints, 2) << "another date format";
  EXPECT_EQ(DateCells(play.Digits(), 2), (std::vector<uint8_t>{0, 1, 10, 0, 1, 10, 1, 9, 7, 0}));
  play.m_time = -1;  // clamped to 0: a new face again
  play.Tick();
  Settle();
  EXPECT_EQ(owner.paints, 3);
  play.DestroyWindow();
}
