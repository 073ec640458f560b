// On-screen display: what is drawn for a given state, camera names, marks.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstring>

#include "media/display/osd.h"
#include "media/display/screenwndcore.h"

using namespace vidarc;

namespace {

struct OsdOwner : IScreenOwner {
  bool sound = true, connection = false;
  int ptzChannel = -1, ptzState = 0, playStep = 1, localSpeed = 1;
  std::string cameraName;
  bool HasConnection() const override { return connection; }
  bool HasSoundDevice() const override { return sound; }
  int PtzChannel() const override { return ptzChannel; }
  int PtzState() const override { return ptzState; }
  bool GetPlayStep(int* s) const override { if (!connection) return false; *s = playStep; return true; }
  bool HasLocalPlayer() const override { return true; }
  bool GetLocalPlayerSpeed(int* s) const override { *s = localSpeed; return true; }
  std::string CameraName(int) const override { return cameraName; }
  QString ResourceText(int id) const override { return id == kTextWatermarkWarning ? "WM" : QString(); }
  QImage ResourceBitmap(int) const override { return {}; }
};

class OsdTest : public testing::Test {
 protected:
  void SetUp() override {
    s.SetOwner(&owner);
    s.SetOsdFont(13, 700, "Arial");
    s.StoreCaption(2, "Gate 352x240", "LIVE  25", 12, 8, 0x00FF00, 0xFFFF00);
    s.SetAudioMark(2, 0, 141, false);
  }
  std::vector<OsdItem> Plan(int width = 400, int height = 300) {
    return PlanPaneOsd(QRect(10, 20, width, height), s, 2);
  }
  OsdOwner owner;
  CScreenCore s;
};

bool HasMark(const std::vector<OsdItem>& items, int id) {
  for (auto& i : items)
    if (i.kind == OsdItem::kMark && i.maskId == id) return true;
  return false;
}

}  // namespace

TEST_F(OsdTest, LiveCaptionsAudioAndPtz) {
  s.m_nDisplayMode = kDisplayLive;
  owner.connection = true;
  owner.ptzChannel = 2;
  owner.ptzState = 2;
  const auto items = Plan();
  ASSERT_GE(items.size(), 4u);
  EXPECT_EQ(items[0].text, "Gate 352x240");
  EXPECT_EQ(items[0].x, 17);
  EXPECT_EQ(items[0].y, 23);
  EXPECT_EQ(items[0].colour, 0x00FF00u);
  EXPECT_EQ(items[1].text, "LIVE  25");
  EXPECT_EQ(items[1].y, 20 - 17 + 300 - 5);  // the pane's last text line
  EXPECT_EQ(items[2].maskId, kMarkAudioSelected);
  EXPECT_EQ(items[2].x, 10 + 141);
  EXPECT_EQ(items[2].y, 20 + 300 - 18);
  EXPECT_EQ(items[3].maskId, kMarkPtzYes);
  EXPECT_EQ(items[3].x, 110);
  owner.ptzState = 1;
  EXPECT_TRUE(HasMark(Plan(), kMarkPtzNo));
  owner.ptzChannel = 3;
  EXPECT_FALSE(HasMark(Plan(), kMarkPtzNo));
  owner.sound = false;
  EXPECT_FALSE(HasMark(Plan(), kMarkAudioSelected));
}

TEST_F(OsdTest, CaptionStyles) {
  s.m_nDisplayMode = kDisplayRemotePlay;
  owner.connection = true;
  s.SetCaptionStyle(1);
  auto items = Plan();
  ASSERT_EQ(items.size(), 1u);  // first line only, no marks
  EXPECT_EQ(items[0].text, "Gate 352x240");
  s.SetCaptionStyle(2);
  EXPECT_TRUE(Plan().empty());
  // A watermark warning in local playback shows even without captions.
  s.m_nDisplayMode = kDisplayLocalPlay;
  s.m_nWatermarkState[2] = 2;
  items = Plan();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, OsdItem::kWarning);
  EXPECT_EQ(items[0].text, "WM");
  EXPECT_EQ(items[0].colour, 0x0000FFu);
}

TEST_F(OsdTest, SpeedMarkNeedsWidePane) {
  s.m_nDisplayMode = kDisplayRemotePlay;
  owner.connection = true;
  owner.playStep = 4;
  EXPECT_FALSE(HasMark(Plan(180), kMarkSpeedForward));
  const auto items = Plan(191);
  std::vector<int> xs;
  for (auto& i : items)
    if (i.maskId == kMarkSpeedForward) xs.push_back(i.x);
  // Four overlapping arrows 7 pixels apart from x + 122.
  EXPECT_EQ(xs, (std::vector<int>{132, 139, 146, 153}));
  EXPECT_EQ(s.m_nSpeed.load(), 4);
  // Without a connection the last speed is kept.
  owner.connection = false;
  owner.playStep = 0;
  EXPECT_TRUE(HasMark(Plan(191), kMarkSpeedForward));
}

