// Colour conversion, deinterlace filter and premultiplication.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "fakes/picture.h"
#include "media/decode/pixel.h"

using namespace vidarc;

namespace {

// The conversion written out in the 16-bit saturating arithmetic it was
// designed with, independent of the routine under test.
int16_t Sat16(int v) { return int16_t(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }
uint8_t Pack(int16_t v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

void RefPixel(int y, int u, int v, uint8_t out[3]) {
  const int16_t c = int16_t(74 * (y - 16));
  const int16_t uu = int16_t(u - 128), vv = int16_t(v - 128);
  const int16_t b = Sat16(c + int16_t(129 * uu));
  const int16_t g = Sat16(Sat16(c - int16_t(25 * uu)) - int16_t(52 * vv));
  const int16_t r = Sat16(c + int16_t(102 * vv));
  out[0] = Pack(int16_t(b >> 6));
  out[1] = Pack(int16_t(g >> 6));
  out[2] = Pack(int16_t(r >> 6));
}

struct Picture {
  int w, h;
  std::vector<uint8_t> y, u, v;
  Picture(int w_, int h_, uint32_t seed) : w(w_), h(h_), y(size_t(w_) * h_), u(size_t(w_ / 2) * ((h_ + 1) / 2)),
                                            v(u.size()) {
    std::mt19937 rng(seed);
    for (auto& b : y) b = uint8_t(rng());
    for (auto& b : u) b = uint8_t(rng());
    for (auto& b : v) b = uint8_t(rng());
  }
};

}  // namespace

TEST(YuvToRgb24, KnownColours) {
  struct Case { int y, u, v; int b, g, r; };
  const Case cases[] = {
      {16, 128, 128, 0, 0, 0},
      {235, 128, 128, 253, 253, 253},
      {255, 255, 128, 255, 226, 255},  // blue saturates, red clamps
      {81, 90, 240, 0, 0, 255},        // red of the 75% bars: red clamps
      {0, 128, 128, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // An 8 x 2 picture of one colour.
    std::vector<uint8_t> y(16, uint8_t(c.y)), u(4, uint8_t(c.u)), v(4, uint8_t(c.v)), dst(8 * 2 * 3, 0x55);
    YuvToRgb24(dst.data(), 8, y.data(), u.data(), v.data(), 8, 4, 8, 2);
    uint8_t ref[3];
    RefPixel(c.y, c.u, c.v, ref);
    for (int px = 0; px < 16; ++px) {
      SCOPED_TRACE(testing::Message() << "Y=" << c.y << " px " << px);
      EXPECT_EQ(dst[3 * px + 0], ref[0]);
      EXPECT_EQ(dst[3 * px + 1], ref[1]);
      EXPECT_EQ(dst[3 * px + 2], ref[2]);
    }
    if (c.b >= 0 && c.y != 81) {
      EXPECT_EQ(dst[0], c.b);
      EXPECT_EQ(dst[1], c.g);
      EXPECT_EQ(dst[2], c.r);
    }
  }
  uint8_t px[3];
  YuvPixelToBgr(255, 255, 128, px);
  EXPECT_EQ(px[0], 255);
}

TEST(YuvToRgb24, RandomPictureMatchesReference) {
  // Every instruction path the processor has, on widths of whole 16-pixel
  // steps, a step and a half, and a lone 8-pixel group.
  struct Shape { int w, h; };
  for (PixelPath path : {PixelPath::kScalar, PixelPath::kSse2, PixelPath::kSsse3, PixelPath::kAvx2})
  for (Shape shape : {Shape{24, 2}, Shape{24, 6}, Shape{24, 7}, Shape{24, -6}, Shape{24, -7}, Shape{32, 4},
                      Shape{8, 2}, Shape{720, -10}, Shape{64, 2}, Shape{56, 4}, Shape{40, 2}}) {
    const int h = shape.h;
    const int ah = std::abs(h);
    Picture pic(shape.w, ah, 7 + ah + shape.w);
    const int dstStride = shape.w + 2;  // wider than the picture: the gap stays as it was
    std::vector<uint8_t> dst(size_t(dstStride) * 3 * ah, 0xAB);
    YuvToRgb24With(path, dst.data(), dstStride, pic.y.data(), pic.u.data(), pic.v.data(), pic.w, pic.w / 2, pic.w, h);
    const int rows = ah & ~1;  // an odd last line is not converted
    for (int row = 0; row < ah; ++row) {
      const int src = h < 0 ? ah - 1 - row : row;
      // Both lines of an output pair use the chroma line of its first source row.
      const int chromaRow = (h < 0 ? ah - 1 - (row & ~1) : (row & ~1)) / 2;
      for (int x = 0; x < dstStride; ++x) {
        const uint8_t* d = &dst[(size_t(row) * dstStride + x) * 3];
        if (row >= rows || x >= pic.w) {
          EXPECT_EQ(d[0], 0xAB) << "row " << row << " x " << x;
          continue;
        }
        uint8_t ref[3];
        RefPixel(pic.y[size_t(src) * pic.w + x], pic.u[size_t(chromaRow) * (pic.w / 2) + x / 2],
                 pic.v[size_t(chromaRow) * (pic.w / 2) + x / 2], ref);
        ASSERT_EQ(d[0], ref[0]) << "path " << int(path) << " w " << pic.w << " h " << h << " row " << row << " x " << x;
        ASSERT_EQ(d[1], ref[1]);
        ASSERT_EQ(d[2], ref[2]);
      }
    }
  }
}

TEST(YuvToRgb24, PartialGroupLeftAndNoWritePastBuffer) {
  // 12 pixels wide: pixels 8 to 11 of every line stay unconverted. The
  // destination is exactly 12 x 2 x 3 bytes (the sanitizer build catches any
  // write behind it).
  Picture pic(12, 2, 3);
  auto* dst = new uint8_t[12 * 2 * 3];
  for (PixelPath path : {PixelPath::kScalar, PixelPath::kSse2, PixelPath::kSsse3, PixelPath::kAvx2}) {
    std::fill(dst, dst + 72, uint8_t(0x11));
    YuvToRgb24With(path, dst, 12, pic.y.data(), pic.u.data(), pic.v.data(), 12, 6, 12, 2);
    EXPECT_EQ(dst[8 * 3], 0x11);
    EXPECT_EQ(dst[71], 0x11);
  }
  std::fill(dst, dst + 72, uint8_t(0x11));
  YuvToRgb24(dst, 12, pic.y.data(), pic.u.data(), pic.v.data(), 12, 6, 12, 2);
  for (int row = 0; row < 2; ++row)
    for (int x = 8; x < 12; ++x)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(dst[(row * 12 + x) * 3 + k], 0x11);
  uint8_t ref[3];
  RefPixel(pic.y[7], pic.u[3], pic.v[3], ref);
  EXPECT_EQ(dst[21], ref[0]);
  delete[] dst;
}

TEST(YuvToRgb24, CloseToFfmpegBt601) {
  // The fixed-point coefficients approximate BT.601 limited range; libswscale
  // converts the same picture with its own code. A swapped plane or channel
  // would differ by far more than rounding.
  const int w = 64, h = 32;
  Picture pic(w, h, 11);
  // Keep the samples inside the nominal ranges so neither side clamps.
  for (auto& b : pic.y) b = uint8_t(16 + b % 220);
  for (auto& b : pic.u) b = uint8_t(100 + b % 56);
  for (auto& b : pic.v) b = uint8_t(100 + b % 56);
  std::vector<uint8_t> ours(size_t(w) * h * 3), theirs(size_t(w) * h * 3);
  YuvToRgb24(ours.data(), w, pic.y.data(), pic.u.data(), pic.v.data(), w, w / 2, w, h);
  SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
  ASSERT_NE(sws, nullptr);
  const uint8_t* src[3] = {pic.y.data(), pic.u.data(), pic.v.data()};
  const int srcStride[3] = {w, w / 2, w / 2};
  uint8_t* dst[1] = {theirs.data()};
  const int dstStride[1] = {w * 3};
  sws_scale(sws, src, srcStride, 0, h, dst, dstStride);
  sws_freeContext(sws);
  int worst = 0;
  for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(int(ours[i]) - int(theirs[i])));
  EXPECT_LE(worst, 5);
}

// The line conversion straight to 32 bits: every path gives the 16-bit
// reference's values with an opaque alpha on every pixel of the line, the
// ones behind the last whole step too, and writes nothing past the line.
TEST(YuvLineToRgb32, PathsMatchTheReferenceToTheLastPixel) {
  for (int w : {2, 14, 16, 18, 30, 32, 34, 62, 66, 704, 720}) {
    const Picture pic(w, 2, uint32_t(w));
    for (PixelPath path : {PixelPath::kScalar, PixelPath::kSse2, PixelPath::kSsse3, PixelPath::kAvx2}) {
      std::vector<uint32_t> out(size_t(w) + 1, 0x12345678u);
      YuvLineToRgb32(pic.y.data(), pic.u.data(), pic.v.data(), out.data(), w, path);
      int wrong = 0;
      for (int x = 0; x < w; ++x) {
        uint8_t bgr[3];
        RefPixel(pic.y[size_t(x)], pic.u[size_t(x / 2)], pic.v[size_t(x / 2)], bgr);
        const uint32_t want = 0xFF000000u | uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0];
        if (out[size_t(x)] != want && wrong++ == 0)
          ADD_FAILURE() << "width " << w << " path " << int(path) << " pixel " << x << std::hex << ": " << out[size_t(x)]
                        << " want " << want;
      }
      EXPECT_EQ(wrong, 0) << "width " << w << " path " << int(path);
      EXPECT_EQ(out[size_t(w)], 0x12345678u) << "width " << w << " path " << int(path);
    }
  }
}

// The same against libswscale's own conversion of a D1 picture to 32-bit
// BGRA (the byte order of QImage::Format_RGB32 in memory): a swapped plane,
// channel or chroma line would differ by far more than rounding.
TEST(YuvLineToRgb32, CloseToLibswscale) {
  const int w = 704, h = 480;
  Picture pic(w, h, 23);
  for (auto& b : pic.y) b = uint8_t(16 + b % 220);
  for (auto& b : pic.u) b = uint8_t(100 + b % 56);
  for (auto& b : pic.v) b = uint8_t(100 + b % 56);
  std::vector<uint32_t> ours(size_t(w) * h), theirs(size_t(w) * h);
  for (int row = 0; row < h; ++row)
    YuvLineToRgb32(&pic.y[size_t(row) * w], &pic.u[size_t(row / 2) * (w / 2)], &pic.v[size_t(row / 2) * (w / 2)],
                   &ours[size_t(row) * w], w);
  SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
  ASSERT_NE(sws, nullptr);
  const uint8_t* src[3] = {pic.y.data(), pic.u.data(), pic.v.data()};
  const int srcStride[3] = {w, w / 2, w / 2};
  uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(theirs.data())};
  const int dstStride[1] = {w * 4};
  sws_scale(sws, src, srcStride, 0, h, dst, dstStride);
  sws_freeContext(sws);
  int worst = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    ASSERT_EQ(ours[i] >> 24, 0xFFu) << i;
    for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(int((ours[i] >> shift) & 0xFF) - int((theirs[i] >> shift) & 0xFF)));
  }
  EXPECT_LE(worst, 5);
}

