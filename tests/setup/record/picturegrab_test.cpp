// The motion grid's still of a picture: the display's conversion of a planar
// picture, rows bottom-up, without the top 8 lines; a 24-bit picture copied.
#include "setup/record/picturegrab.h"

#include <gtest/gtest.h>

#include <cstring>

#include "media/decode/pixel.h"
#include "media/picture.h"

namespace vidarc {
namespace {

// Fills PictureBytes(order, w, h) bytes with a pattern that varies from byte to byte. This way a
// row, column or plane taken from the wrong place fails the comparison.
VideoPicture Picture(PlaneOrder order, int w, int h) {
  VideoPicture p;
  p.channel = 0;
  p.width = w;
  p.height = h;
  p.order = order;
  p.buffer = NewPictureBuffer();
  uint8_t* b = p.buffer.get();
  for (size_t i = 0; i < PictureBytes(order, w, h); ++i) b[i] = uint8_t(i * 37 + i / 7);
  return p;
}

TEST(MotionStill, PlanarPicturesAreConvertedBottomUpBelowTheTopLines) {
  for (PlaneOrder order : {PlaneOrder::kI420, PlaneOrder::kYv12}) {
    const int w = 16, h = 22;
    const VideoPicture p = Picture(order, w, h);
    std::vector<uint8_t> still;
    int sw = 0, sh = 0;
    ASSERT_TRUE(MotionStill(p, still, sw, sh));
    EXPECT_EQ(sw, 16);
    // 22 lines less the 8 skipped leaves 14.
    EXPECT_EQ(sh, 14);
    for (int row = 0; row < sh; ++row) {
      const int src = row + kStillSkippedLines;  // line of the picture
      const int stored = sh - 1 - row;           // bottom-up
      for (int x = 0; x < w; ++x) {
        uint8_t want[3];
        // Chroma is halved both ways. For src 9 and x 5, the U and V index is (9/2) * 8 + 2 = 34.
        YuvPixelToBgr(p.PlaneY()[src * w + x], p.PlaneU()[(src / 2) * (w / 2) + x / 2],
                      p.PlaneV()[(src / 2) * (w / 2) + x / 2], want);
        const uint8_t* got = still.data() + (size_t(stored) * w + x) * 3;
        ASSERT_EQ(got[0], want[0]) << int(order) << " " << row << "," << x;
        ASSERT_EQ(got[1], want[1]);
        ASSERT_EQ(got[2], want[2]);
      }
    }
  }
}

TEST(MotionStill, RgbPicturesAreCopiedAndTooShortOnesRefused) {
  for (PlaneOrder order : {PlaneOrder::kBgr24TopDown, PlaneOrder::kBgr24BottomUp}) {
    // 19 lines give an 11-line still.
    const VideoPicture p = Picture(order, 16, 19);
    std::vector<uint8_t> still;
    int sw = 0, sh = 0;
    ASSERT_TRUE(MotionStill(p, still, sw, sh));
    ASSERT_EQ(sh, 11);
    for (int k = 0; k < sh; ++k)
      EXPECT_EQ(0, std::memcmp(still.data() + size_t(k) * 16 * 3, p.RgbLine(18 - k), 16 * 3)) << k;
  }
  std::vector<uint8_t> still;
  int sw = 0, sh = 0;
  VideoPicture tooSmall = Picture(PlaneOrder::kI420, 16, 16);
  // With 8 lines nothing is left below the skipped lines.
  tooSmall.height = 8;  // not a picture the display shows
  EXPECT_FALSE(MotionStill(tooSmall, still, sw, sh));
  // A default picture with no buffer is refused too.
  VideoPicture empty;
  EXPECT_FALSE(MotionStill(empty, still, sw, sh));
}

}  // namespace
}  // namespace vidarc
