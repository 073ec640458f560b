#pragma once
// Picture likeness for tests that compare a decoded picture with FFmpeg's
// decode of the same bytes (lossy codecs decode within rounding, not to
// the byte).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fakes {

inline double Psnr(const uint8_t* a, const uint8_t* b, size_t n) {
  double se = 0;
  for (size_t i = 0; i < n; ++i) se += double(a[i] - b[i]) * double(a[i] - b[i]);
  if (se == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 * double(n) / se);
}

// The weakest of the three planes of two I420 pictures of w x h (0 when
// either is short).
inline double PlanesPsnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h) {
  const size_t ys = size_t(w) * size_t(h), cs = ys / 4;
  if (a.size() < ys + 2 * cs || b.size() < ys + 2 * cs) return 0;
  return std::min({Psnr(a.data(), b.data(), ys), Psnr(a.data() + ys, b.data() + ys, cs),
                   Psnr(a.data() + ys + cs, b.data() + ys + cs, cs)});
}

}  // namespace fakes
