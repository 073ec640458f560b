// On-screen display: what is drawn for a given state, captions and camera
// names as the display composes them at paint time, the audio mark's rule,
// marks.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstring>
#include <string>

#include "fakes/picture.h"
#include "fakes/barecore.h"
#include "fakes/screenowner.h"
#include "fakes/session.h"
#include "media/display/osd.h"
#include "media/display/screenwndcore.h"

using namespace vidarc;

namespace {

PaneOsdInput Live() {
  PaneOsdInput in;
  in.rect = QRect(10, 20, 400, 300);
  in.mode = kDisplayLive;
  in.caption = {"Gate 352x240", "LIVE  25"};
  in.fontHeight = -17;
  in.soundDevice = true;
  in.audioState = 0;
  in.audioMarkX = 141;
  return in;
}

bool HasMark(const std::vector<OsdItem>& items, int id) {
  for (auto& i : items)
    if (i.kind == OsdItem::kMark && i.maskId == id) return true;
  return false;
}

}  // namespace

TEST(Osd, LiveCaptionsAudioAndPtz) {
  PaneOsdInput in = Live();
  in.connection = true;
  in.ptzChannel = true;
  in.ptzState = 2;
  const auto items = PlanPaneOsd(in);
  ASSERT_GE(items.size(), 4u);
  EXPECT_EQ(items[0].text, "Gate 352x240");
  EXPECT_EQ(items[0].x, 17);
  EXPECT_EQ(items[0].y, 23);
  EXPECT_EQ(items[0].colour, 0x00FF00u);
  EXPECT_EQ(items[1].text, "LIVE  25");
  EXPECT_EQ(items[1].y, 20 - 17 + 300 - 5);  // the pane's last text line
  EXPECT_EQ(items[1].colour, 0xFFFF00u);
  EXPECT_EQ(items[2].maskId, kMarkAudioSelected);
  EXPECT_EQ(items[2].x, 10 + 141);
  EXPECT_EQ(items[2].y, 20 + 300 - 18);
  EXPECT_EQ(items[3].maskId, kMarkPtzYes);
  EXPECT_EQ(items[3].x, 110);
  in.ptzState = 1;
  EXPECT_TRUE(HasMark(PlanPaneOsd(in), kMarkPtzNo));
  in.ptzChannel = false;
  EXPECT_FALSE(HasMark(PlanPaneOsd(in), kMarkPtzNo));
  in.soundDevice = false;
  EXPECT_FALSE(HasMark(PlanPaneOsd(in), kMarkAudioSelected));
}

TEST(Osd, CaptionStyles) {
  PaneOsdInput in = Live();
  in.mode = kDisplayRemotePlay;
  in.connection = true;
  in.style = 1;
  auto items = PlanPaneOsd(in);
  ASSERT_EQ(items.size(), 1u);  // first line only, no marks
  EXPECT_EQ(items[0].text, "Gate 352x240");
  in.style = 2;
  EXPECT_TRUE(PlanPaneOsd(in).empty());
  // A watermark warning in local playback shows even without captions.
  in.mode = kDisplayLocalPlay;
  in.watermark = 2;
  in.warningText = "WM";
  items = PlanPaneOsd(in);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, OsdItem::kWarning);
  EXPECT_EQ(items[0].text, "WM");
  EXPECT_EQ(items[0].colour, 0x0000FFu);
}

TEST(Osd, SpeedMarkNeedsWidePane) {
  PaneOsdInput in = Live();
  in.mode = kDisplayRemotePlay;
  in.speed = 4;
  in.rect = QRect(10, 20, 180, 300);
  EXPECT_FALSE(HasMark(PlanPaneOsd(in), kMarkSpeedForward));
  in.rect = QRect(10, 20, 191, 300);
  std::vector<int> xs;
  for (auto& i : PlanPaneOsd(in))
    if (i.maskId == kMarkSpeedForward) xs.push_back(i.x);
  // Four overlapping arrows 7 pixels apart from x + 122.
  EXPECT_EQ(xs, (std::vector<int>{132, 139, 146, 153}));
}

