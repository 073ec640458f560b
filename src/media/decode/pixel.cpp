/*
 * Converts decoded pictures between pixel layouts and filters them: YUV 4:2:0 to packed 24-bit BGR
 * two lines at a time, YUV or BGR lines to opaque 32-bit pixels, nearest-sample scaling into a
 * 32-bit window, field doubling, I420 packing, and a comb-detecting deinterlace. Each conversion
 * has a scalar form and SSE2, SSSE3 or AVX2 forms built on the same 1/64 fixed-point coefficients.
 * A caller's PixelPath is lowered to what BestPixelPath finds on the CPU, and wider forms hand
 * their leftover pixels to narrower ones. DeinterlaceLuma reads the routine, weight and threshold
 * from process-wide atomics that InitImageFilters stores, or their defaults before any call.
 */
#include "media/decode/pixel.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#include <tmmintrin.h>
#endif

namespace vidarc {

namespace {

// The conversion's coefficients in 1/64 (BT.601, studio range): luma over
// its black level, blue from U, green from U and V, red from V. Every path
// (scalar, SSE2, AVX2) multiplies by these.
constexpr int16_t kLuma = 74, kBlueU = 129, kGreenU = 25, kGreenV = 52, kRedV = 102;

// Scalar paths need this bound; the vector forms get the same 0-255 range from the unsigned
// saturation of _mm_packus_epi16.
inline uint8_t Clamp255(int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// The conversion of one line pair's 8-pixel groups without vector
// instructions. Used where SSE2 is missing and as the tail-free reference.
void ConvertPairScalar(uint8_t* d0, uint8_t* d1, const uint8_t* y0, const uint8_t* y1,
                       const uint8_t* u, const uint8_t* v, int groups, bool second) {
  // Runs groups * 8 pixels, so a width that is not a multiple of 8 leaves its last pixels
  // unwritten; chroma sample x >> 1 serves pixels 2k and 2k + 1 of both lines, since a line pair
  // shares one chroma row.
  for (int x = 0; x < groups * 8; ++x) {
    YuvPixelToBgr(y0[x], u[x >> 1], v[x >> 1], d0 + 3 * x);
    if (second) YuvPixelToBgr(y1[x], u[x >> 1], v[x >> 1], d1 + 3 * x);
  }
}

#if defined(__SSE2__)
// Packs 4 pixels held as 32-bit B,G,R,0 into the low 12 bytes.
inline __m128i PackBgr0To24(__m128i x) {
  // Keeps dwords 0 and 2, that is pixels 0 and 2 whole, with their zero fourth byte.
  const __m128i lo32 = _mm_set_epi32(0, -1, 0, -1);
  // Selects byte 3 and bytes 4-5 of each 64-bit lane; after the one-byte shift below, those hold
  // pixel 1's (or 3's) B, G and R, directly behind pixel 0's (or 2's) three bytes.
  const __m128i mid24 = _mm_set_epi32(0x0000FFFF, int(0xFF000000u), 0x0000FFFF, int(0xFF000000u));
  // Within each 64-bit lane: p0 | p1 << 24 (6 useful bytes).
  __m128i y = _mm_or_si128(_mm_and_si128(x, lo32), _mm_and_si128(_mm_srli_epi64(x, 8), mid24));
  // Move the upper lane's 6 bytes down behind the lower lane's.
  const __m128i low6 = _mm_set_epi32(0, 0, 0x0000FFFF, -1);
  // Shifting by two bytes moves the upper lane's bytes 8-13 to 6-11, right behind the lower lane's
  // six.
  __m128i hi = _mm_srli_si128(y, 2);
  const __m128i bytes6to11 = _mm_set_epi32(0, -1, int(0xFFFF0000u), 0);
  // Bytes 12-15 of the result are zero, so Convert8 can OR the next four pixels over them without
  // masking.
  return _mm_or_si128(_mm_and_si128(y, low6), _mm_and_si128(hi, bytes6to11));
}

// Converts 8 pixels of one line with the chroma terms already computed and
// writes exactly 24 bytes.
inline void Convert8(uint8_t* dst, const uint8_t* ysrc, __m128i bTerm, __m128i gTerm, __m128i rTerm) {
  const __m128i zero = _mm_setzero_si128();
  __m128i yv = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(ysrc)), zero);
  // c = 74 * (Y - 16) in 16 bits ranges from -1184 at Y = 0 to 17686 at Y = 255, so it never
  // wraps.
  __m128i c = _mm_mullo_epi16(_mm_sub_epi16(yv, _mm_set1_epi16(16)), _mm_set1_epi16(kLuma));
  // Saturating adds and subtracts, then the arithmetic shift by 6, divide by 64 as the scalar form
  // does; a sum clipped at 32767 still gives 511, which packus turns into 255 just like Clamp255.
  __m128i b = _mm_srai_epi16(_mm_adds_epi16(c, bTerm), 6);
  __m128i g = _mm_srai_epi16(_mm_subs_epi16(c, gTerm), 6);
  __m128i r = _mm_srai_epi16(_mm_adds_epi16(c, rTerm), 6);
  // packus clamps each 16-bit result to 0-255 and fills the upper eight bytes with zeros from the
  // second operand.
  __m128i b8 = _mm_packus_epi16(b, zero);
  __m128i g8 = _mm_packus_epi16(g, zero);
  __m128i r8 = _mm_packus_epi16(r, zero);
  __m128i bg = _mm_unpacklo_epi8(b8, g8);      // B G B G ...
  __m128i r0 = _mm_unpacklo_epi8(r8, zero);    // R 0 R 0 ...
  // Interleaving B,G words with R,0 words gives each pixel as a 32-bit B,G,R,0 word: pixels 0-3
  // from the low half, 4-7 from the high half.
  __m128i p03 = PackBgr0To24(_mm_unpacklo_epi16(bg, r0));
  __m128i p47 = PackBgr0To24(_mm_unpackhi_epi16(bg, r0));
  // The first 16 bytes: pixels 0-3 (12 bytes) plus the first four bytes of pixels 4-7, placed
  // behind them by the 12-byte left shift.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(p03, _mm_slli_si128(p47, 12)));
  // The remaining 8 bytes of pixels 4-7 go to dst + 16, so exactly 24 bytes are written and
  // nothing past them.
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 16), _mm_srli_si128(p47, 4));
}