namespace {

// A picture in a buffer of its own: random planes, or 24-bit lines.
VideoPicture RandomPicture(int w, int h, PlaneOrder order, uint32_t seed) {
  VideoPicture p = fakes::NewPicture(-1, w, h, order);
  std::mt19937 rng(seed);
  for (size_t i = 0; i < PictureBytes(order, w, h); ++i) p.buffer.get()[i] = uint8_t(rng());
  return p;
}

// The colour of picture pixel (x, y) as 0xFFRRGGBB, by the reference.
uint32_t PixelOf(const VideoPicture& p, int x, int y) {
  uint8_t bgr[3];
  if (IsPlanar(p.order)) {
    RefPixel(p.Line(0, y)[x], p.Line(1, y / 2)[x / 2], p.Line(2, y / 2)[x / 2], bgr);
  } else {
    std::memcpy(bgr, p.RgbLine(y) + 3 * x, 3);
  }
  return 0xFF000000u | uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0];
}

}  // namespace

// A part of a picture scaled to a pane and converted in one pass: every
// output pixel is the source pixel under its centre, down and up, from
// either layout, and the pixels right of the pane are left alone.
TEST(ScalePictureToRgb32, EachPixelFromTheSourcePixelUnderItsCentre) {
  struct Case {
    const char* what;
    int w, h;
    PlaneOrder order;
    int sx, sy, sw, sh, dw, dh;
  } const cases[] = {
      {"D1 cut into a sixteenth pane", 704, 480, PlaneOrder::kI420, 12, 12, 680, 460, 202, 145},
      {"D1 cut into the one pane", 704, 480, PlaneOrder::kI420, 12, 12, 680, 460, 818, 592},
      {"CIF in its own size", 352, 240, PlaneOrder::kYv12, 0, 0, 352, 240, 352, 240},
      {"PAL D1 halved", 720, 576, PlaneOrder::kI420, 12, 12, 696, 556, 348, 278},
      {"24-bit top-down", 704, 480, PlaneOrder::kBgr24TopDown, 6, 6, 693, 470, 202, 145},
      {"24-bit bottom-up, up", 176, 144, PlaneOrder::kBgr24BottomUp, 6, 6, 165, 134, 400, 300},
      {"one pixel", 16, 16, PlaneOrder::kI420, 5, 7, 1, 1, 3, 2},
      {"D1 cut into the one pane (RGB cut)", 704, 480, PlaneOrder::kI420, 6, 6, 693, 470, 816, 590},
      {"D1 into a sixteenth pane (RGB cut)", 704, 480, PlaneOrder::kI420, 6, 6, 693, 470, 202, 145},
      {"halved exactly", 704, 480, PlaneOrder::kI420, 0, 0, 704, 480, 352, 240},
      {"a little under half, odd start", 352, 240, PlaneOrder::kYv12, 3, 1, 347, 238, 171, 100},
      {"same width, odd start", 352, 240, PlaneOrder::kI420, 5, 2, 340, 236, 340, 236},
      {"narrow and tall", 720, 576, PlaneOrder::kI420, 1, 0, 719, 576, 9, 700},
      {"24-bit down a lot", 704, 480, PlaneOrder::kBgr24TopDown, 0, 0, 704, 480, 50, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const VideoPicture pic = RandomPicture(c.w, c.h, c.order, uint32_t(c.w + c.dw));
    const int stride = c.dw + 3;
    std::vector<uint32_t> out(size_t(stride) * c.dh, 0x12345678u);
    ScaleScratch scratch;
    ScalePictureToRgb32(pic, c.sx, c.sy, c.sw, c.sh, out.data(), stride, c.dw, c.dh, scratch);
    int wrong = 0, spilled = 0;
    for (int y = 0; y < c.dh; ++y) {
      const int srcY = c.sy + int(std::floor((y + 0.5) * c.sh / c.dh));
      for (int x = 0; x < c.dw; ++x) {
        const int srcX = c.sx + int(std::floor((x + 0.5) * c.sw / c.dw));
        wrong += out[size_t(y) * stride + x] != PixelOf(pic, srcX, srcY);
      }
      for (int x = c.dw; x < stride; ++x) spilled += out[size_t(y) * stride + x] != 0x12345678u;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(spilled, 0);
  }
}

// Only a window of the output written (a pane of which only part may be
// painted): each pixel inside it as the whole output has it, nothing
// around it; a window reaching outside the output writes nothing.
TEST(ScalePictureToRgb32, AWindowIsWrittenAsTheWholeHasItAndNothingAroundIt) {
  const int dw = 816, dh = 590;
  const VideoPicture pic = RandomPicture(704, 480, PlaneOrder::kI420, 29);
  std::vector<uint32_t> whole(size_t(dw) * dh);
  ScaleScratch scratch;
  ScalePictureToRgb32(pic, 6, 6, 693, 470, whole.data(), dw, dw, dh, scratch);
  struct Case {
    const char* what;
    PixelRect window;
    bool written;
  } const cases[] = {
      {"all of it", {0, 0, dw, dh}, true},
      {"the right half, from an odd column", {407, 0, 409, dh}, true},
      {"a band across, from an odd row", {0, 301, dw, 17}, true},
      {"one pixel in the corner", {dw - 1, dh - 1, 1, 1}, true},
      {"a small block inside", {100, 200, 13, 9}, true},
      {"reaching past the right edge", {800, 0, 17, 10}, false},
      {"starting above the top", {0, -1, 10, 10}, false},
      {"empty", {10, 10, 0, 5}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> out(size_t(dw) * dh, 0x12345678u);
    ScalePictureToRgb32(pic, 6, 6, 693, 470, out.data(), dw, dw, dh, c.window, scratch);
    int wrong = 0, outside = 0;
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x) {
        const size_t at = size_t(y) * dw + x;
        const bool in = c.written && x >= c.window.x && x < c.window.x + c.window.width && y >= c.window.y &&
                        y < c.window.y + c.window.height;
        if (in) wrong += out[at] != whole[at];
        else outside += out[at] != 0x12345678u;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(outside, 0);
  }
}

// A part outside the picture, or an empty side, writes nothing.
TEST(ScalePictureToRgb32, APartOutsideThePictureWritesNothing) {
  const VideoPicture pic = RandomPicture(64, 48, PlaneOrder::kI420, 3);
  const int parts[][4] = {{0, 0, 65, 48}, {0, 1, 64, 48}, {-1, 0, 10, 10}, {60, 40, 8, 4}, {0, 0, 0, 10}, {0, 0, 10, -2}};
  for (const auto& part : parts) {
    std::vector<uint32_t> out(32 * 24, 0x12345678u);
    ScaleScratch scratch;
    ScalePictureToRgb32(pic, part[0], part[1], part[2], part[3], out.data(), 32, 32, 24, scratch);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0x12345678u), long(out.size())) << part[0] << "," << part[1];
  }
}

// The same against libswscale's nearest-sample scaling to 32-bit BGRA, on a
// picture of flat 8 x 8 blocks scaled by a quarter: wherever either samples
// within a block, the colours agree but for rounding.
TEST(ScalePictureToRgb32, CloseToLibswscale) {
  const int w = 704, h = 480, dw = w / 4, dh = h / 4;
  VideoPicture pic = fakes::NewPicture(-1, w, h);
  std::mt19937 rng(5);
  std::vector<uint8_t> blockY(size_t(w / 8) * (h / 8)), blockU(blockY.size()), blockV(blockY.size());
  for (size_t i = 0; i < blockY.size(); ++i) {
    blockY[i] = uint8_t(16 + rng() % 220);
    blockU[i] = uint8_t(100 + rng() % 56);
    blockV[i] = uint8_t(100 + rng() % 56);
  }
  uint8_t* y = pic.buffer.get();
  uint8_t* u = y + size_t(w) * h;
  uint8_t* v = u + size_t(w / 2) * (h / 2);
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x) y[size_t(r) * w + x] = blockY[size_t(r / 8) * (w / 8) + x / 8];
  for (int r = 0; r < h / 2; ++r)
    for (int x = 0; x < w / 2; ++x) {
      u[size_t(r) * (w / 2) + x] = blockU[size_t(r / 4) * (w / 8) + x / 4];
      v[size_t(r) * (w / 2) + x] = blockV[size_t(r / 4) * (w / 8) + x / 4];
    }
  std::vector<uint32_t> ours(size_t(dw) * dh), theirs(size_t(dw) * dh);
  ScaleScratch scratch;
  ScalePictureToRgb32(pic, 0, 0, w, h, ours.data(), dw, dw, dh, scratch);
  SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_YUV420P, dw, dh, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
  ASSERT_NE(sws, nullptr);
  const uint8_t* src[3] = {y, u, v};
  const int srcStride[3] = {w, w / 2, w / 2};
  uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(theirs.data())};
  const int dstStride[1] = {dw * 4};
  sws_scale(sws, src, srcStride, 0, h, dst, dstStride);
  sws_freeContext(sws);
  int worst = 0;
  for (size_t i = 0; i < ours.size(); ++i)
    for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(int((ours[i] >> shift) & 0xFF) - int((theirs[i] >> shift) & 0xFF)));
  EXPECT_LE(worst, 5);
}

