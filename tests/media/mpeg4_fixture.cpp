/*
 * Builds MPEG-4 test material. It makes a moving synthetic I420 sequence, encodes it and decodes
 * it with the stream generator, measures PSNR, and cuts headers. Encode hands all sources to the
 * encoder at once, so sources[n] matches packets[n] only when each frame yields one packet.
 */
#include "mpeg4_fixture.h"

#include <cmath>
#include <cstring>

#include "mpeg4gen.h"

namespace fixture {

std::vector<uint8_t> Source(int w, int h, int n) {
  // The I420 layout is Y (w*h), then U at offset w*h, then V at w*h*5/4. For 352x240 that is
  // 84480, 105600 and 126720 bytes in total.
  std::vector<uint8_t> p(size_t(w) * h * 3 / 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p[size_t(y) * w + x] = uint8_t(128 + 60 * std::sin((x + 3 * n) / 9.0) * std::cos((y - 2 * n) / 13.0));
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x) {
      p[size_t(w) * h + size_t(y) * (w / 2) + x] = uint8_t(100 + x / 4);
      p[size_t(w) * h * 5 / 4 + size_t(y) * (w / 2) + x] = uint8_t(150 - y / 3);
    }
  return p;
}

Encoded Encode(int w, int h, int frames) {
  Encoded e;
  for (int n = 0; n < frames; ++n) e.sources.push_back(Source(w, h, n));
  e.packets = streamgen::EncodeMpeg4(e.sources, w, h, 6).packets;
  return e;
}

std::vector<std::vector<uint8_t>> ReferenceDecode(const std::vector<std::vector<uint8_t>>& packets, int w, int h) {
  return streamgen::DecodeMpeg4(packets, w, h);
}

double Psnr(const uint8_t* a, const uint8_t* b, size_t n) {
  double se = 0;
  for (size_t i = 0; i < n; ++i) se += double(a[i] - b[i]) * double(a[i] - b[i]);
  // Identical planes would give an infinite ratio, so 99 stands for a perfect match.
  if (se == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 * double(n) / se);
}

std::vector<uint8_t> StripHeaders(const std::vector<uint8_t>& p) { return streamgen::CutToPicture(p); }

}  // namespace fixture