TEST_F(OsdTest, SpeedMarkTable) {
  EXPECT_EQ(SpeedMarkDraws(0), (std::vector<MarkDraw>{{1600, 0, 16, 0}}));
  EXPECT_EQ(SpeedMarkDraws(1), (std::vector<MarkDraw>{{1602, 0, 16, 0}}));
  EXPECT_EQ(SpeedMarkDraws(-1), (std::vector<MarkDraw>{{1606, 0, 16, 0}}));
  EXPECT_EQ(SpeedMarkDraws(-3), (std::vector<MarkDraw>{{1606, 4, 0, 4}, {1606, 4, 0, 11}, {1606, 4, 0, 18}}));
  EXPECT_EQ(SpeedMarkDraws(2).size(), 2u);
  EXPECT_EQ(SpeedMarkDraws(10), (std::vector<MarkDraw>{{2291, 4, 11, 4}}));
  EXPECT_EQ(SpeedMarkDraws(11), (std::vector<MarkDraw>{{2293, 4, 11, 4}}));
  EXPECT_TRUE(SpeedMarkDraws(7).empty());
  EXPECT_TRUE(SpeedMarkDraws(-7).empty());
}

TEST_F(OsdTest, LocalPlaybackWatermarkMarks) {
  s.m_nDisplayMode = kDisplayLocalPlay;
  s.SetModeLineWidth(2, 150);
  s.m_nWatermarkState[2] = 0;
  auto items = Plan();
  EXPECT_TRUE(HasMark(items, kMarkWatermarkNone));
  s.m_nWatermarkState[2] = 1;
  items = Plan();
  ASSERT_TRUE(HasMark(items, kMarkWatermarkOk));
  for (auto& i : items)
    if (i.maskId == kMarkWatermarkOk) {
      EXPECT_EQ(i.x, 160);
    }
  s.m_nWatermarkState[2] = -1;
  EXPECT_FALSE(HasMark(Plan(), kMarkWatermarkOk));
}

TEST_F(OsdTest, VideoLossText) {
  EXPECT_EQ(VideoLossText(2, 0), "CH3  Video Loss");
  EXPECT_EQ(VideoLossText(2, 1), "CH3");
  EXPECT_EQ(VideoLossText(2, 2), "");
}

TEST_F(OsdTest, CameraNamesShortenedForThePane) {
  char name[kCaptionSize] = {};
  std::strcpy(name, "Yard");
  s.DrawChannelName(4, 400, name);
  EXPECT_STREQ(name, "Yard");  // fits: unchanged
  owner.cameraName = "Yard";
  s.DrawChannelName(4, 400, name);
  EXPECT_STREQ(name, "CH5 Yard");  // the operator's own name gets the channel
  owner.cameraName.clear();
  std::memset(name, 0, sizeof name);
  std::memset(name, 'W', 252);
  s.DrawChannelName(4, 200, name);
  const std::string cut(name);
  ASSERT_GT(cut.size(), 3u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  EXPECT_LT(cut.size(), 30u);
  // A pane narrower than the reserve leaves only the dots.
  std::strcpy(name, "Yard");
  s.DrawChannelName(4, 50, name);
  EXPECT_STREQ(name, "...");
}

TEST_F(OsdTest, CombinedMarkIsTransparentWhereTheMaskIsWhite) {
  QImage mask(4, 1, QImage::Format_RGB32), image(4, 1, QImage::Format_RGB32);
  mask.fill(Qt::black);
  mask.setPixel(0, 0, qRgb(255, 255, 255));
  image.fill(qRgb(10, 20, 30));
  const QImage m = CombineMark(mask, image);
  EXPECT_EQ(qAlpha(m.pixel(0, 0)), 0);
  EXPECT_EQ(m.pixel(1, 0), qRgba(10, 20, 30, 255));
}

TEST_F(OsdTest, DrawsCaptionPixels) {
  s.m_nDisplayMode = kDisplayLive;
  QImage img(400, 300, QImage::Format_RGB32);
  img.fill(Qt::black);
  {
    QPainter p(&img);
    DrawPaneOsd(p, img.rect(), s, 2);
  }
  // Green text in the first line, cyan in the last one.
  bool green = false, cyan = false;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 200; ++x)
      if (img.pixel(x, y) == qRgb(0, 255, 0)) green = true;
  for (int y = 270; y < 300; ++y)
    for (int x = 0; x < 200; ++x)
      if (img.pixel(x, y) == qRgb(0, 255, 255)) cyan = true;
  EXPECT_TRUE(green);
  EXPECT_TRUE(cyan);
}
