#include "app/stillpicture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "fakes/picture.h"
#include "media/decode/pixel.h"
#include "util/bytes.h"

namespace vidarc {
namespace {

// Luma by line, so that a line out of place shows; one chroma pair for the
// whole picture (a strong red: V well above U, swapped it turns blue).
constexpr uint8_t kU = 90, kV = 240;
uint8_t LumaOf(int line) { return uint8_t(16 + line % 200); }

// A planar picture of w x h in the given chroma order.
VideoPicture Planar(PlaneOrder order, int w, int h) {
  VideoPicture p = fakes::NewPicture(-1, w, h, order);
  uint8_t* b = p.buffer.get();
  for (int r = 0; r < h; ++r) std::memset(b + size_t(r) * w, LumaOf(r), size_t(w));
  const size_t y = size_t(w) * h, q = y / 4;
  // I420 stores U then V; YV12 (the MPEG-4 decoder's) V then U.
  std::memset(b + y, order == PlaneOrder::kI420 ? kU : kV, q);
  std::memset(b + y + q, order == PlaneOrder::kI420 ? kV : kU, q);
  return p;
}

// A 24-bit picture whose line r (counted from the top) is (r, 255 - r, 7).
VideoPicture Rgb(PlaneOrder order, int w, int h) {
  VideoPicture p = fakes::NewPicture(-1, w, h, order);
  for (int r = 0; r < h; ++r) {
    const int stored = order == PlaneOrder::kBgr24TopDown ? r : h - 1 - r;
    uint8_t* line = p.buffer.get() + size_t(stored) * w * 3;
    for (int x = 0; x < w; ++x) {
      line[x * 3] = uint8_t(r);
      line[x * 3 + 1] = uint8_t(255 - r);
      line[x * 3 + 2] = 7;
    }
  }
  return p;
}

// The expected pixel of picture line `line` (from the top).
std::array<uint8_t, 3> Expected(const VideoPicture& p, int line) {
  std::array<uint8_t, 3> bgr{};
  if (IsPlanar(p.order))
    YuvPixelToBgr(LumaOf(line), kU, kV, bgr.data());
  else
    bgr = {uint8_t(line), uint8_t(255 - line), 7};
  return bgr;
}

std::array<uint8_t, 3> At(const StillPicture& s, int rowFromBottom, int x) {
  const uint8_t* p = s.pixels.data() + (size_t(rowFromBottom) * s.width + x) * 3;
  return {p[0], p[1], p[2]};
}

// A 704 x 480 channel gives 704 x 472, bottom row first, whatever the
// decoder wrote and in whichever chroma order.
TEST(StillPicture, EveryLayoutGivesTheLinesBelowTheTopEightBottomUp) {
  struct Case {
    const char* what;
    VideoPicture picture;
  };
  Case cases[] = {
      {"H.264, planar", Planar(PlaneOrder::kI420, 704, 480)},
      {"Kestra MPEG-4, V first", Planar(PlaneOrder::kYv12, 704, 480)},
      {"24-bit top-down", Rgb(PlaneOrder::kBgr24TopDown, 704, 480)},
      {"24-bit bottom-up", Rgb(PlaneOrder::kBgr24BottomUp, 704, 480)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StillPicture s = MakeStillPicture(c.picture);
    ASSERT_EQ(704, s.width);
    ASSERT_EQ(472, s.height);
    ASSERT_EQ(size_t(704) * 472 * 3, s.pixels.size());
    for (int k : {0, 1, 235, 470, 471})
      for (int x : {0, 351, 703}) EXPECT_EQ(Expected(c.picture, 479 - k), At(s, k, x)) << k << " " << x;
  }
  // The chroma order matters: red stays red.
  std::array<uint8_t, 3> red{}, swapped{};
  YuvPixelToBgr(128, kU, kV, red.data());
  YuvPixelToBgr(128, kV, kU, swapped.data());
  EXPECT_GT(red[2], red[0]);
  EXPECT_NE(red, swapped);
}

TEST(StillPicture, PicturesThatCannotBeShownGiveNothing) {
  struct Case {
    const char* what;
    VideoPicture picture;
    int height;  // of the still, 0 none
  };
  VideoPicture noBuffer;
  noBuffer.width = 352;
  noBuffer.height = 240;
  VideoPicture oversize = Planar(PlaneOrder::kI420, 352, 240);
  oversize.width = 722;  // beyond the frame buffer
  VideoPicture tall = Rgb(PlaneOrder::kBgr24TopDown, 16, 16);
  tall.height = 578;
  VideoPicture odd = Planar(PlaneOrder::kI420, 352, 240);
  odd.height = 239;  // planar pictures have even sides
  VideoPicture eight = Rgb(PlaneOrder::kBgr24TopDown, 16, 16);
  eight.height = 8;
  Case cases[] = {
      {"no buffer", std::move(noBuffer), 0},
      {"wider than the buffer", std::move(oversize), 0},
      {"taller than the buffer", std::move(tall), 0},
      {"odd planar height", std::move(odd), 0},
      {"eight lines", std::move(eight), 0},
      {"sixteen lines", Rgb(PlaneOrder::kBgr24BottomUp, 16, 16), 8},
      {"largest", Planar(PlaneOrder::kYv12, 720, 576), 568},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StillPicture s = MakeStillPicture(c.picture);
    EXPECT_EQ(c.height, s.height);
    EXPECT_EQ(c.height == 0, s.Empty());
  }
}

// The conversion works eight pixels at a time; the pixels after the last
// whole step are converted too.
TEST(StillPicture, WidthsThatAreNoMultipleOfEightAreWhole) {
  const VideoPicture p = Planar(PlaneOrder::kI420, 22, 20);
  const StillPicture s = MakeStillPicture(p);
  ASSERT_EQ(22, s.width);
  ASSERT_EQ(12, s.height);
  for (int k = 0; k < s.height; ++k)
    for (int x = 16; x < 22; ++x) EXPECT_EQ(Expected(p, 19 - k), At(s, k, x)) << k << " " << x;
}

TEST(StillPicture, ChannelsThatMayBeTakenByDisplayMode) {
  struct Case {
    int mode;
    uint16_t available, shown;
    int channel;
    bool ready;
  };
  const Case cases[] = {
      {kDisplayLive, 0x0001, 0x0001, 0, true},
      {kDisplayLive, 0x0001, 0x0000, 0, false},  // not on the page shown
      {kDisplayLive, 0x0000, 0x0001, 0, false},  // no pictures
      {kDisplayRemotePlay, 0x8000, 0x8000, 15, true},
      {kDisplayRemotePlay, 0x8000, 0x0000, 15, false},
      {kDisplayLocalPlay, 0x0004, 0x0000, 2, true},  // shown or not
      {kDisplayLocalPlay, 0x0000, 0x0004, 2, false},
      {kDisplayIdle, 0xFFFF, 0xFFFF, 0, false},
      {kDisplayLive, 0xFFFF, 0xFFFF, 16, false},
      {kDisplayLive, 0xFFFF, 0xFFFF, -1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.ready, StillChannelReady(c.mode, c.available, c.shown, c.channel))
        << c.mode << " " << c.available << " " << c.shown << " " << c.channel;
}

// The still is what a 24-bit BMP holds after its header (rows bottom-up,
// blue first): ImageMagick reads it back with the picture's top line 8 at
// the top and its last line at the bottom.
TEST(StillPicture, ImageMagickReadsTheStillAsTheChannelShowsIt) {
  if (std::system("convert -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  const VideoPicture p = Planar(PlaneOrder::kYv12, 704, 480);
  const StillPicture s = MakeStillPicture(p);
  ASSERT_EQ(472, s.height);
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/still.bmp";
  {
    const uint32_t data = uint32_t(s.pixels.size());  // rows of 2112 bytes need no padding
    uint8_t h[54] = {'B', 'M'};
    auto le32 = [&h](int at, uint32_t v) {
      for (int i = 0; i < 4; ++i) h[at + i] = uint8_t(v >> (8 * i));
    };
    le32(2, 54 + data);
    le32(10, 54);
    le32(14, 40);
    le32(18, uint32_t(s.width));
    le32(22, uint32_t(s.height));
    h[26] = 1;
    h[28] = 24;
    le32(34, data);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(h), sizeof h);
    f.write(reinterpret_cast<const char*>(s.pixels.data()), std::streamsize(data));
  }
  auto pixel = [&](int x, int y) {
    const std::string cmd = "convert " + path + " -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' " +
                            "-crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) + " info:-";
    FILE* pipe = popen(cmd.c_str(), "r");
    char out[64] = {};
    if (pipe) {
      if (!std::fgets(out, sizeof out, pipe)) out[0] = 0;
      pclose(pipe);
    }
    int r = -1, g = -1, b = -1;
    std::sscanf(out, "%d,%d,%d", &r, &g, &b);
    return std::array<int, 3>{b, g, r};
  };
  for (auto [y, line] : {std::pair{0, 8}, std::pair{200, 208}, std::pair{471, 479}}) {
    const auto want = Expected(p, line);
    const auto got = pixel(5, y);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(int(want[size_t(i)]), got[size_t(i)], 1) << "row " << y << " byte " << i;
  }
}

}  // namespace
}  // namespace vidarc