// Eight pixels of each line per group; the chroma terms are computed once per group and shared by
// both lines of the pair.
void ConvertPairSse2(uint8_t* d0, uint8_t* d1, const uint8_t* y0, const uint8_t* y1,
                     const uint8_t* u, const uint8_t* v, int groups, bool second) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i k128 = _mm_set1_epi16(128);
  for (int gi = 0; gi < groups; ++gi) {
    uint32_t u4, v4;
    // memcpy reads the group's four chroma bytes with no alignment requirement.
    std::memcpy(&u4, u + 4 * gi, 4);
    std::memcpy(&v4, v + 4 * gi, 4);
    __m128i uu = _mm_cvtsi32_si128(int(u4));
    __m128i vv = _mm_cvtsi32_si128(int(v4));
    // Unpacking the register with itself duplicates each byte (u0 u0 u1 u1 ...), so lane k holds
    // the sample for pixel k; zero-extending and subtracting 128 gives offsets in -128..127.
    uu = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_unpacklo_epi8(uu, uu), zero), k128);
    vv = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_unpacklo_epi8(vv, vv), zero), k128);
    // The products fit 16 bits: at most 129 * 127 = 16383 for blue and 25 * 127 + 52 * 127 = 9779
    // for green, so the low-half multiply loses nothing.
    __m128i bTerm = _mm_mullo_epi16(uu, _mm_set1_epi16(kBlueU));
    __m128i gTerm = _mm_adds_epi16(_mm_mullo_epi16(uu, _mm_set1_epi16(kGreenU)),
                                   _mm_mullo_epi16(vv, _mm_set1_epi16(kGreenV)));
    __m128i rTerm = _mm_mullo_epi16(vv, _mm_set1_epi16(kRedV));
    Convert8(d0 + 24 * gi, y0 + 8 * gi, bTerm, gTerm, rTerm);
    // second is always true as passed down from YuvToRgb24With; when false only d0 is written.
    if (second) Convert8(d1 + 24 * gi, y1 + 8 * gi, bTerm, gTerm, rTerm);
  }
}

// Shuffle masks that interleave 16 blue, green and red bytes into 48 bytes:
// kInterleave[k][ch] places channel ch's bytes into output block k.
struct InterleaveMasks {
  // Three output blocks of 16 bytes by three channels, one pshufb mask each; alignas(16) is needed
  // by the aligned _mm_load_si128 that reads them.
  alignas(16) uint8_t m[3][3][16];
  InterleaveMasks() {
    for (int k = 0; k < 3; ++k)
      for (int ch = 0; ch < 3; ++ch)
        for (int j = 0; j < 16; ++j) {
          const int byte = 16 * k + j;
          // Output byte 16k + j takes channel byte % 3 of pixel byte / 3; every other position
          // gets 0x80, which makes pshufb write zero so the three channels can be ORed. Example:
          // byte 16 (k = 1, j = 0) is 16 % 3 = 1, green, of pixel 5, so m[1][1][0] = 5 while
          // m[1][0][0] and m[1][2][0] are 0x80.
          m[k][ch][j] = uint8_t(byte % 3 == ch ? byte / 3 : 0x80);
        }
  }
};
// Built during static initialisation, before any conversion reads it.
const InterleaveMasks kInterleave;

struct ShuffleSet {
  // The nine masks as loaded registers, handed by reference to each 16-pixel step so they are
  // loaded once per line pair.
  __m128i m[3][3];
};

// Sixteen pixels of one line; bLo/bHi and the others carry the chroma terms already doubled for
// pixels 0-7 and 8-15.
__attribute__((target("ssse3"))) inline void Convert16Ssse3(uint8_t* dst, const uint8_t* ysrc, __m128i bLo,
                                                            __m128i bHi, __m128i gLo, __m128i gHi, __m128i rLo,
                                                            __m128i rHi, const ShuffleSet& sh) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i y16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ysrc));
  const __m128i k16 = _mm_set1_epi16(16), k74 = _mm_set1_epi16(kLuma);
  // Luma of pixels 0-7 (and 8-15 below) widened to 16 bits and scaled as in Convert8.
  const __m128i cLo = _mm_mullo_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(y16, zero), k16), k74);
  const __m128i cHi = _mm_mullo_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(y16, zero), k16), k74);
  // packus takes the low operand first, so each channel register holds pixels 0-15 in order.
  const __m128i b = _mm_packus_epi16(_mm_srai_epi16(_mm_adds_epi16(cLo, bLo), 6),
                                     _mm_srai_epi16(_mm_adds_epi16(cHi, bHi), 6));
  const __m128i g = _mm_packus_epi16(_mm_srai_epi16(_mm_subs_epi16(cLo, gLo), 6),
                                     _mm_srai_epi16(_mm_subs_epi16(cHi, gHi), 6));
  const __m128i r = _mm_packus_epi16(_mm_srai_epi16(_mm_adds_epi16(cLo, rLo), 6),
                                     _mm_srai_epi16(_mm_adds_epi16(cHi, rHi), 6));
  // Block k of the 48 output bytes is what each channel's mask k selects; the ORs merge them
  // because each mask zeroes the other channels' positions.
  for (int k = 0; k < 3; ++k) {
    const __m128i out = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(b, sh.m[k][0]), _mm_shuffle_epi8(g, sh.m[k][1])),
                                     _mm_shuffle_epi8(r, sh.m[k][2]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * k), out);
  }
}

// 16 pixels of both lines a step; a last group of 8 goes the SSE2 way.
__attribute__((target("ssse3"))) void ConvertPairSsse3(uint8_t* d0, uint8_t* d1, const uint8_t* y0,
                                                       const uint8_t* y1, const uint8_t* u, const uint8_t* v,
                                                       int groups, bool second) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i k128 = _mm_set1_epi16(128);
  // groups counts 8-pixel units; each loop step takes two of them.
  const int pairs = groups / 2;
  // The masks stay in registers for the whole line pair.
  ShuffleSet sh;
  for (int k = 0; k < 3; ++k)
    for (int ch = 0; ch < 3; ++ch) sh.m[k][ch] = _mm_load_si128(reinterpret_cast<const __m128i*>(kInterleave.m[k][ch]));
  for (int i = 0; i < pairs; ++i) {
    // Eight chroma bytes cover 16 pixels; they are doubled after the multiply, on the 16-bit
    // terms, not before as in the SSE2 form.
    const __m128i uu = _mm_sub_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + 8 * i)), zero), k128);
    const __m128i vv = _mm_sub_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + 8 * i)), zero), k128);
    const __m128i bT = _mm_mullo_epi16(uu, _mm_set1_epi16(kBlueU));
    const __m128i gT = _mm_adds_epi16(_mm_mullo_epi16(uu, _mm_set1_epi16(kGreenU)), _mm_mullo_epi16(vv, _mm_set1_epi16(kGreenV)));
    const __m128i rT = _mm_mullo_epi16(vv, _mm_set1_epi16(kRedV));
    // Each chroma term serves two neighbouring pixels.
    const __m128i bLo = _mm_unpacklo_epi16(bT, bT), bHi = _mm_unpackhi_epi16(bT, bT);
    const __m128i gLo = _mm_unpacklo_epi16(gT, gT), gHi = _mm_unpackhi_epi16(gT, gT);
    const __m128i rLo = _mm_unpacklo_epi16(rT, rT), rHi = _mm_unpackhi_epi16(rT, rT);
    Convert16Ssse3(d0 + 48 * i, y0 + 16 * i, bLo, bHi, gLo, gHi, rLo, rHi, sh);
    if (second) Convert16Ssse3(d1 + 48 * i, y1 + 16 * i, bLo, bHi, gLo, gHi, rLo, rHi, sh);
  }
  // An odd group count leaves one 8-pixel group. Example: groups = 5 gives pairs = 2, 32 pixels
  // done, then ConvertPairSse2 at pixel 32, output byte 96, chroma byte 16.
  if (groups & 1) {
    const int done = pairs * 16;
    ConvertPairSse2(d0 + 3 * done, d1 + 3 * done, y0 + done, y1 + done, u + done / 2, v + done / 2, 1, second);
  }
}

