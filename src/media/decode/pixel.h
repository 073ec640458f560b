#pragma once
// Pixel routines run on every decoded picture: planar YUV 4:2:0 to 24-bit
// RGB, the comb-measure deinterlace filter on the luma plane, and the
// premultiplied-alpha helper of the picture viewer.
//
// None of them allocates, and none writes outside the region it is given:
// width x height pixels at the given strides.
#include <cstdint>
#include <vector>

#include "media/picture.h"

namespace vidarc {

// Converts a planar 4:2:0 picture to 3 bytes a pixel (blue, green, red).
// dstStride is in pixels, the source strides in bytes. Two lines are done at a
// time (sharing one chroma line) and 8 pixels at a time within a line: the
// last width % 8 pixels of each line and an odd last line are left as they
// are. A negative height takes the source bottom row first (a vertical flip).
void YuvToRgb24(uint8_t* dst, int dstStride, const uint8_t* y, const uint8_t* u, const uint8_t* v,
                int yStride, int uvStride, int width, int height);

// The instruction paths of the conversion, all with the same results:
// YuvToRgb24 takes the best the processor has; tests run each.
enum class PixelPath { kScalar, kSse2, kSsse3, kAvx2 };
PixelPath BestPixelPath();
void YuvToRgb24With(PixelPath path, uint8_t* dst, int dstStride, const uint8_t* y, const uint8_t* u,
                    const uint8_t* v, int yStride, int uvStride, int width, int height);

// Widens a line of 3-byte pixels (blue, green, red) to 32-bit 0xAARRGGBB
// words with alpha 255 (the layout of QImage::Format_RGB32).
void Bgr24ToRgb32(const uint8_t* src, uint32_t* dst, int pixels, PixelPath path = PixelPath::kAvx2);

// Converts one line of a planar 4:2:0 picture (its Y line and the chroma
// lines it shares, half as wide) straight to 32-bit 0xFFRRGGBB words, the
// layout of QImage::Format_RGB32, with the values of YuvToRgb24: every pixel
// of the line, the last ones too.
void YuvLineToRgb32(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t* dst, int width,
                    PixelPath path = PixelPath::kAvx2);

// A column map and a converted line reused from picture to picture by
// ScalePictureToRgb32 (they grow to the widest picture and stay).
struct ScaleScratch {
  std::vector<int> columns;
  std::vector<uint32_t> line;
};

// The part (sx, sy, sw, sh) of a picture, planar or 24-bit, scaled to
// dstW x dstH 32-bit pixels (0xFFRRGGBB) in one pass: each output pixel is
// the source pixel under its centre, converted with the values of
// YuvToRgb24. Lines as the picture shows them (a lent picture shown from
// one field gives its even lines). dstStride in pixels. Nothing is written
// when the part lies outside the picture or a side is not positive.
void ScalePictureToRgb32(const VideoPicture& pic, int sx, int sy, int sw, int sh, uint32_t* dst, int dstStride,
                         int dstW, int dstH, ScaleScratch& scratch);

// A rectangle of pixels.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The same, but of the dstW x dstH output (whose top-left pixel `dst` still
// points at) only the pixels in `window` are written, each as the whole
// would have it: a pane of which only part may be painted. Nothing is
// written when the window is empty or reaches outside the output.
void ScalePictureToRgb32(const VideoPicture& pic, int sx, int sy, int sw, int sh, uint32_t* dst, int dstStride,
                         int dstW, int dstH, const PixelRect& window, ScaleScratch& scratch);

// The conversion of one pixel, as YuvToRgb24 does it (blue, green, red out).
void YuvPixelToBgr(int y, int u, int v, uint8_t bgr[3]);

// Processor feature bits (0x4000: SSE2). 0 where the probe is not available.
uint32_t GetCpuFeatures();

// Selects the deinterlace routine and keeps its weight and threshold.
// mode 0 or 1: 8-bit luma lines; mode 2: packed 4:2:2 lines. Returns 0, or 1
// (changing nothing) for a mode outside 0..2.
int InitImageFilters(int mode, int weight, int threshold);

// Runs the selected routine in place over width x height (packed routines:
// lines of 2 x width bytes). Line 0 and an odd last line are left alone;
// every odd line with a line below it is replaced, pixel by pixel, by the
// average of its neighbours where the comb measure exceeds the threshold.
void DeinterlaceLuma(int width, int height, uint8_t* buffer);

// The four routines, selectable for tests. The "wide" (SSE2) routines work on
// 8 pixels a step and round the average; the "narrow" (MMX) ones on 4 pixels
// a step and sum floor halves. Pixels behind the last whole step stay as they
// are.
enum class DeinterlaceRoutine { kLumaNarrow, kLumaWide, kPackedNarrow, kPackedWide };
DeinterlaceRoutine SelectedDeinterlaceRoutine();
void DeinterlaceWith(DeinterlaceRoutine routine, int width, int height, uint8_t* buffer,
                     int weight, int threshold);

// The same routines without vector instructions (the reference).
void DeinterlaceScalar(DeinterlaceRoutine routine, int width, int height, uint8_t* buffer,
                       int weight, int threshold);

// The comb decision for one pixel (a above, m middle, b below).
bool CombDetected(int a, int m, int b, int weight, int threshold);

// Shows an interlaced picture of width x height from one of its fields, in
// place: each line of a pair is written over the other. Planar pictures keep
// lines 0, 2, 4, ... of every plane; 24-bit pictures keep the lines counted
// in pairs from the bottom line up (as the picture was always doubled while
// it was stored bottom-up), whichever way their lines are stored.
void DoubleLines(uint8_t* picture, PlaneOrder order, int width, int height);

// Lays out a 4:2:0 picture of width x height from its planes (rows `stride`
// bytes apart; chroma of half the width and height, rounded up) as kI420:
// Y, U, V, each row packed. With `doubleLines` each odd line of a plane is
// its even line again, as DoubleLines leaves a kI420 picture of an even
// width, but only the kept lines are read.
void PackI420(const uint8_t* const plane[3], const int32_t stride[3], int width, int height, bool doubleLines,
              uint8_t* out);

// Rewrites RGBA pixels in place as premultiplied blue, green, red, alpha:
// c' = (c * alpha + 1) >> 8.
void PremultiplyRgba(uint8_t* pixels, int width, int height);

}  // namespace vidarc