TEST(Osd, SpeedMarkTable) {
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

TEST(Osd, LocalPlaybackWatermarkMarks) {
  PaneOsdInput in = Live();
  in.mode = kDisplayLocalPlay;
  in.modeLineWidth = 150;
  in.watermark = 0;
  EXPECT_TRUE(HasMark(PlanPaneOsd(in), kMarkWatermarkNone));
  in.watermark = 1;
  const auto items = PlanPaneOsd(in);
  ASSERT_TRUE(HasMark(items, kMarkWatermarkOk));
  for (auto& i : items)
    if (i.maskId == kMarkWatermarkOk) EXPECT_EQ(i.x, 160);
  in.watermark = -1;
  EXPECT_FALSE(HasMark(PlanPaneOsd(in), kMarkWatermarkOk));
}

TEST(Osd, CaptionLinesByModeAndStyle) {
  struct Case {
    int mode, style, width, height, fps;
    const char* line1;
    const char* line2;
  };
  const Case cases[] = {
      {kDisplayLive, 0, 352, 240, 7, "Gate 360x240", "LIVE  07"},
      {kDisplayLive, 0, 704, 480, 30, "Gate 720x480", "LIVE  30"},
      {kDisplayLive, 0, 176, 144, 5, "Gate 180x144", "LIVE  05"},
      {kDisplayLive, 0, 720, 576, 25, "Gate 720x576", "LIVE  25"},
      {kDisplayRemotePlay, 0, 704, 480, 7, "Gate 720x480", "R-PLAY  07"},
      {kDisplayLocalPlay, 1, 352, 240, 12, "Gate", "L-PLAY  12"},
      {kDisplayLive, 2, 352, 240, 7, "", "LIVE  07"},
      {kDisplayIdle, 0, 352, 240, 7, "Gate 360x240", ""},
  };
  for (const Case& c : cases) {
    const PaneCaption p = PlanPaneCaption(c.mode, c.style, "Gate", c.width, c.height, c.fps);
    EXPECT_EQ(p.line1, c.line1) << c.mode << "/" << c.style;
    EXPECT_EQ(p.line2, c.line2) << c.mode << "/" << c.style;
  }
  // A name longer than a caption line is cut.
  EXPECT_EQ(PlanPaneCaption(kDisplayLive, 1, std::string(400, 'n'), 352, 240, 0).line1.size(), kMaxCaption);
}

TEST(Osd, AudioMarkRule) {
  struct Case {
    int mode;
    bool source;
    uint32_t mask;
    int playMode, speed, channelState;
    int previous, expect;
  };
  const Case cases[] = {
      {kDisplayLive, true, 0x1, 0, 0, 2, 5, 0},        // the selected audio channel
      {kDisplayLive, true, 0x1, 0, 0, 1, 5, 1},        // audio available
      {kDisplayLive, true, 0x1, 0, 0, 0, 5, 5},        // anything else leaves the mark
      {kDisplayLive, true, 0x0, 0, 0, 2, 5, -1},       // no sound in the block: no mark
      {kDisplayLive, false, 0x1, 0, 0, 2, 5, 5},       // no source: as it was
      {kDisplayRemotePlay, true, 0x1, 3, 1, 2, 5, 0},  // playing forward at normal speed
      {kDisplayRemotePlay, true, 0x1, 3, 2, 2, 5, -1},
      {kDisplayRemotePlay, true, 0x1, 2, 1, 2, 5, -1},
      {kDisplayLocalPlay, true, 0x0, 3, 1, 1, 5, 1},
      {kDisplayLocalPlay, true, 0x0, 4, 1, 1, 5, -1},
      {kDisplayIdle, true, 0x1, 3, 1, 2, 5, -1},
  };
  for (const Case& c : cases) {
    AudioMarkFacts f;
    f.source = c.source;
    f.audioMask = c.mask;
    f.playMode = c.playMode;
    f.speed = c.speed;
    f.channelState = c.channelState;
    EXPECT_EQ(PlanAudioMark(c.mode, f, c.previous), c.expect) << &c - cases;
  }
}

TEST(Osd, VideoLossText) {
  EXPECT_EQ(VideoLossText(2, 0), "CH3  Video Loss");
  EXPECT_EQ(VideoLossText(2, 1), "CH3");
  EXPECT_EQ(VideoLossText(2, 2), "");
}

TEST(Osd, CombinedMarkIsTransparentWhereTheMaskIsWhite) {
  QImage mask(4, 1, QImage::Format_RGB32), image(4, 1, QImage::Format_RGB32);
  mask.fill(Qt::black);
  mask.setPixel(0, 0, qRgb(255, 255, 255));
  image.fill(qRgb(10, 20, 30));
  const QImage m = CombineMark(mask, image);
  EXPECT_EQ(qAlpha(m.pixel(0, 0)), 0);
  EXPECT_EQ(m.pixel(1, 0), qRgba(10, 20, 30, 255));
}

TEST(Osd, DrawsCaptionPixels) {
  QImage img(400, 300, QImage::Format_RGB32);
  img.fill(Qt::black);
  PaneOsdInput in = Live();
  in.rect = img.rect();
  {
    QPainter p(&img);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(17);
    font.setBold(true);
    DrawPaneOsd(p, img.rect(), PlanPaneOsd(in), font, {});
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

// The captions drawn from laid-out texts kept between paints: the pixels
// are those QPainter::drawText gives, on the first paint and on every later
// one, for texts that change under the same pane too (the frame rate), in
// two fonts; and the layouts kept stay bounded however many texts pass.
TEST(Osd, CachedCaptionsDrawTheSamePixelsAsDrawText) {
  QFont bold(QStringLiteral("Liberation Sans"));
  bold.setPixelSize(17);
  bold.setBold(true);
  QFont small(QStringLiteral("DejaVu Sans"));
  small.setPointSize(9);
  auto paint = [](const PaneOsdInput& in, const QFont& font, COsdTextCache* texts) {
    QImage img(400, 300, QImage::Format_RGB32);
    // A background that is not flat, as a picture is.
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255));
    QPainter p(&img);
    DrawPaneOsd(p, img.rect(), PlanPaneOsd(in), font, {}, texts);
    return img;
  };
  COsdTextCache texts;
  for (const QFont& font : {bold, small}) {
    for (const char* fps : {"LIVE  25", "LIVE  24", "LIVE  25"}) {
      PaneOsdInput in = Live();
      in.rect = QRect(0, 0, 400, 300);
      in.caption = {"Gate \xc3\xa9 352x240", fps};
      const QImage plain = paint(in, font, nullptr);
      for (int round = 0; round < 2; ++round)
        EXPECT_TRUE(paint(in, font, &texts) == plain) << fps << " round " << round << " " << font.family().toStdString();
    }
  }
  EXPECT_EQ(texts.Size(), 6u);  // two captions and two frame rates in each font
  for (int k = 0; k < 100; ++k) {
    PaneOsdInput in = Live();
    in.rect = QRect(0, 0, 400, 300);
    in.caption = {"CAM " + std::to_string(k), "LIVE  30"};
    if (k % 37 == 0) EXPECT_TRUE(paint(in, bold, &texts) == paint(in, bold, nullptr)) << k;
    else paint(in, bold, &texts);
    EXPECT_LE(texts.Size(), COsdTextCache::kMaxTexts);
  }
}

// ---------------------------------------------------------------- composed at paint time

namespace {

class PaneCaptions : public testing::Test {
 protected:
  void SetUp() override {
    owner.session = &session;
    owner.sound = true;
    s.Osd().SetOsdFont(13, 700, "Arial");
    s.Layout().Geometry().PlacePanes(PaneRect{0, 0, 800, 600}, 1);
    s.Layout().SetAvailableMask(0xFFFF, false);
    s.Layout().SetLayout(1);
  }
  // A picture of channel c handed over as a decoding thread does.
  void Hand(int c, int w, int h, const char* name = "ITEMCAM") {
    VideoPicture p = fakes::NewPicture(c, w, h);
    std::strncpy(p.name, name, sizeof p.name - 1);
    s.Feed().Publish(p);
  }
  std::pair<std::string, std::string> Caption(int c) {
    std::string l1, l2;
    s.Osd().GetCaption(c, &l1, &l2, nullptr, nullptr);
    return {l1, l2};
  }
  fakes::Session session;
  fakes::ScreenOwner owner;
  fakes::BareCore s{owner};
};

}  // namespace

TEST_F(PaneCaptions, NamesFromOperatorRecorderOrFrames) {
  s.m_nDisplayMode = kDisplayLive;
  Hand(2, 352, 240);
  // Live video: the recorder's name of the camera...
  EXPECT_EQ(Caption(2), (std::pair<std::string, std::string>{"REC 360x240", "LIVE  00"}));
  // ...unless the operator named it: then with its channel in front.
  owner.SetCameraName("Door");
  EXPECT_EQ(Caption(2).first, "CH3 Door 360x240");
  // Playback: the name the frames carry.
  owner.SetCameraName("");
  s.m_nDisplayMode = kDisplayRemotePlay;
  Hand(2, 704, 480, "Yard");
  EXPECT_EQ(Caption(2), (std::pair<std::string, std::string>{"Yard 720x480", "R-PLAY  00"}));
  // The frame rate counts the pictures handed over in a period of 2 s.
  s.Osd().OnFrameRateTimer();
  for (int i = 0; i < 60; ++i) Hand(2, 704, 480, "Yard");
  s.Osd().OnFrameRateTimer();
  EXPECT_EQ(Caption(2).second, "R-PLAY  30");
}

TEST_F(PaneCaptions, AudioMarkFollowsTheSession) {
  s.m_nDisplayMode = kDisplayLive;
  Hand(0, 352, 240);
  const QRect r(0, 0, 397, 297);
  session.audioMask = 0x3;
  session.audioChannel = 0;
  PaneOsdInput in = s.Osd().OsdInput(0, r);
  EXPECT_EQ(in.audioState, 0);                 // the selected audio channel
  EXPECT_EQ(in.audioMarkX, 8 * 10 + 45);       // 8 characters of 0.85 x 12 points = 10 pixels
  Hand(1, 352, 240);
  EXPECT_EQ(s.Osd().OsdInput(1, r).audioState, 1);   // audio available
  session.audioMask = 0;
  EXPECT_EQ(s.Osd().OsdInput(0, r).audioState, -1);  // no sound in the block: no mark
  // Without a connection the mark stays as it was.
  session.audioMask = 0x3;
  EXPECT_EQ(s.Osd().OsdInput(0, r).audioState, 0);
  session.connected = false;
  session.audioMask = 0;
  EXPECT_EQ(s.Osd().OsdInput(0, r).audioState, 0);
}

TEST_F(PaneCaptions, AudioMarkInLocalPlaybackFollowsThePlayer) {
  s.m_nDisplayMode = kDisplayLocalPlay;
  Hand(0, 352, 240);
  Hand(1, 352, 240);
  Hand(2, 352, 240);
  const QRect r(0, 0, 397, 297);
  owner.localPlayer = true;
  owner.localAudio.source = true;
  owner.localAudio.audioMask = 0x3;  // the node's sound: channels 1 and 2
  owner.localAudio.playMode = 3;  // playing forward
  owner.localAudio.speed = 1;
  owner.localAudioChannel = 1;
  EXPECT_EQ(s.Osd().OsdInput(0, r).audioState, 1);  // sound there
  EXPECT_EQ(s.Osd().OsdInput(1, r).audioState, 0);  // the channel heard
  EXPECT_EQ(s.Osd().OsdInput(2, r).audioState, -1); // no sound on it: no mark
  // Any other speed, or a pause, takes the marks away.
  owner.localAudio.speed = 2;
  EXPECT_EQ(s.Osd().OsdInput(0, r).audioState, -1);
  owner.localAudio.speed = 7;
  owner.localAudio.playMode = 4;  // paused
  EXPECT_EQ(s.Osd().OsdInput(1, r).audioState, -1);
  // Without a player the marks stay as they were.
  owner.localAudio.playMode = 3;  // playing forward
  owner.localAudio.speed = 1;
  EXPECT_EQ(s.Osd().OsdInput(1, r).audioState, 0);
  owner.localPlayer = false;
  owner.localAudio.speed = 2;
  EXPECT_EQ(s.Osd().OsdInput(1, r).audioState, 0);
}

TEST_F(PaneCaptions, SpeedMarkKeepsTheLastSpeedWithoutAConnection) {
  s.m_nDisplayMode = kDisplayRemotePlay;
  Hand(0, 352, 240);
  session.playSpeed = 4;
  EXPECT_EQ(s.Osd().OsdInput(0, QRect(0, 0, 397, 297)).speed, 4);
  session.connected = false;
  session.playSpeed = 0;
  EXPECT_EQ(s.Osd().OsdInput(0, QRect(0, 0, 397, 297)).speed, 4);
}

TEST_F(PaneCaptions, CameraNamesShortenedForThePane) {
  char name[kCaptionSize] = {};
  std::strcpy(name, "Yard");
  s.Osd().DrawChannelName(4, 400, name);
  EXPECT_STREQ(name, "Yard");  // fits: unchanged
  owner.SetCameraName("Yard");
  s.Osd().DrawChannelName(4, 400, name);
  EXPECT_STREQ(name, "CH5 Yard");  // the operator's own name gets the channel
  owner.SetCameraName("");
  std::memset(name, 0, sizeof name);
  std::memset(name, 'W', 252);
  s.Osd().DrawChannelName(4, 200, name);
  const std::string cut(name);
  ASSERT_GT(cut.size(), 3u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  EXPECT_LT(cut.size(), 30u);
  // A pane narrower than the reserve leaves only the dots.
  std::strcpy(name, "Yard");
  s.Osd().DrawChannelName(4, 50, name);
  EXPECT_STREQ(name, "...");
}