// The same as the SSSE3 step on 32 pixels: each 128-bit lane does 16 of
// them (the lane-wise unpacks and shuffles keep the halves apart).
struct ShuffleSet256 {
  // The same nine masks as ShuffleSet, each repeated in both 128-bit lanes so one shuffle serves
  // pixels 0-15 and 16-31.
  __m256i m[3][3];
};

// Thirty-two pixels of one line. The 256-bit unpacks work per lane, so cLo holds pixels 0-7 and
// 16-23 and cHi 8-15 and 24-31; ConvertPairAvx2 lays out the chroma terms the same way.
__attribute__((target("avx2"))) inline void Convert32Avx2(uint8_t* dst, const uint8_t* ysrc, __m256i bLo,
                                                          __m256i bHi, __m256i gLo, __m256i gHi, __m256i rLo,
                                                          __m256i rHi, const ShuffleSet256& sh) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i y32 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ysrc));
  const __m256i k16 = _mm256_set1_epi16(16), k74 = _mm256_set1_epi16(kLuma);
  const __m256i cLo = _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(y32, zero), k16), k74);
  const __m256i cHi = _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(y32, zero), k16), k74);
  // After the lane-wise pack, each channel's low lane holds pixels 0-15 and its high lane pixels
  // 16-31.
  const __m256i b = _mm256_packus_epi16(_mm256_srai_epi16(_mm256_adds_epi16(cLo, bLo), 6),
                                        _mm256_srai_epi16(_mm256_adds_epi16(cHi, bHi), 6));
  const __m256i g = _mm256_packus_epi16(_mm256_srai_epi16(_mm256_subs_epi16(cLo, gLo), 6),
                                        _mm256_srai_epi16(_mm256_subs_epi16(cHi, gHi), 6));
  const __m256i r = _mm256_packus_epi16(_mm256_srai_epi16(_mm256_adds_epi16(cLo, rLo), 6),
                                        _mm256_srai_epi16(_mm256_adds_epi16(cHi, rHi), 6));
  for (int k = 0; k < 3; ++k) {
    const __m256i out = _mm256_or_si256(
        _mm256_or_si256(_mm256_shuffle_epi8(b, sh.m[k][0]), _mm256_shuffle_epi8(g, sh.m[k][1])),
        _mm256_shuffle_epi8(r, sh.m[k][2]));
    // The low lane's block k lands in the first 48 output bytes, pixels 0-15.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * k), _mm256_castsi256_si128(out));
    // The high lane's block k lands 48 bytes further on, behind pixels 0-15.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 48 + 16 * k), _mm256_extracti128_si256(out, 1));
  }
}

__attribute__((target("avx2"))) void ConvertPairAvx2(uint8_t* d0, uint8_t* d1, const uint8_t* y0,
                                                     const uint8_t* y1, const uint8_t* u, const uint8_t* v,
                                                     int groups, bool second) {
  const __m256i k128 = _mm256_set1_epi16(128);
  // Four 8-pixel groups, 32 pixels, per step.
  const int quads = groups / 4;
  ShuffleSet256 sh;
  for (int k = 0; k < 3; ++k)
    for (int ch = 0; ch < 3; ++ch)
      sh.m[k][ch] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kInterleave.m[k][ch])));
  for (int i = 0; i < quads; ++i) {
    // cvtepu8_epi16 widens 16 chroma bytes across the whole register: lane 0 gets samples 0-7
    // (pixels 0-15), lane 1 samples 8-15 (pixels 16-31), matching the lane split of the luma.
    const __m256i uu = _mm256_sub_epi16(
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + 16 * i))), k128);
    const __m256i vv = _mm256_sub_epi16(
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 16 * i))), k128);
    const __m256i bT = _mm256_mullo_epi16(uu, _mm256_set1_epi16(kBlueU));
    const __m256i gT = _mm256_adds_epi16(_mm256_mullo_epi16(uu, _mm256_set1_epi16(kGreenU)),
                                         _mm256_mullo_epi16(vv, _mm256_set1_epi16(kGreenV)));
    const __m256i rT = _mm256_mullo_epi16(vv, _mm256_set1_epi16(kRedV));
    // Per lane, the unpacks double samples 0-3 (or 8-11) into the Lo terms and 4-7 (or 12-15) into
    // the Hi terms, lining up with cLo and cHi.
    const __m256i bLo = _mm256_unpacklo_epi16(bT, bT), bHi = _mm256_unpackhi_epi16(bT, bT);
    const __m256i gLo = _mm256_unpacklo_epi16(gT, gT), gHi = _mm256_unpackhi_epi16(gT, gT);
    const __m256i rLo = _mm256_unpacklo_epi16(rT, rT), rHi = _mm256_unpackhi_epi16(rT, rT);
    Convert32Avx2(d0 + 96 * i, y0 + 32 * i, bLo, bHi, gLo, gHi, rLo, rHi, sh);
    if (second) Convert32Avx2(d1 + 96 * i, y1 + 32 * i, bLo, bHi, gLo, gHi, rLo, rHi, sh);
  }
  // One to three leftover groups go to the SSSE3 form, which in turn passes an odd last group to
  // SSE2. Example: width 720 gives 90 groups, 22 steps covering 704 pixels, then rest = 2 as one
  // 16-pixel SSSE3 step.
  const int rest = groups - quads * 4;
  if (rest) {
    const int done = quads * 32;
    ConvertPairSsse3(d0 + 3 * done, d1 + 3 * done, y0 + done, y1 + done, u + done / 2, v + done / 2, rest, second);
  }
}
#endif

// Settings stored by InitImageFilters and read by the deinterlace; each field is atomic on its
// own, so a reader between the three stores can see a new weight beside an old routine.
struct FilterSettings {
  // Defaults in force before any InitImageFilters call: the wide luma routine, weight 1, threshold
  // 73.
  std::atomic<int> routine{int(DeinterlaceRoutine::kLumaWide)};
  std::atomic<int> weight{1};
  std::atomic<int> threshold{73};
};
FilterSettings g_filter;

}  // namespace