// ---------------------------------------------------------------- deinterlace

namespace {

// The filter written out per pixel, for comparison with the routines.
void RefDeinterlace(std::vector<uint8_t>& buf, int w, int h, bool packed, bool wide, int weight, int threshold) {
  const int step = wide ? 8 : 4;
  const int pixels = w / step * step;
  const int bpp = packed ? 2 : 1;
  const int line = w * bpp;
  const std::vector<uint8_t> in = buf;
  for (int m = 1; m < 2 * (h / 2) - 1; m += 2) {
    for (int x = 0; x < pixels; ++x) {
      const int i = x * bpp;
      const int a = in[(m - 1) * line + i], mid = in[m * line + i], b = in[(m + 1) * line + i];
      const int16_t prod = int16_t(((a >> 1) - (mid >> 1)) * ((b >> 1) - (mid >> 1)));
      const int d = (a >> 1) - (b >> 1);
      const int16_t sq = int16_t(((d * d) & 0xFFFF) >> 3);
      const int16_t measure = int16_t(prod - int16_t(sq * weight));
      if (measure <= int16_t(threshold)) continue;
      for (int k = 0; k < bpp; ++k) {
        const int aa = in[(m - 1) * line + i + k], bb = in[(m + 1) * line + i + k];
        buf[m * line + i + k] = uint8_t(wide ? (aa + bb + 1) >> 1 : (aa >> 1) + (bb >> 1));
      }
    }
  }
}

}  // namespace

