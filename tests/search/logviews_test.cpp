// The operation-log views without a recorder: the region view over a known
// picture of the record's camera, and the schedule view's cell values
// across a switch of tables.
#include <gtest/gtest.h>

#include <QImage>

#include "fakes/recorderwindow.h"
#include "logfixtures.h"
#include "net/recorderwindow.h"
#include "search/logviews.h"
#include "setup/frame/channelstill.h"
#include "setup/record/gridctrl.h"

using namespace vidarc;

namespace {

// The window's owner: no connection, and stills of a known picture for
// the channels it has (360 x 288, pixel (x, y) = red x, green y, blue 200).
class StillOwner : public fakes::RecorderWindowOwner, public IChannelStills {
 public:
  bool GrabChannelImage(CMotionAreaCtrl* target, int channel) override {
    grabbed.push_back(channel);
    if (!hasPicture) return false;
    std::vector<uint8_t> bgr(size_t(kW) * kH * 3);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // Rows bottom-up, blue first.
        uint8_t* p = &bgr[(size_t(kH - 1 - y) * kW + size_t(x)) * 3];
        p[0] = 200;
        p[1] = uint8_t(y);
        p[2] = uint8_t(x);
      }
    if (!target->SetPicture(bgr.data(), 0, kW, kH)) return false;
    target->m_bPictureReady = 1;
    return true;
  }
  static constexpr int kW = 363, kH = 288;  // the grid's own size: no scaling
  bool hasPicture = true;
  std::vector<int> grabbed;
};

QColor Tinted(QColor c) {
  return QColor(std::min(c.red() + 80, 255), std::min(c.green() + 80, 255), std::max(c.blue() - 80, 0));
}

TEST(LogRegionView, TheCamerasPictureShowsUnderTheSetCellsTinted) {
  StillOwner owner;
  CRemoteSearchDlg w({&owner, nullptr, nullptr, &owner}, 255);
  const RemoteLogRecord r = test::LogRecord("op-17-page2");
  ASSERT_EQ(7u, r.CamInfo());
  LogDetailOpen open{LogDetailView::kRegion, 0, 3, kOpCameraRecord};
  auto* view = new CLogRegionDlg(&w, open, &r);
  ASSERT_FALSE(owner.grabbed.empty());
  EXPECT_EQ(6, owner.grabbed.back()) << "camera 7 is channel 6";
  EXPECT_TRUE(view->ShowsNew());
  for (bool newMask : {true, false, true}) {
    SCOPED_TRACE(newMask);
    view->ShowMask(newMask);
    const RegionGrid g = UnpackRegionGrid(r, newMask);
    const QImage shot = view->Grid()->grab().toImage();
    int set = 0;
    for (int row = 0; row < kRegionRows; ++row)
      for (int c = 0; c < kRegionColumns; ++c) {
        const int x = 33 * c + 16, y = 32 * row + 16;
        const QColor plain(x & 0xFF, y & 0xFF, 200);
        const QColor want = g[size_t(row * kRegionColumns + c)] ? Tinted(plain) : plain;
        EXPECT_EQ(want, shot.pixelColor(x, y)) << "cell " << row << "," << c;
        set += g[size_t(row * kRegionColumns + c)];
      }
    EXPECT_EQ(newMask ? 3 : 2, set) << "the mask's high bits are no cells";
  }
  // The timer grabs again, whatever the camera shows now.
  const size_t before = owner.grabbed.size();
  view->OnTimer();
  EXPECT_EQ(before + 1, owner.grabbed.size());
  // Without a picture the control's own bitmaps stand in: no camera colours.
  owner.hasPicture = false;
  view->OnTimer();
  const QImage shot = view->Grid()->grab().toImage();
  EXPECT_NE(QColor(16, 16, 200), shot.pixelColor(16, 16));
  delete view;
}

TEST(LogRegionView, ACameraOutsideOneToSixteenShowsChannel0) {
  StillOwner owner;
  CRemoteSearchDlg w({&owner, nullptr, nullptr, &owner}, 255);
  for (uint32_t cam : {0u, 17u}) {
    std::vector<uint8_t> bytes = test::LogRecordBytes("op-17-page2");
    bytes[23] = uint8_t(cam);
    const RemoteLogRecord r(bytes.data(), bytes.size());
    owner.grabbed.clear();
    CLogRegionDlg view(&w, LogDetailOpen{LogDetailView::kRegion, 0, 0, kOpCameraRecord}, &r);
    ASSERT_FALSE(owner.grabbed.empty());
    EXPECT_EQ(0, owner.grabbed.back()) << cam;
  }
}

TEST(LogScheduleView, AValueNibbleOf12ShowsAndStays8AcrossTables) {
  StillOwner owner;
  CRemoteSearchDlg w({&owner, nullptr, nullptr, &owner}, 255);
  std::vector<uint8_t> bytes = test::LogRecordBytes("op-20-value-schedule");
  bytes[124] = 0xC3;  // new table: cell 0 value 3, cell 1 value 12
  const RemoteLogRecord r(bytes.data(), bytes.size());
  CLogScheduleDlg view(&w, LogDetailOpen{LogDetailView::kSchedule, 1, 0, 1}, &r);
  ASSERT_TRUE(view.ShowsNew());
  EXPECT_EQ(3, view.Working()[0]);
  EXPECT_EQ(8, view.Working()[1]);
  view.ShowTable(false);
  EXPECT_EQ(UnpackScheduleTable(r, 1, false)[1] > 8 ? 8 : UnpackScheduleTable(r, 1, false)[1], view.Working()[1]);
  view.ShowTable(true);
  EXPECT_EQ(8, view.Working()[1]);
  EXPECT_EQ(1, view.Grid()->m_bReadOnly);
}

TEST(LogScheduleView, OnOffTablesOfSubType15) {
  StillOwner owner;
  CRemoteSearchDlg w({&owner, nullptr, nullptr, &owner}, 255);
  const RemoteLogRecord r = test::LogRecord("op-15-week-schedule");
  CLogScheduleDlg view(&w, LogDetailOpen{LogDetailView::kSchedule, 0, 0, 0}, &r);
  EXPECT_EQ(UnpackScheduleTable(r, 0, true), view.Working());
  view.ShowTable(false);
  EXPECT_EQ(UnpackScheduleTable(r, 0, false), view.Working());
  EXPECT_NE(UnpackScheduleTable(r, 0, true), UnpackScheduleTable(r, 0, false));
}

}  // namespace