// Example: Y = 81, U = 90, V = 240 gives c = 4810, blue (4810 - 4902) >> 6 = -2 clamped to 0,
// green (4810 + 950 - 5824) >> 6 = -1 clamped to 0, red (4810 + 11424) >> 6 = 253; Y = 235 with U
// = V = 128 gives 16206 >> 6 = 253 in all three.
void YuvPixelToBgr(int y, int u, int v, uint8_t bgr[3]) {
  // The products fit 16 bits for every 8-bit input and the only sum that can
  // pass 32767 (blue) clamps to 255 either way, so plain int arithmetic gives
  // the same results as the saturating 16-bit form.
  int c = kLuma * (y - 16);
  int uu = u - 128, vv = v - 128;
  bgr[0] = Clamp255((c + kBlueU * uu) >> 6);
  bgr[1] = Clamp255((c - kGreenU * uu - kGreenV * vv) >> 6);
  bgr[2] = Clamp255((c + kRedV * vv) >> 6);
}

// Converts a 4:2:0 picture to 24-bit BGR, two lines per step; dstStride counts pixels of three
// bytes, and a negative height reads the source from the bottom up.
void YuvToRgb24With(PixelPath path, uint8_t* dst, int dstStride, const uint8_t* y, const uint8_t* u,
                    const uint8_t* v, int yStride, int uvStride, int width, int height) {
  // A path the CPU lacks is lowered to the best one it has; the comparison takes a larger
  // PixelPath as the wider path.
  if (path > BestPixelPath()) path = BestPixelPath();
  // Narrower than one 8-pixel group, or zero height: nothing is written.
  if (!dst || !y || !u || !v || width < 8 || height == 0) return;
  const bool flip = height < 0;
  const int h = flip ? -height : height;
  // Only whole 8-pixel groups are converted: width 722 writes 720 pixels of each line.
  const int groups = width / 8;
  const long dstLine = long(dstStride) * 3;
  // An odd last line has no partner line and is left as it is.
  for (int row = 0; row + 1 < h; row += 2) {
    // Fixed true here, so every pair writes both of its lines.
    const bool second = true;
    // Source rows of this output pair and the chroma row that both share.
    long s0 = flip ? (h - 1 - row) : row;
    // With flip, output row 0 reads source rows h - 1 and h - 2; for h = 480 that is 479 and 478
    // with chroma row 479 / 2 = 239, so the pair still shares one chroma row.
    long s1 = flip ? s0 - 1 : s0 + 1;
    long cRow = s0 / 2;
    const uint8_t* y0 = y + s0 * yStride;
    const uint8_t* y1 = second ? y + s1 * yStride : y0;
    const uint8_t* uRow = u + cRow * uvStride;
    const uint8_t* vRow = v + cRow * uvStride;
    // Output rows always run top-down; only the source rows are read in reverse.
    uint8_t* d0 = dst + row * dstLine;
    uint8_t* d1 = d0 + dstLine;
    // Without SSE2 in the build only the scalar case exists, whatever path was asked for.
    switch (path) {
#if defined(__SSE2__)
      case PixelPath::kAvx2: ConvertPairAvx2(d0, d1, y0, y1, uRow, vRow, groups, second); break;
      case PixelPath::kSsse3: ConvertPairSsse3(d0, d1, y0, y1, uRow, vRow, groups, second); break;
      case PixelPath::kSse2: ConvertPairSse2(d0, d1, y0, y1, uRow, vRow, groups, second); break;
#endif
      default: ConvertPairScalar(d0, d1, y0, y1, uRow, vRow, groups, second); break;
    }
  }
}

// Chosen once, in a function-local static that C++ initialises safely on first call even from
// several threads; AVX2 is preferred over SSSE3, and SSE2 is the floor of any SSE2 build.
PixelPath BestPixelPath() {
#if defined(__SSE2__)
  static const PixelPath best = __builtin_cpu_supports("avx2")    ? PixelPath::kAvx2
                                : __builtin_cpu_supports("ssse3") ? PixelPath::kSsse3
                                                                  : PixelPath::kSse2;
  return best;
#else
  return PixelPath::kScalar;
#endif
}

// The same conversion on the CPU's best path.
void YuvToRgb24(uint8_t* dst, int dstStride, const uint8_t* y, const uint8_t* u, const uint8_t* v,
                int yStride, int uvStride, int width, int height) {
  YuvToRgb24With(BestPixelPath(), dst, dstStride, y, u, v, yStride, uvStride, width, height);
}

// Builds a feature bit set from CPUID: 0x1 is always set on x86, 0x2 when basic leaf 1 exists and
// 0x4 when extended leaves past 0x80000000 exist; each tested register bit then sets fixed result
// bits. Other architectures return 0.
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
    // The low 12 bits of leaf 1's EAX kept as one raw value for the range test below.
    family = a & 0xFFF;
    if (d & (1u << 4)) f |= 0x10;
    if (d & (1u << 23)) f |= 0x20;
    if (d & (1u << 15)) f |= 0x40;
    if (d & (1u << 12)) f |= 0x1000;
    // One source bit sets three result bits, 0x2000, 0x400 and 0x200; the 0x200 part is what the
    // extended-leaf test below checks for.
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
      // The extended bit adds 0x200 only when leaf 1 bit 25 did not already set it, and only for
      // the vendor matched above.
      if (!(f & 0x200) && (d & (1u << 22))) f |= 0x200;
      // Compared against the raw 12-bit value from leaf 1, not a separated family field.
      if (family >= 0x588 && family <= 0x5FF) f |= 0x800;
    }
  }
  return f;
#else
  return 0;
#endif
}

// Picks the deinterlace routine from mode and the 0x4000 feature bit and stores weight and
// threshold. Returns 1 and changes nothing for a mode outside 0-2, else 0; modes 0 and 1 both
// choose a luma routine, mode 2 a packed one.
int InitImageFilters(int mode, int weight, int threshold) {
  if (mode < 0 || mode > 2) return 1;
  const bool wide = (GetCpuFeatures() & 0x4000) != 0;
  DeinterlaceRoutine r;
  if (mode == 2) r = wide ? DeinterlaceRoutine::kPackedWide : DeinterlaceRoutine::kPackedNarrow;
  else r = wide ? DeinterlaceRoutine::kLumaWide : DeinterlaceRoutine::kLumaNarrow;
  // Values are cut to 16 bits before being stored, as the comb arithmetic uses them: a weight of
  // 40000 is stored as -25536.
  g_filter.weight = int16_t(weight);
  g_filter.threshold = int16_t(threshold);
  // The routine is stored last, after weight and threshold.
  g_filter.routine = int(r);
  return 0;
}

DeinterlaceRoutine SelectedDeinterlaceRoutine() { return DeinterlaceRoutine(g_filter.routine.load()); }

