/*
 * Converts planar YUV 4:2:0 pictures to 24-bit BGR, filters combing out of interlaced frames,
 * premultiplies RGBA pixels and reports CPU features as a bit set. YuvToRgb24 walks output line
 * pairs and hands each pair to the SSE2 or the scalar converter, both built on the same
 * fixed-point formula as YuvPixelToBgr. InitImageFilters stores a routine, weight and threshold in
 * the file-wide g_filter, which DeinterlaceLuma reads on every call, so the filters should be set
 * before the first deinterlace.
 */
#include "media/pixel.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vidarc {

namespace {

inline uint8_t Clamp255(int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// The conversion of one line pair's 8-pixel groups without vector
// instructions. Used where SSE2 is missing and as the tail-free reference.
void ConvertPairScalar(uint8_t* d0, uint8_t* d1, const uint8_t* y0, const uint8_t* y1,
                       const uint8_t* u, const uint8_t* v, int groups, bool second) {
  for (int x = 0; x < groups * 8; ++x) {
    // Each chroma sample serves two neighbouring pixels, so x and x+1 share u[x >> 1].
    YuvPixelToBgr(y0[x], u[x >> 1], v[x >> 1], d0 + 3 * x);
    if (second) YuvPixelToBgr(y1[x], u[x >> 1], v[x >> 1], d1 + 3 * x);
  }
}

#if defined(__SSE2__)
// Packs 4 pixels held as 32-bit B,G,R,0 into the low 12 bytes.
inline __m128i PackBgr0To24(__m128i x) {
  // The mask keeps p0 in the low 32 bits of each lane, while mid24 keeps the three colour bytes of
  // p1 after they are shifted down by one byte to sit right behind p0.
  const __m128i lo32 = _mm_set_epi32(0, -1, 0, -1);
  const __m128i mid24 = _mm_set_epi32(0x0000FFFF, int(0xFF000000u), 0x0000FFFF, int(0xFF000000u));
  // Within each 64-bit lane: p0 | p1 << 24 (6 useful bytes).
  __m128i y = _mm_or_si128(_mm_and_si128(x, lo32), _mm_and_si128(_mm_srli_epi64(x, 8), mid24));
  // Move the upper lane's 6 bytes down behind the lower lane's.
  const __m128i low6 = _mm_set_epi32(0, 0, 0x0000FFFF, -1);
  // Shifting by 2 bytes moves the upper lane's 6 bytes from offset 8 to offset 6, directly after
  // the lower lane's 6, giving 12 contiguous bytes.
  __m128i hi = _mm_srli_si128(y, 2);
  const __m128i bytes6to11 = _mm_set_epi32(0, -1, int(0xFFFF0000u), 0);
  return _mm_or_si128(_mm_and_si128(y, low6), _mm_and_si128(hi, bytes6to11));
}

// Converts 8 pixels of one line with the chroma terms already computed and
// writes exactly 24 bytes.
inline void Convert8(uint8_t* dst, const uint8_t* ysrc, __m128i bTerm, __m128i gTerm, __m128i rTerm) {
  const __m128i zero = _mm_setzero_si128();
  __m128i yv = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(ysrc)), zero);
  // The 16-bit product 74 * (y - 16) stays within range for every 8-bit y: 74 * 239 = 17686.
  __m128i c = _mm_mullo_epi16(_mm_sub_epi16(yv, _mm_set1_epi16(16)), _mm_set1_epi16(74));
  __m128i b = _mm_srai_epi16(_mm_adds_epi16(c, bTerm), 6);
  __m128i g = _mm_srai_epi16(_mm_subs_epi16(c, gTerm), 6);
  __m128i r = _mm_srai_epi16(_mm_adds_epi16(c, rTerm), 6);
  __m128i b8 = _mm_packus_epi16(b, zero);
  __m128i g8 = _mm_packus_epi16(g, zero);
  __m128i r8 = _mm_packus_epi16(r, zero);
  __m128i bg = _mm_unpacklo_epi8(b8, g8);      // B G B G ...
  __m128i r0 = _mm_unpacklo_epi8(r8, zero);    // R 0 R 0 ...
  __m128i p03 = PackBgr0To24(_mm_unpacklo_epi16(bg, r0));
  __m128i p47 = PackBgr0To24(_mm_unpackhi_epi16(bg, r0));
  // The first store writes 16 bytes, 12 from p03 and the first 4 from p47; the 8-byte store adds
  // p47's remaining 8, so each call writes exactly 24 bytes.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(p03, _mm_slli_si128(p47, 12)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 16), _mm_srli_si128(p47, 4));
}

