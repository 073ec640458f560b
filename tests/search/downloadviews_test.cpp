// The download panels and the progress strip as widgets, without a
// recorder: what they show and what their buttons do.
#include "search/downloadviews.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "search/transferprogress.h"
#include "ui/skinbutton.h"
#include "ui/skinslider.h"

namespace vidarc {
namespace {

TEST(TransferProgress, ShowsThePercentageAndStopsOnlyItsJob) {
  QWidget main;
  main.resize(1024, 768);
  int stops = 0;
  CTransferProgressDlg strip(&main, TransferJob::kDownload, [&] { ++stops; });
  ASSERT_TRUE(strip.Create());
  strip.Show();
  EXPECT_EQ(QSize(kStripWidth, kStripHeight), strip.size());
  EXPECT_EQ(QRect(kStripBarX, kStripBarY, kStripBarWidth, strip.Bar()->height()), strip.Bar()->geometry());
  strip.SetRange(0, 2000);
  strip.SetPos(500);
  EXPECT_EQ(QStringLiteral("25.0 %"), strip.PercentText());
  strip.SetPos(2600);  // a download that outgrows its size
  EXPECT_EQ(QStringLiteral("100.0 %"), strip.PercentText());
  strip.StopButton()->click();
  EXPECT_EQ(1, stops);
  EXPECT_TRUE(strip.isVisible()) << "the job's END closes the strip, not Stop";
  strip.DestroyWindow();
  EXPECT_FALSE(strip.isVisible());
  strip.SetPos(10);
  EXPECT_EQ(QStringLiteral("100.0 %"), strip.PercentText()) << "no position after the end";
}

TEST(TransferProgress, ADraggedStripSnapsToTheDisplayArea) {
  const QRect place(100, 100, 800, 600);  // screen coordinates
  CTransferProgressDlg strip(nullptr, TransferJob::kCopy, [] {}, [&] { return std::optional<QRect>(place); });
  strip.Create();
  strip.Show();
  struct Case { QPoint to, expected; };
  for (const Case& c : {Case{{110, 300}, {100, 300}}, Case{{400, 115}, {400, 100}},
                        Case{{900 - kStripWidth - 10, 300}, {900 - kStripWidth, 300}},
                        Case{{400, 700 - kStripHeight - 5}, {400, 700 - kStripHeight}}, Case{{400, 400}, {400, 400}}}) {
    strip.move(c.to);
    EXPECT_EQ(c.expected, strip.pos()) << c.to.x() << "," << c.to.y();
  }
}

TEST(DownloadPanels, TheTimeRangeOpensOnTheWholeDayReadyToCalculate) {
  CRemoteSearchDlg w{nullptr, 255};
  w.SetChannelMask(0x3);
  w.ShowBackupTimeLinePanel(2009, 2, 27);
  auto* tl = dynamic_cast<CBackupTimeLineDlg*>(w.Panel());
  ASSERT_NE(nullptr, tl);
  EXPECT_EQ(kPanelBackupTimeLine, tl->Template());
  EXPECT_EQ(QRect(197, 83, 403, 417), tl->geometry());
  EXPECT_TRUE(tl->CalculateButton()->isEnabled());
  EXPECT_FALSE(tl->BackupButton()->isEnabled());
  EXPECT_EQ(QRect(304, 396, 97, 22), tl->BackupButton()->geometry());
  EXPECT_TRUE(tl->SizeText().isEmpty());
  EXPECT_EQ(0, tl->Model().Start());
  EXPECT_EQ(86399, tl->Model().End());
  // Without a connection nothing goes out and nothing starts.
  tl->Backup();
  EXPECT_FALSE(w.Busy());
}

TEST(DownloadPanels, TheDateAndTimePanelShowsTheABRange) {
  CRemoteSearchDlg w{nullptr, 255};
  w.m_byBackup = 1;
  w.m_nFromTime = 1236420000;  // 2009-03-07 10:00:00
  w.m_nToTime = 1236420300;
  w.ShowBackupDateTimePanel();
  auto* dt = dynamic_cast<CBackupDateTimeDlg*>(w.Panel());
  ASSERT_NE(nullptr, dt);
  EXPECT_EQ("10 : 00 : 00", dt->Model().Range().StartTimeLabel());
  EXPECT_EQ("10 : 05 : 00", dt->Model().Range().EndTimeLabel());
  EXPECT_TRUE(dt->CalculateButton()->isEnabled());
  EXPECT_FALSE(dt->BackupButton()->isEnabled());
}

}  // namespace
}  // namespace vidarc