// Tests whether middle sample m stands outside the lines above (a) and below (b) by more than
// their own difference explains; the samples are halved so products fit 16 bits. Example with
// weight 1, threshold 73: a = b = 200, m = 40 gives 80 * 80 - 0 = 6400 > 73, a comb; a = 100, m =
// 110, b = 120 gives -25 - (100 >> 3 = 12) = -37, no comb.
bool CombDetected(int a, int m, int b, int weight, int threshold) {
  const int a2 = a >> 1, m2 = m >> 1, b2 = b >> 1;
  // A sample between a and b gives a negative product, one beyond both a positive one.
  const int16_t product = int16_t((a2 - m2) * (b2 - m2));
  const int diff = a2 - b2;
  const uint16_t square = uint16_t(uint16_t(diff * diff) >> 3);
  const int16_t weighted = int16_t(square * uint16_t(weight));
  const int16_t measure = int16_t(product - weighted);
  return measure > int16_t(threshold);
}

namespace {

#if defined(__SSE2__)
// The comb test and rounded average for 8 luma pixels of one middle line.
inline __m128i CombStep8(__m128i a8, __m128i m8, __m128i b8, __m128i w, __m128i t) {
  const __m128i zero = _mm_setzero_si128();
  // Widened and halved like the scalar a >> 1; a logical shift fits since the bytes are unsigned.
  const __m128i a = _mm_srli_epi16(_mm_unpacklo_epi8(a8, zero), 1);
  const __m128i m = _mm_srli_epi16(_mm_unpacklo_epi8(m8, zero), 1);
  const __m128i b = _mm_srli_epi16(_mm_unpacklo_epi8(b8, zero), 1);
  // The 16-bit product, squared difference and weighted measure wrap exactly like CombDetected's
  // int16_t and uint16_t casts, so both forms decide the same for each pixel.
  const __m128i prod = _mm_mullo_epi16(_mm_sub_epi16(a, m), _mm_sub_epi16(b, m));
  const __m128i d = _mm_sub_epi16(a, b);
  const __m128i sq = _mm_srli_epi16(_mm_mullo_epi16(d, d), 3);
  const __m128i measure = _mm_sub_epi16(prod, _mm_mullo_epi16(sq, w));
  // cmpgt is a signed compare like measure > threshold; packs turns each all-ones or zero word
  // into a one-byte mask.
  const __m128i comb = _mm_packs_epi16(_mm_cmpgt_epi16(measure, t), zero);  // 0xFF where replaced
  // The replacement is the rounded average, the same as the wide scalar routine's (a + b + 1) >>
  // 1.
  const __m128i avg = _mm_avg_epu8(a8, b8);                                  // (a + b + 1) >> 1
  // Averaged bytes where a comb was found, the original middle bytes elsewhere.
  return _mm_or_si128(_mm_and_si128(comb, avg), _mm_andnot_si128(comb, m8));
}

// The SSE2 form of the wide luma routine: one byte per pixel, lines width bytes apart, and width /
// 8 * 8 pixels of each line filtered, as in DeinterlaceScalar.
void DeinterlaceLumaWideSse2(int width, int height, uint8_t* buffer, int weight, int threshold) {
  const __m128i w = _mm_set1_epi16(int16_t(weight)), t = _mm_set1_epi16(int16_t(threshold));
  const int steps = width / 8;
  const int middles = height / 2 - 1;
  for (int k = 0; k < middles; ++k) {
    const long m = 2L * k + 1;
    const uint8_t* above = buffer + (m - 1) * width;
    uint8_t* mid = buffer + m * width;
    const uint8_t* below = buffer + (m + 1) * width;
    for (int i = 0; i < steps; ++i) {
      const __m128i a8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(above + 8 * i));
      const __m128i m8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mid + 8 * i));
      const __m128i b8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(below + 8 * i));
      // Each middle line is read only against the untouched even lines around it, so writing it in
      // place changes nothing later lines use.
      _mm_storel_epi64(reinterpret_cast<__m128i*>(mid + 8 * i), CombStep8(a8, m8, b8, w, t));
    }
  }
}
#endif

}  // namespace

// Only the wide luma routine with a buffer and positive width has a vector form; every other case,
// and builds without SSE2, go to DeinterlaceScalar.
void DeinterlaceWith(DeinterlaceRoutine routine, int width, int height, uint8_t* buffer,
                     int weight, int threshold) {
#if defined(__SSE2__)
  if (routine == DeinterlaceRoutine::kLumaWide && buffer && width > 0) {
    DeinterlaceLumaWideSse2(width, height, buffer, weight, threshold);
    return;
  }
#endif
  DeinterlaceScalar(routine, width, height, buffer, weight, threshold);
}

void DeinterlaceScalar(DeinterlaceRoutine routine, int width, int height, uint8_t* buffer,
                       int weight, int threshold) {
  // Fewer than four lines leaves no middle line with a line on each side.
  if (!buffer || width <= 0 || height < 4) return;
  const bool packed = routine == DeinterlaceRoutine::kPackedNarrow || routine == DeinterlaceRoutine::kPackedWide;
  const bool wide = routine == DeinterlaceRoutine::kLumaWide || routine == DeinterlaceRoutine::kPackedWide;
  const int step = wide ? 8 : 4;
  // Pixels per line rounded down to the step: width 726 gives 724 for the narrow routines and 720
  // for the wide ones.
  const int pixels = (width / step) * step;
  const long line = packed ? 2L * width : long(width);
  const int bpp = packed ? 2 : 1;
  // Cut to 16 bits as in InitImageFilters, so both forms see the same numbers.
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
      // In packed lines only the first byte of each two-byte pixel is tested; when it combs, both
      // bytes are replaced.
      if (!CombDetected(above[i], mid[i], below[i], w, t)) continue;
      for (int k = 0; k < bpp; ++k) {
        const int a = above[i + k], b = below[i + k];
        // Wide routines round the average up, narrow ones halve first and drop both low bits: a =
        // 3, b = 4 gives 4 wide and 1 + 2 = 3 narrow.
        mid[i + k] = uint8_t(wide ? (a + b + 1) >> 1 : (a >> 1) + (b >> 1));
      }
    }
  }
}

// Uses the routine, weight and threshold last stored by InitImageFilters, each read separately.
void DeinterlaceLuma(int width, int height, uint8_t* buffer) {
  DeinterlaceWith(SelectedDeinterlaceRoutine(), width, height, buffer, g_filter.weight, g_filter.threshold);
}