void ConvertPairSse2(uint8_t* d0, uint8_t* d1, const uint8_t* y0, const uint8_t* y1,
                     const uint8_t* u, const uint8_t* v, int groups, bool second) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i k128 = _mm_set1_epi16(128);
  for (int gi = 0; gi < groups; ++gi) {
    uint32_t u4, v4;
    std::memcpy(&u4, u + 4 * gi, 4);
    std::memcpy(&v4, v + 4 * gi, 4);
    __m128i uu = _mm_cvtsi32_si128(int(u4));
    __m128i vv = _mm_cvtsi32_si128(int(v4));
    // Each of the 4 chroma bytes is doubled to cover 8 pixels and widened to 16 bits before 128 is
    // subtracted.
    uu = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_unpacklo_epi8(uu, uu), zero), k128);
    vv = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_unpacklo_epi8(vv, vv), zero), k128);
    __m128i bTerm = _mm_mullo_epi16(uu, _mm_set1_epi16(129));
    __m128i gTerm = _mm_adds_epi16(_mm_mullo_epi16(uu, _mm_set1_epi16(25)),
                                   _mm_mullo_epi16(vv, _mm_set1_epi16(52)));
    __m128i rTerm = _mm_mullo_epi16(vv, _mm_set1_epi16(102));
    Convert8(d0 + 24 * gi, y0 + 8 * gi, bTerm, gTerm, rTerm);
    if (second) Convert8(d1 + 24 * gi, y1 + 8 * gi, bTerm, gTerm, rTerm);
  }
}
#endif

struct FilterSettings {
  // The three fields are separate atomics, so a reader can see a new routine alongside an old
  // weight while InitImageFilters is storing them.
  std::atomic<int> routine{int(DeinterlaceRoutine::kLumaWide)};
  std::atomic<int> weight{1};
  std::atomic<int> threshold{73};
};
FilterSettings g_filter;

}  // namespace

// Worked example: y=235, u=v=128 gives c = 74 * 219 = 16206, and 16206 >> 6 = 253 for all three
// channels.
void YuvPixelToBgr(int y, int u, int v, uint8_t bgr[3]) {
  // The products fit 16 bits for every 8-bit input and the only sum that can
  // pass 32767 (blue) clamps to 255 either way, so plain int arithmetic gives
  // the same results as the saturating 16-bit form.
  int c = 74 * (y - 16);
  int uu = u - 128, vv = v - 128;
  bgr[0] = Clamp255((c + 129 * uu) >> 6);
  bgr[1] = Clamp255((c - 25 * uu - 52 * vv) >> 6);
  bgr[2] = Clamp255((c + 102 * vv) >> 6);
}

void YuvToRgb24(uint8_t* dst, int dstStride, const uint8_t* y, const uint8_t* u, const uint8_t* v,
                int yStride, int uvStride, int width, int height) {
  // Widths under 8 convert nothing; for wider pictures only the first width / 8 * 8 pixels of each
  // line are written.
  if (!dst || !y || !u || !v || width < 8 || height == 0) return;
  const bool flip = height < 0;
  const int h = flip ? -height : height;
  const int groups = width / 8;
  const long dstLine = long(dstStride) * 3;
  // An odd last line has no partner line and is left as it is.
  for (int row = 0; row + 1 < h; row += 2) {
    const bool second = true;
    // Source rows of this output pair and the chroma row that both share.
    long s0 = flip ? (h - 1 - row) : row;
    // A negative height reads the source bottom-up, e.g. h=4: row 0 takes source rows 3 and 2 with
    // chroma row 1, and row 2 takes rows 1 and 0 with chroma row 0.
    long s1 = flip ? s0 - 1 : s0 + 1;
    long cRow = s0 / 2;
    const uint8_t* y0 = y + s0 * yStride;
    const uint8_t* y1 = second ? y + s1 * yStride : y0;
    const uint8_t* uRow = u + cRow * uvStride;
    const uint8_t* vRow = v + cRow * uvStride;
    uint8_t* d0 = dst + row * dstLine;
    // Output lines are dstStride * 3 bytes apart, so dstStride counts pixels rather than bytes.
    uint8_t* d1 = d0 + dstLine;
#if defined(__SSE2__)
    ConvertPairSse2(d0, d1, y0, y1, uRow, vRow, groups, second);
#else
    ConvertPairScalar(d0, d1, y0, y1, uRow, vRow, groups, second);
#endif
  }
  (void)ConvertPairScalar;
}

// Bit 0x1 is always set on x86, 0x2 once leaf 1 exists and 0x4 once an extended leaf exists; on
// other targets the result is 0.
uint32_t GetCpuFeatures() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  uint32_t f = 0x1;
  unsigned maxLeaf = __get_cpuid_max(0, nullptr);
  __cpuid(0, a, b, c, d);
  const bool amd = b == 0x68747541u && d == 0x69746e65u && c == 0x444d4163u;  // "AuthenticAMD"
  unsigned family = 0;
  if (maxLeaf > 0) {
    f |= 0x2;
    __cpuid(1, a, b, c, d);
    family = a & 0xFFF;
    if (d & (1u << 4)) f |= 0x10;
    if (d & (1u << 23)) f |= 0x20;
    if (d & (1u << 15)) f |= 0x40;
    if (d & (1u << 12)) f |= 0x1000;
    if (d & (1u << 25)) f |= 0x2600;
    if (d & (1u << 26)) f |= 0x4000;
  }
  unsigned maxExt = __get_cpuid_max(0x80000000u, nullptr);
  if (maxExt > 0x80000000u) {
    f |= 0x4;
    __cpuid(0x80000001u, a, b, c, d);
    if (d & (1u << 31)) f |= 0x80;
    if (amd) {
      if (d & (1u << 30)) f |= 0x100;
      if (!(f & 0x200) && (d & (1u << 22))) f |= 0x200;
      if (family >= 0x588 && family <= 0x5FF) f |= 0x800;
    }
  }
  return f;