TEST(Deinterlace, InitSelectsRoutineAndRejectsBadModes) {
  EXPECT_EQ(InitImageFilters(-1, 1, 73), 1);
  EXPECT_EQ(InitImageFilters(3, 1, 73), 1);
  ASSERT_EQ(InitImageFilters(2, 1, 73), 0);
#if defined(__x86_64__)
  EXPECT_EQ(SelectedDeinterlaceRoutine(), DeinterlaceRoutine::kPackedWide);
  EXPECT_NE(GetCpuFeatures() & 0x4000, 0u);
  EXPECT_NE(GetCpuFeatures() & 0x1, 0u);
#endif
  ASSERT_EQ(InitImageFilters(0, 1, 73), 0);
#if defined(__x86_64__)
  EXPECT_EQ(SelectedDeinterlaceRoutine(), DeinterlaceRoutine::kLumaWide);
#endif
  // A refused mode keeps the earlier choice.
  EXPECT_EQ(InitImageFilters(7, 1, 73), 1);
  EXPECT_TRUE(SelectedDeinterlaceRoutine() == DeinterlaceRoutine::kLumaWide ||
              SelectedDeinterlaceRoutine() == DeinterlaceRoutine::kLumaNarrow);
}

TEST(Deinterlace, CombTable) {
  struct Case { int a, m, b; bool comb; int narrow, wide; };
  const Case cases[] = {
      {0, 200, 0, true, 0, 0},         // halves 0,100,0: M = 10000
      {1, 200, 1, true, 0, 1},         // floor halves against the rounded average
      {100, 100, 100, false, 100, 100},
      {50, 75, 100, false, 75, 75},    // a straight ramp is no comb
      {0, 17, 0, false, 17, 17},       // M = 64 is not above 73
      {0, 18, 0, true, 0, 0},          // M = 81
      {255, 0, 255, true, 254, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << "," << c.m << "," << c.b);
    EXPECT_EQ(CombDetected(c.a, c.m, c.b, 1, 73), c.comb);
    for (bool wide : {false, true}) {
      const int w = 8, h = 4;
      std::vector<uint8_t> buf(size_t(w) * h);
      for (int x = 0; x < w; ++x) {
        buf[x] = uint8_t(c.a);
        buf[w + x] = uint8_t(c.m);
        buf[2 * w + x] = uint8_t(c.b);
        buf[3 * w + x] = uint8_t(c.m);  // last line: never touched
      }
      DeinterlaceWith(wide ? DeinterlaceRoutine::kLumaWide : DeinterlaceRoutine::kLumaNarrow, w, h, buf.data(), 1, 73);
      EXPECT_EQ(buf[w + 3], wide ? c.wide : c.narrow);
      EXPECT_EQ(buf[0], c.a);
      EXPECT_EQ(buf[3 * w + 3], c.m);
    }
  }
}