namespace {

// Each pixel becomes 0xFFRRGGBB with opaque alpha; pixels counts pixels of three source bytes.
void Bgr24ToRgb32Scalar(const uint8_t* src, uint32_t* dst, int pixels) {
  for (int x = 0; x < pixels; ++x)
    dst[x] = 0xFF000000u | uint32_t(src[3 * x + 2]) << 16 | uint32_t(src[3 * x + 1]) << 8 | src[3 * x];
}

#if defined(__SSE2__)
// Sixteen pixels a step: 48 source bytes loaded as three registers and written as four registers
// of four pixels.
__attribute__((target("ssse3"))) void Bgr24ToRgb32Ssse3(const uint8_t* src, uint32_t* dst, int pixels) {
  // Spreads four 3-byte pixels into their own 32-bit words; the -128 entries zero the top byte
  // before alpha is ORed in.
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
  const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
  const int blocks = pixels / 16;
  for (int i = 0; i < blocks; ++i) {
    const __m128i* in = reinterpret_cast<const __m128i*>(src + 48 * i);
    const __m128i a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1), c = _mm_loadu_si128(in + 2);
    __m128i* out = reinterpret_cast<__m128i*>(dst + 16 * i);
    _mm_storeu_si128(out, _mm_or_si128(_mm_shuffle_epi8(a, spread), alpha));
    // Pixels 4-7 begin at byte 12, so alignr joins the first register's last 4 bytes with the
    // second's first 12.
    _mm_storeu_si128(out + 1, _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), spread), alpha));
    // Pixels 8-11 begin at byte 24: the second register's last 8 bytes and the third's first 8.
    _mm_storeu_si128(out + 2, _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), spread), alpha));
    // Pixels 12-15 begin at byte 36, which is byte 4 of the third register.
    _mm_storeu_si128(out + 3, _mm_or_si128(_mm_shuffle_epi8(_mm_srli_si128(c, 4), spread), alpha));
  }
  // Up to 15 leftover pixels in scalar form.
  Bgr24ToRgb32Scalar(src + 48 * blocks, dst + 16 * blocks, pixels - 16 * blocks);
}
#endif

}  // namespace

namespace {

// Converts pixels from..width - 1 of one line; sample x >> 1 serves pixels x and x + 1, and an odd
// width's last pixel uses sample (width - 1) / 2.
void YuvLineToRgb32Scalar(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t* dst, int from, int width) {
  for (int x = from; x < width; ++x) {
    uint8_t bgr[3];
    YuvPixelToBgr(y[x], u[x >> 1], v[x >> 1], bgr);
    dst[x] = 0xFF000000u | uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0];
  }
}

#if defined(__SSE2__)
// 16 pixels a step in the arithmetic of the 24-bit routines, the blue,
// green and red bytes then interleaved with an opaque alpha.
int YuvLineToRgb32Sse2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t* dst, int width) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i k128 = _mm_set1_epi16(128), k16 = _mm_set1_epi16(16), k74 = _mm_set1_epi16(kLuma);
  const __m128i alpha = _mm_set1_epi8(char(0xFF));
  // Whole 16-pixel steps only; the count returned, width / 16 * 16, tells the caller where to go
  // on.
  const int steps = width / 16;
  for (int i = 0; i < steps; ++i) {
    // Eight chroma samples for 16 pixels, doubled after the multiply as in the SSSE3 form.
    const __m128i uu = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + 8 * i)), zero), k128);
    const __m128i vv = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + 8 * i)), zero), k128);
    const __m128i bT = _mm_mullo_epi16(uu, _mm_set1_epi16(kBlueU));
    const __m128i gT = _mm_adds_epi16(_mm_mullo_epi16(uu, _mm_set1_epi16(kGreenU)), _mm_mullo_epi16(vv, _mm_set1_epi16(kGreenV)));
    const __m128i rT = _mm_mullo_epi16(vv, _mm_set1_epi16(kRedV));
    const __m128i y16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 16 * i));
    const __m128i cLo = _mm_mullo_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(y16, zero), k16), k74);
    const __m128i cHi = _mm_mullo_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(y16, zero), k16), k74);
    const __m128i b = _mm_packus_epi16(_mm_srai_epi16(_mm_adds_epi16(cLo, _mm_unpacklo_epi16(bT, bT)), 6),
                                       _mm_srai_epi16(_mm_adds_epi16(cHi, _mm_unpackhi_epi16(bT, bT)), 6));
    const __m128i g = _mm_packus_epi16(_mm_srai_epi16(_mm_subs_epi16(cLo, _mm_unpacklo_epi16(gT, gT)), 6),
                                       _mm_srai_epi16(_mm_subs_epi16(cHi, _mm_unpackhi_epi16(gT, gT)), 6));
    const __m128i r = _mm_packus_epi16(_mm_srai_epi16(_mm_adds_epi16(cLo, _mm_unpacklo_epi16(rT, rT)), 6),
                                       _mm_srai_epi16(_mm_adds_epi16(cHi, _mm_unpackhi_epi16(rT, rT)), 6));
    // Interleaving B with G and R with 0xFF, then those pairs, puts each pixel in memory as B, G,
    // R, 0xFF, which on x86 is the 32-bit value 0xFFRRGGBB the scalar form writes.
    const __m128i bgLo = _mm_unpacklo_epi8(b, g), bgHi = _mm_unpackhi_epi8(b, g);
    const __m128i raLo = _mm_unpacklo_epi8(r, alpha), raHi = _mm_unpackhi_epi8(r, alpha);
    __m128i* out = reinterpret_cast<__m128i*>(dst + 16 * i);
    // The low halves give pixels 0-3 and 4-7, the high halves 8-11 and 12-15.
    _mm_storeu_si128(out, _mm_unpacklo_epi16(bgLo, raLo));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(bgLo, raLo));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(bgHi, raHi));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(bgHi, raHi));
  }
  return steps * 16;
}