#else
  return 0;
#endif
}

int InitImageFilters(int mode, int weight, int threshold) {
  // A mode outside 0..2 returns 1 and leaves the current settings untouched. Mode 2 picks a packed
  // routine and every other valid mode picks a luma one, each in its wide form when feature bit
  // 0x4000 is set.
  if (mode < 0 || mode > 2) return 1;
  const bool wide = (GetCpuFeatures() & 0x4000) != 0;
  DeinterlaceRoutine r;
  if (mode == 2) r = wide ? DeinterlaceRoutine::kPackedWide : DeinterlaceRoutine::kPackedNarrow;
  else r = wide ? DeinterlaceRoutine::kLumaWide : DeinterlaceRoutine::kLumaNarrow;
  // Weight and threshold are cut to 16 bits before they are stored.
  g_filter.weight = int16_t(weight);
  g_filter.threshold = int16_t(threshold);
  g_filter.routine = int(r);
  return 0;
}

DeinterlaceRoutine SelectedDeinterlaceRoutine() { return DeinterlaceRoutine(g_filter.routine.load()); }

bool CombDetected(int a, int m, int b, int weight, int threshold) {
  const int a2 = a >> 1, m2 = m >> 1, b2 = b >> 1;
  // The product is positive only when the middle value lies above or below both of its neighbours.
  // For example, a=200, m=100, b=200 gives 50 * 50 = 2500, which exceeds 73 and counts as combing,
  // while a=200, m=200, b=100 gives 0 - 312 = -312 and does not.
  const int16_t product = int16_t((a2 - m2) * (b2 - m2));
  const int diff = a2 - b2;
  const uint16_t square = uint16_t(uint16_t(diff * diff) >> 3);
  const int16_t weighted = int16_t(square * uint16_t(weight));
  const int16_t measure = int16_t(product - weighted);
  return measure > int16_t(threshold);
}

void DeinterlaceWith(DeinterlaceRoutine routine, int width, int height, uint8_t* buffer,
                     int weight, int threshold) {
  if (!buffer || width <= 0 || height < 4) return;
  const bool packed = routine == DeinterlaceRoutine::kPackedNarrow || routine == DeinterlaceRoutine::kPackedWide;
  const bool wide = routine == DeinterlaceRoutine::kLumaWide || routine == DeinterlaceRoutine::kPackedWide;
  const int step = wide ? 8 : 4;
  const int pixels = (width / step) * step;
  const long line = packed ? 2L * width : long(width);
  const int bpp = packed ? 2 : 1;
  const int16_t w = int16_t(weight), t = int16_t(threshold);
  // height / 2 line pairs; every pair but the last has its odd line filtered
  // against the even lines around it.
  const int middles = height / 2 - 1;
  for (int k = 0; k < middles; ++k) {
    const int m = 2 * k + 1;
    const uint8_t* above = buffer + (m - 1) * line;
    uint8_t* mid = buffer + m * line;
    const uint8_t* below = buffer + (m + 1) * line;
    for (int x = 0; x < pixels; ++x) {
      const int i = x * bpp;
      // Packed buffers test only the first byte of each two-byte pixel but average both bytes.
      if (!CombDetected(above[i], mid[i], below[i], w, t)) continue;
      for (int k = 0; k < bpp; ++k) {
        const int a = above[i + k], b = below[i + k];
        // Wide routines round the average up, e.g. a=3, b=4 gives 4, while narrow routines halve
        // each value first, giving 1 + 2 = 3.
        mid[i + k] = uint8_t(wide ? (a + b + 1) >> 1 : (a >> 1) + (b >> 1));
      }
    }
  }
}

void DeinterlaceLuma(int width, int height, uint8_t* buffer) {
  // The weight and threshold come from the values last given to InitImageFilters, or from
  // g_filter's defaults.
  DeinterlaceWith(SelectedDeinterlaceRoutine(), width, height, buffer, g_filter.weight, g_filter.threshold);
}

void PremultiplyRgba(uint8_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return;
  const long n = long(width) * height;
  for (long i = 0; i < n; ++i) {
    uint8_t* p = pixels + 4 * i;
    const unsigned r = p[0], g = p[1], b = p[2], a = p[3];
    // Blue lands in byte 0 and red in byte 2, so the output order is B, G, R, A. With a=255, a
    // value of 200 becomes (51000 + 1) >> 8 = 199.
    p[0] = uint8_t((b * a + 1) >> 8);
    p[1] = uint8_t((g * a + 1) >> 8);
    p[2] = uint8_t((r * a + 1) >> 8);
  }
}

}  // namespace vidarc