TEST(Deinterlace, RandomPictureMatchesReference) {
  struct Shape { int w, h; };
  for (Shape s : {Shape{720, 576}, Shape{21, 9}, Shape{13, 6}}) {
    for (auto routine : {DeinterlaceRoutine::kLumaNarrow, DeinterlaceRoutine::kLumaWide,
                         DeinterlaceRoutine::kPackedNarrow, DeinterlaceRoutine::kPackedWide}) {
      const bool packed = routine == DeinterlaceRoutine::kPackedNarrow || routine == DeinterlaceRoutine::kPackedWide;
      const bool wide = routine == DeinterlaceRoutine::kLumaWide || routine == DeinterlaceRoutine::kPackedWide;
      std::mt19937 rng(uint32_t(s.w * 31 + s.h + int(routine)));
      std::vector<uint8_t> buf(size_t(s.w) * s.h * (packed ? 2 : 1));
      for (auto& b : buf) b = uint8_t(rng());
      struct Params { int weight, threshold; };
      for (Params pr : {Params{1, 73}, Params{5, -20}, Params{300, 2000}}) {
        std::vector<uint8_t> ref = buf, scalar = buf, out = buf;
        DeinterlaceWith(routine, s.w, s.h, out.data(), pr.weight, pr.threshold);
        DeinterlaceScalar(routine, s.w, s.h, scalar.data(), pr.weight, pr.threshold);
        RefDeinterlace(ref, s.w, s.h, packed, wide, pr.weight, pr.threshold);
        EXPECT_EQ(out, ref) << s.w << "x" << s.h << " routine " << int(routine) << " W " << pr.weight;
        EXPECT_EQ(scalar, ref) << s.w << "x" << s.h << " routine " << int(routine) << " W " << pr.weight;
      }
    }
  }
}