// The same on 32 pixels: the lane-wise unpacks keep pixels 0-15 in the low
// lanes' halves and 16-31 in the high ones; the stores put them in order.
__attribute__((target("avx2"))) int YuvLineToRgb32Avx2(const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                                        uint32_t* dst, int width) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i k128 = _mm256_set1_epi16(128), k16 = _mm256_set1_epi16(16), k74 = _mm256_set1_epi16(kLuma);
  const __m256i alpha = _mm256_set1_epi8(char(0xFF));
  // Whole 32-pixel steps only; width / 32 * 32 is returned.
  const int steps = width / 32;
  for (int i = 0; i < steps; ++i) {
    // Sixteen chroma samples widened across the register: lane 0 serves pixels 0-15, lane 1 pixels
    // 16-31, matching the lane split of the luma unpacks.
    const __m256i uu = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + 16 * i))), k128);
    const __m256i vv = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 16 * i))), k128);
    const __m256i bT = _mm256_mullo_epi16(uu, _mm256_set1_epi16(kBlueU));
    const __m256i gT = _mm256_adds_epi16(_mm256_mullo_epi16(uu, _mm256_set1_epi16(kGreenU)),
                                         _mm256_mullo_epi16(vv, _mm256_set1_epi16(kGreenV)));
    const __m256i rT = _mm256_mullo_epi16(vv, _mm256_set1_epi16(kRedV));
    const __m256i y32 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + 32 * i));
    const __m256i cLo = _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(y32, zero), k16), k74);
    const __m256i cHi = _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(y32, zero), k16), k74);
    const __m256i b = _mm256_packus_epi16(_mm256_srai_epi16(_mm256_adds_epi16(cLo, _mm256_unpacklo_epi16(bT, bT)), 6),
                                          _mm256_srai_epi16(_mm256_adds_epi16(cHi, _mm256_unpackhi_epi16(bT, bT)), 6));
    const __m256i g = _mm256_packus_epi16(_mm256_srai_epi16(_mm256_subs_epi16(cLo, _mm256_unpacklo_epi16(gT, gT)), 6),
                                          _mm256_srai_epi16(_mm256_subs_epi16(cHi, _mm256_unpackhi_epi16(gT, gT)), 6));
    const __m256i r = _mm256_packus_epi16(_mm256_srai_epi16(_mm256_adds_epi16(cLo, _mm256_unpacklo_epi16(rT, rT)), 6),
                                          _mm256_srai_epi16(_mm256_adds_epi16(cHi, _mm256_unpackhi_epi16(rT, rT)), 6));
    const __m256i bgLo = _mm256_unpacklo_epi8(b, g), bgHi = _mm256_unpackhi_epi8(b, g);
    const __m256i raLo = _mm256_unpacklo_epi8(r, alpha), raHi = _mm256_unpackhi_epi8(r, alpha);
    // o0 holds pixels 0-3 and 16-19, o1 4-7 and 20-23, o2 8-11 and 24-27, o3 12-15 and 28-31.
    const __m256i o0 = _mm256_unpacklo_epi16(bgLo, raLo), o1 = _mm256_unpackhi_epi16(bgLo, raLo);
    const __m256i o2 = _mm256_unpacklo_epi16(bgHi, raHi), o3 = _mm256_unpackhi_epi16(bgHi, raHi);
    __m256i* out = reinterpret_cast<__m256i*>(dst + 32 * i);
    // Selector 0x20 joins both operands' low lanes, 0x31 their high lanes, so the four stores
    // write pixels 0-7, 8-15, 16-23 and 24-31 in order.
    _mm256_storeu_si256(out, _mm256_permute2x128_si256(o0, o1, 0x20));
    _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(o2, o3, 0x20));
    _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(o0, o1, 0x31));
    _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(o2, o3, 0x31));
  }
  return steps * 32;
}

// out[x] = line[col[x]] for columns that climb by at most one per pixel
// (a line scaled up, or kept): each 8 outputs come from the 8 line pixels
// from their first column, put in place by one permute; a block whose
// columns spread wider is copied pixel by pixel. `line` may be read up to
// 7 pixels past the last column. Returns the pixels done.
__attribute__((target("avx2"))) int PickColumnsAvx2(const uint32_t* line, const int* col, uint32_t* out, int n) {
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    const int base = col[x];
    // Eight columns spanning at most eight neighbouring line pixels fit one register. Example:
    // columns 10,10,11,12,12,13,14,14 become indices 0,0,1,2,2,3,4,4 into line[10..17].
    if (col[x + 7] - base > 7) {
      for (int k = 0; k < 8; ++k) out[x + k] = line[col[x + k]];
      continue;
    }
    const __m256i idx =
        _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(col + x)), _mm256_set1_epi32(base));
    // Loads line[base] to line[base + 7], the read past the last column the caller leaves room
    // for.
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + base));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permutevar8x32_epi32(px, idx));
  }
  // Fewer than 8 pixels at the end are left to the caller.
  return x;
}
#endif

}  // namespace

// Converts one line to 32-bit pixels: AVX2 takes whole 32-pixel steps, SSE2 (for any SSE2, SSSE3
// or AVX2 path) whole 16-pixel steps of the rest, and the scalar loop what remains. Example: width
// 50 on AVX2 gives 32 + 16 vector pixels, then scalar pixels 48 and 49.
void YuvLineToRgb32(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t* dst, int width, PixelPath path) {
  if (!y || !u || !v || !dst || width <= 0) return;
  if (path > BestPixelPath()) path = BestPixelPath();
  int done = 0;
#if defined(__SSE2__)
  if (path == PixelPath::kAvx2) done = YuvLineToRgb32Avx2(y, u, v, dst, width);
  if (path >= PixelPath::kSse2)
    done += YuvLineToRgb32Sse2(y + done, u + done / 2, v + done / 2, dst + done, width - done);
#endif
  YuvLineToRgb32Scalar(y, u, v, dst, done, width);
}

// The whole destination as the window.
void ScalePictureToRgb32(const VideoPicture& pic, int sx, int sy, int sw, int sh, uint32_t* dst, int dstStride,
                         int dstW, int dstH, ScaleScratch& scratch) {
  ScalePictureToRgb32(pic, sx, sy, sw, sh, dst, dstStride, dstW, dstH, PixelRect{0, 0, dstW, dstH}, scratch);
}

// Scales the sw x sh part at (sx, sy) to dstW x dstH by nearest sample, writing only the window's
// pixels; dstStride counts 32-bit pixels. Bad sizes, a source part outside the picture or a window
// outside dst write nothing.
void ScalePictureToRgb32(const VideoPicture& pic, int sx, int sy, int sw, int sh, uint32_t* dst, int dstStride,
                         int dstW, int dstH, const PixelRect& window, ScaleScratch& scratch) {
  if (!dst || dstW <= 0 || dstH <= 0 || sw <= 0 || sh <= 0 || sx < 0 || sy < 0 || !pic.IsValid()) return;
  if (int64_t(sx) + sw > pic.width || int64_t(sy) + sh > pic.height || dstStride < dstW) return;
  const int wx = window.x, wy = window.y, ww = window.width, wh = window.height;
  if (ww <= 0 || wh <= 0 || wx < 0 || wy < 0 || int64_t(wx) + ww > dstW || int64_t(wy) + wh > dstH) return;
  const bool planar = IsPlanar(pic.order);
  // Planar lines are converted from an even column (`from`); the column map
  // counts from there.
  const int from = planar ? sx & ~1 : 0;
  const int count = sx + sw - from;
  // Scratch buffers only grow, so a ScaleScratch reused across calls stops allocating once it has
  // held the largest size.
  if (scratch.columns.size() < size_t(ww)) scratch.columns.resize(size_t(ww));
  // Room behind the line for the eight-pixel reads of PickColumnsAvx2.
  if (planar && scratch.line.size() < size_t(count) + 8) scratch.line.resize(size_t(count) + 8);
  // The window's columns: col[k] is the line pixel under output column wx + k.
  int* col = scratch.columns.data();
  // Output column X takes the source pixel under its centre, floor((2X + 1) * sw / (2 * dstW)).
  // Example: sw = 10, dstW = 4 maps columns 0-3 to 1, 3, 6 and 8, plus sx - from.
  for (int k = 0; k < ww; ++k) col[k] = sx - from + int((int64_t(2 * (wx + k) + 1) * sw) / (2 * int64_t(dstW)));
  // Scaled up (or kept), eight output pixels come from at most eight
  // neighbouring line pixels: one permute picks them.
  [[maybe_unused]] const bool pickBlocks = BestPixelPath() == PixelPath::kAvx2 && dstW >= sw;
  // -1 matches no row, so the window's first line is always converted.
  int lastRow = -1;
  for (int oy = wy; oy < wy + wh; ++oy) {
    uint32_t* out = dst + size_t(oy) * size_t(dstStride) + wx;
    // Rows use the same centre rule: sh = 2, dstH = 4 gives rows sy, sy, sy + 1, sy + 1, and each
    // repeat is copied instead of converted.
    const int row = sy + int((int64_t(2 * oy + 1) * sh) / (2 * int64_t(dstH)));
    if (row == lastRow) {
      // Scaled up: the line below shows the same source line.
      std::memcpy(out, out - dstStride, size_t(ww) * 4);
      continue;
    }
    lastRow = row;
    if (planar) {
      // The source line's part converted once (from an even column, so that
      // its chroma pairs stay whole), then each output pixel copied from the
      // pixel under it: cheaper than gathering the samples first, down as
      // well as up.
      const uint32_t* line = scratch.line.data();
      // Chroma comes from row / 2 at column from / 2; the even from keeps each pixel pair with its
      // chroma sample.
      YuvLineToRgb32(pic.Line(0, row) + from, pic.Line(1, row / 2) + from / 2, pic.Line(2, row / 2) + from / 2,
                     scratch.line.data(), count);
      int x = 0;
#if defined(__SSE2__)
      if (pickBlocks) x = PickColumnsAvx2(line, col, out, ww);
#endif
      // Finishes what PickColumnsAvx2 left, or every column when it is not used.
      for (; x < ww; ++x) out[x] = line[col[x]];
    } else {
      // Packed 24-bit lines need no conversion pass: each output pixel is built from the three
      // bytes at its column.
      const uint8_t* bgr = pic.RgbLine(row);
      for (int x = 0; x < ww; ++x) {
        const uint8_t* p = bgr + 3 * size_t(col[x]);
        out[x] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      }
    }
  }
}

// Uses the SSSE3 shuffle when the path allows it; SSE2 and scalar paths both take the scalar loop.
void Bgr24ToRgb32(const uint8_t* src, uint32_t* dst, int pixels, PixelPath path) {
  if (!src || !dst || pixels <= 0) return;
  if (path > BestPixelPath()) path = BestPixelPath();
#if defined(__SSE2__)
  if (path >= PixelPath::kSsse3) {
    Bgr24ToRgb32Ssse3(src, dst, pixels);
    return;
  }
#endif
  Bgr24ToRgb32Scalar(src, dst, pixels);
}

// Shows one field by copying lines over their partners in place, per layout as in the cases below.
void DoubleLines(uint8_t* picture, PlaneOrder order, int width, int height) {
  if (!picture || width <= 0 || height <= 0) return;
  auto pairs = [](uint8_t* plane, size_t line, int rows) {
    // Copies each even line r onto r + 1; with an odd row count the last line has no partner and
    // stays.
    for (int r = 0; r + 1 < rows; r += 2) std::memcpy(plane + size_t(r + 1) * line, plane + size_t(r) * line, line);
  };
  switch (order) {
    case PlaneOrder::kI420:
    case PlaneOrder::kYv12: {
      const size_t ySize = size_t(width) * height;
      pairs(picture, size_t(width), height);
      // The chroma planes are width / 2 by height / 2, the second starting ySize / 4 bytes after
      // the first.
      pairs(picture + ySize, size_t(width / 2), height / 2);
      pairs(picture + ySize + ySize / 4, size_t(width / 2), height / 2);
      break;
    }
    case PlaneOrder::kBgr24BottomUp:
      pairs(picture, size_t(width) * 3, height);
      break;
    case PlaneOrder::kBgr24TopDown: {
      const size_t line = size_t(width) * 3;
      // From the last memory line upward, line r onto r - 1: for an even height the kept lines are
      // 1, 3, ..., height - 1 counting from the top.
      for (int r = height - 1; r >= 1; r -= 2) std::memcpy(picture + size_t(r - 1) * line, picture + size_t(r) * line, line);
      break;
    }
  }
}

// Packs three planes with their own strides into one I420 buffer: Y width x height, then U and V
// at half size rounded up. Example: 721 x 481 gives chroma planes of 361 x 241.
void PackI420(const uint8_t* const plane[3], const int32_t stride[3], int width, int height, bool doubleLines,
              uint8_t* out) {
  if (!out || width <= 0 || height <= 0) return;
  const int cw = (width + 1) / 2, ch = (height + 1) / 2;
  auto pack = [doubleLines](uint8_t* dst, const uint8_t* src, size_t srcStride, size_t line, int rows) {
    // A plane whose stride equals its line length is copied in one block; doubling needs the
    // per-line loop.
    if (!doubleLines && srcStride == line) {
      std::memcpy(dst, src, line * size_t(rows));
      return;
    }
    for (int r = 0; r < rows; ++r) {
      // The odd line of a pair is its even line again.
      const int from = doubleLines && (r & 1) ? r - 1 : r;
      std::memcpy(dst + size_t(r) * line, src + size_t(from) * srcStride, line);
    }
  };
  pack(out, plane[0], size_t(stride[0]), size_t(width), height);
  // U follows Y directly and V follows U, with no padding between planes.
  uint8_t* u = out + size_t(width) * height;
  pack(u, plane[1], size_t(stride[1]), size_t(cw), ch);
  pack(u + size_t(cw) * ch, plane[2], size_t(stride[2]), size_t(cw), ch);
}

// Scales the first three bytes of each 4-byte pixel by the fourth as (x * a + 1) >> 8 and stores
// them in reversed order, byte 0 receiving scaled byte 2 and byte 2 scaled byte 0; the fourth byte
// is kept. Example: x = 200, a = 128 gives 25601 >> 8 = 100.
void PremultiplyRgba(uint8_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return;
  const long n = long(width) * height;
  for (long i = 0; i < n; ++i) {
    uint8_t* p = pixels + 4 * i;
    const unsigned r = p[0], g = p[1], b = p[2], a = p[3];
    p[0] = uint8_t((b * a + 1) >> 8);
    p[1] = uint8_t((g * a + 1) >> 8);
    p[2] = uint8_t((r * a + 1) >> 8);
  }
}

}  // namespace vidarc