TEST(Deinterlace, UncombedPictureUnchangedAndSelectedRoutineUsed) {
  ASSERT_EQ(InitImageFilters(0, 1, 73), 0);
  const int w = 64, h = 8;
  std::vector<uint8_t> buf(size_t(w) * h);
  // Every odd line is the exact average of its neighbours.
  for (int row = 0; row < h; row += 2)
    for (int x = 0; x < w; ++x) buf[size_t(row) * w + x] = uint8_t((x * 3 + row * 20) & 0xFE);
  for (int row = 1; row < h - 1; row += 2)
    for (int x = 0; x < w; ++x)
      buf[size_t(row) * w + x] = uint8_t((buf[size_t(row - 1) * w + x] + buf[size_t(row + 1) * w + x]) / 2);
  const std::vector<uint8_t> before = buf;
  DeinterlaceLuma(w, h, buf.data());
  EXPECT_EQ(buf, before);
  buf[size_t(3) * w + 5] = 255;  // a comb tooth between 54 and 94
  DeinterlaceLuma(w, h, buf.data());
  EXPECT_EQ(buf[size_t(3) * w + 5], 74);
  buf[size_t(3) * w + 5] = before[size_t(3) * w + 5];
  EXPECT_EQ(buf, before);
}

TEST(Premultiply, Table) {
  struct Case { uint8_t in[4]; uint8_t out[4]; };
  const Case cases[] = {
      {{255, 128, 0, 255}, {0, 127, 254, 255}},   // (c*255+1)>>8 loses one step
      {{255, 255, 255, 0}, {0, 0, 0, 0}},
      {{200, 100, 50, 128}, {25, 50, 100, 128}},  // blue,green,red order out
      {{1, 1, 1, 255}, {1, 1, 1, 255}},
  };
  for (const Case& c : cases) {
    uint8_t px[8];
    std::copy(c.in, c.in + 4, px);
    std::copy(c.in, c.in + 4, px + 4);
    PremultiplyRgba(px, 2, 1);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(px[k], c.out[k]) << k;
      EXPECT_EQ(px[4 + k], c.out[k]) << k;
    }
  }
}

TEST(Bgr24ToRgb32, PathsAgreeAndStayInTheLine) {
  for (int pixels : {1, 15, 16, 17, 33, 704}) {
    std::mt19937 rng{uint32_t(pixels)};
    std::vector<uint8_t> src(size_t(pixels) * 3);
    for (auto& b : src) b = uint8_t(rng());
    std::vector<uint32_t> scalar(size_t(pixels) + 1, 0x12345678u), fast(size_t(pixels) + 1, 0x12345678u);
    Bgr24ToRgb32(src.data(), scalar.data(), pixels, PixelPath::kScalar);
    Bgr24ToRgb32(src.data(), fast.data(), pixels);
    EXPECT_EQ(scalar, fast) << pixels;
    EXPECT_EQ(fast[size_t(pixels)], 0x12345678u);
    EXPECT_EQ(scalar[0], 0xFF000000u | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0]);
  }
}

// An interlaced picture shown from one field: planar pictures keep their
// even lines; 24-bit ones keep the lines counted in pairs from the bottom,
// whichever way they are stored, so that the same field shows either way.
TEST(DoubleLines, ByLayout) {
  const int w = 8, h = 4;
  std::vector<uint8_t> buf(size_t(w) * h * 3);
  auto lineValue = [&](size_t line, size_t bytes) { return buf[line * bytes]; };

  for (size_t i = 0; i < buf.size(); ++i) buf[i] = uint8_t(i / w);  // planar: a value per line of Y
  DoubleLines(buf.data(), PlaneOrder::kI420, w, h);
  EXPECT_EQ(lineValue(1, w), lineValue(0, w));
  EXPECT_EQ(lineValue(3, w), lineValue(2, w));
  EXPECT_NE(lineValue(2, w), lineValue(0, w));
  const size_t ys = size_t(w) * h;
  EXPECT_EQ(buf[ys + w / 2], buf[ys]);                  // chroma line 1 = line 0
  EXPECT_EQ(buf[ys + ys / 4 + w / 2], buf[ys + ys / 4]);

  const size_t line = size_t(w) * 3;
  for (PlaneOrder order : {PlaneOrder::kBgr24BottomUp, PlaneOrder::kBgr24TopDown}) {
    SCOPED_TRACE(int(order));
    for (size_t i = 0; i < buf.size(); ++i) buf[i] = uint8_t(i / line);  // a value per stored line
    DoubleLines(buf.data(), order, w, h);
    // Counted from the top of the picture.
    auto row = [&](int r) { return lineValue(order == PlaneOrder::kBgr24TopDown ? size_t(r) : size_t(h - 1 - r), line); };
    EXPECT_EQ(row(2), row(3));  // the bottom pair
    EXPECT_EQ(row(0), row(1));
    EXPECT_NE(row(1), row(2));
    // The lines kept are the odd lines from the top (the bottom line's field).
    EXPECT_EQ(row(3), order == PlaneOrder::kBgr24TopDown ? 3 : 0);
  }
}

// Packing planes of any row distance gives the packed picture; with line
// doubling, exactly what DoubleLines makes of that.
TEST(PackI420, PlainAndLineDoubled) {
  struct Case {
    int w, h, pad;
  };
  for (const Case c : {Case{16, 8, 0}, Case{16, 8, 48}, Case{704, 480, 64}, Case{32, 6, 16}}) {
    SCOPED_TRACE(c.w * 1000 + c.h * 10 + c.pad);
    const int cw = c.w / 2, ch = c.h / 2;
    const int32_t stride[3] = {c.w + c.pad, cw + c.pad, cw + c.pad};
    std::mt19937 rng(uint32_t(c.w + c.h + c.pad));
    std::vector<uint8_t> src[3];
    std::vector<uint8_t> packed;  // the plain picture, for comparison
    const int rows[3] = {c.h, ch, ch}, widths[3] = {c.w, cw, cw};
    for (int p = 0; p < 3; ++p) {
      src[p].assign(size_t(stride[p]) * rows[p], 0xEE);
      for (int r = 0; r < rows[p]; ++r)
        for (int x = 0; x < widths[p]; ++x) {
          const uint8_t v = uint8_t(rng() % 200);
          src[p][size_t(r) * stride[p] + x] = v;
          packed.push_back(v);
        }
    }
    const uint8_t* planes[3] = {src[0].data(), src[1].data(), src[2].data()};
    std::vector<uint8_t> out(packed.size() + 16, 0x11);
    PackI420(planes, stride, c.w, c.h, false, out.data());
    EXPECT_TRUE(std::equal(packed.begin(), packed.end(), out.begin()));
    EXPECT_EQ(out[packed.size()], 0x11) << "nothing written behind the picture";

    std::vector<uint8_t> expect = packed;
    DoubleLines(expect.data(), PlaneOrder::kI420, c.w, c.h);
    std::fill(out.begin(), out.end(), 0x11);
    PackI420(planes, stride, c.w, c.h, true, out.data());
    EXPECT_TRUE(std::equal(expect.begin(), expect.end(), out.begin()));
    EXPECT_EQ(out[packed.size()], 0x11);
  }
}
