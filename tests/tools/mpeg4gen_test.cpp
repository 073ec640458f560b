// The MPEG-4 test streams: the layer header FFmpeg's encoder writes must
// declare what the client's own template declares (the recorder cuts the
// encoder's header away and the client puts its template in its place), the
// cut must leave the picture start code first, and the cut stream behind the
// template must decode on xvidcore as FFmpeg decodes the original.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "h264pcm.h"
#include "media/decode/mpeg4decoder.h"
#include "mpeg4gen.h"
#include "platform/library.h"

namespace streamgen {
namespace {

// The layout each decode reports (MPEG-4 pictures are always YV12).
vidarc::PlaneOrder g_order;

// The fields of a video object layer header that decide how the pictures
// behind it are read.
struct Layer {
  bool found = false;
  int verid = 1, objectType = 0, lowDelay = -1, shape = -1, timeResolution = 0, fixedRate = -1;
  int width = 0, height = 0, interlaced = -1, obmcDisable = -1, sprite = -1, not8Bit = -1, quantType = -1;
  int loadIntra = 0, loadInter = 0, quarterSample = 0, complexityDisable = -1, resyncDisable = -1;
  int dataPartitioned = -1, newpred = 0, reducedResolution = 0, scalability = -1;
};

class BitReader {
 public:
  BitReader(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
  uint32_t Get(int bits) {
    uint32_t v = 0;
    for (int i = 0; i < bits; ++i) {
      const size_t byte = m_pos / 8;
      const int bit = byte < m_n ? (m_p[byte] >> (7 - m_pos % 8)) & 1 : 0;
      if (byte >= m_n) m_over = true;
      v = (v << 1) | uint32_t(bit);
      ++m_pos;
    }
    return v;
  }
  bool Over() const { return m_over; }

 private:
  const uint8_t* m_p;
  size_t m_n;
  size_t m_pos = 0;
  bool m_over = false;
};

Layer ParseLayer(const std::vector<uint8_t>& data) {
  Layer l;
  size_t at = 0;
  while (at + 4 <= data.size() && !(data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1 &&
                                    (data[at + 3] & 0xF0) == 0x20))
    ++at;
  if (at + 4 > data.size()) return l;
  BitReader b(data.data() + at + 4, data.size() - at - 4);
  b.Get(1);  // random_accessible_vol
  l.objectType = int(b.Get(8));
  if (b.Get(1)) {
    l.verid = int(b.Get(4));
    b.Get(3);
  }
  if (b.Get(4) == 15) b.Get(16);  // extended pixel aspect ratio
  if (b.Get(1)) {
    b.Get(2);  // chroma format
    l.lowDelay = int(b.Get(1));
    if (b.Get(1)) b.Get(79);  // VBV parameters with their markers
  }
  l.shape = int(b.Get(2));
  if (l.shape != 0) return l;  // only rectangular layers are read here
  b.Get(1);
  l.timeResolution = int(b.Get(16));
  b.Get(1);
  l.fixedRate = int(b.Get(1));
  if (l.fixedRate) {
    int bits = 1;
    while ((1 << bits) < l.timeResolution) ++bits;
    b.Get(bits);
  }
  b.Get(1);
  l.width = int(b.Get(13));
  b.Get(1);
  l.height = int(b.Get(13));
  b.Get(1);
  l.interlaced = int(b.Get(1));
  l.obmcDisable = int(b.Get(1));
  l.sprite = int(b.Get(l.verid == 1 ? 1 : 2));
  if (l.sprite) return l;
  l.not8Bit = int(b.Get(1));
  if (l.not8Bit) return l;
  l.quantType = int(b.Get(1));
  if (l.quantType) {
    l.loadIntra = int(b.Get(1));
    if (l.loadIntra) return l;
    l.loadInter = int(b.Get(1));
    if (l.loadInter) return l;
  }
  if (l.verid != 1) l.quarterSample = int(b.Get(1));
  l.complexityDisable = int(b.Get(1));
  if (!l.complexityDisable) return l;
  l.resyncDisable = int(b.Get(1));
  l.dataPartitioned = int(b.Get(1));
  if (l.dataPartitioned) b.Get(1);
  if (l.verid != 1) {
    l.newpred = int(b.Get(1));
    if (l.newpred) return l;
    l.reducedResolution = int(b.Get(1));
  }
  l.scalability = int(b.Get(1));
  l.found = !b.Over();
  return l;
}

double Psnr(const uint8_t* a, const uint8_t* b, size_t n) {
  double se = 0;
  for (size_t i = 0; i < n; ++i) se += double(a[i] - b[i]) * double(a[i] - b[i]);
  if (se == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 * double(n) / se);
}

struct Size {
  int w, h;
};
void PrintTo(const Size& s, std::ostream* os) { *os << s.w << "x" << s.h; }
std::string SizeName(const testing::TestParamInfo<Size>& i) {
  return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
}

class Mpeg4GenSize : public testing::TestWithParam<Size> {};

TEST_P(Mpeg4GenSize, EncoderLayerDeclaresWhatTheClientTemplateDeclares) {
  const Size s = GetParam();
  const auto stream = Mpeg4TestLoop(2, s.w, s.h, 3, 3);
  ASSERT_EQ(stream->packets.size(), 3u) << "FFmpeg's mpeg4 encoder";
  const Layer enc = ParseLayer(stream->packets[0]);
  uint8_t head[vidarc::kVolHeaderSize];
  vidarc::MakeVolHeader(s.w, s.h, head);
  const Layer tpl = ParseLayer(std::vector<uint8_t>(head, head + sizeof head));
  ASSERT_TRUE(enc.found);
  ASSERT_TRUE(tpl.found);
  EXPECT_EQ(enc.lowDelay == -1 ? 1 : enc.lowDelay, tpl.lowDelay);
  EXPECT_EQ(enc.shape, tpl.shape);
  EXPECT_EQ(enc.timeResolution, tpl.timeResolution);
  EXPECT_EQ(enc.width, s.w);
  EXPECT_EQ(enc.height, s.h);
  EXPECT_EQ(tpl.width, s.w);
  EXPECT_EQ(tpl.height, s.h);
  EXPECT_EQ(enc.interlaced, tpl.interlaced);
  EXPECT_EQ(tpl.interlaced, s.h == 480 || s.h == 576 ? 1 : 0);
  EXPECT_EQ(enc.obmcDisable, tpl.obmcDisable);
  EXPECT_EQ(enc.sprite, tpl.sprite);
  EXPECT_EQ(enc.not8Bit, tpl.not8Bit);
  EXPECT_EQ(enc.quantType, tpl.quantType);
  EXPECT_EQ(enc.loadIntra, tpl.loadIntra);
  EXPECT_EQ(enc.loadInter, tpl.loadInter);
  EXPECT_EQ(enc.quarterSample, tpl.quarterSample);
  EXPECT_EQ(enc.complexityDisable, tpl.complexityDisable);
  EXPECT_EQ(enc.resyncDisable, tpl.resyncDisable);
  EXPECT_EQ(enc.dataPartitioned, tpl.dataPartitioned);
  EXPECT_EQ(enc.newpred, tpl.newpred);
  EXPECT_EQ(enc.reducedResolution, tpl.reducedResolution);
  EXPECT_EQ(enc.scalability, tpl.scalability);
}

// The cut stream with the client's template in front of its first picture,
// on xvidcore, against FFmpeg's decode of the stream as the encoder wrote it.
TEST_P(Mpeg4GenSize, CutStreamBehindTheTemplateDecodesOnXvidAsOnFfmpeg) {
  const Size s = GetParam();
  vidarc::HMODULE xvid = vidarc::LoadLibrary("mp4core.dll");
  if (!xvid) GTEST_SKIP() << "xvidcore (libxvidcore.so.4) is not installed";
  constexpr int frames = 8;
  const auto stream = Mpeg4TestLoop(5, s.w, s.h, frames, 4);
  ASSERT_EQ(stream->packets.size(), size_t(frames));
  const auto ref = DecodeMpeg4(stream->packets, s.w, s.h);
  ASSERT_EQ(ref.size(), size_t(frames));
  vidarc::CMpeg4Decoder dec(xvid);
  ASSERT_TRUE(dec.Open());
  std::vector<uint8_t> frame(vidarc::kFrameBufferBytes, 0);
  std::vector<uint8_t> buf(vidarc::kFrameBufferBytes + vidarc::kDecodePadding, 0);
  const size_t ys = size_t(s.w) * s.h, cs = ys / 4;
  for (int n = 0; n < frames; ++n) {
    SCOPED_TRACE(n);
    const auto data = CutToPicture(stream->packets[size_t(n)]);
    size_t len = n == 0 ? dec.StreamHeader(s.w, s.h, data.data(), data.size(), buf.data(), buf.size()) : 0;
    ASSERT_EQ(len, n == 0 ? vidarc::kVolHeaderSize : 0u);
    std::memcpy(buf.data() + len, data.data(), data.size());
    len += data.size();
    std::memset(buf.data() + len, 0, vidarc::kDecodePadding);
    ASSERT_TRUE(dec.Decode(buf.data(), len, s.w, s.h, frame.data(), &g_order));
    const uint8_t* r = ref[size_t(n)].data();
    EXPECT_GT(Psnr(frame.data(), r, ys), 40.0) << "Y";
    EXPECT_GT(Psnr(frame.data() + ys, r + ys + cs, cs), 40.0) << "V";
    EXPECT_GT(Psnr(frame.data() + ys + cs, r + ys, cs), 40.0) << "U";
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Mpeg4GenSize,
                         testing::Values(Size{352, 240}, Size{176, 144}, Size{704, 480}, Size{720, 576}), SizeName);

TEST(Mpeg4Gen, TestLoopHasItsKeyFramesAndCutsToThePicture) {
  constexpr int w = 176, h = 144, frames = 12, key = 5;
  const auto a = Mpeg4TestLoop(3, w, h, frames, key);
  ASSERT_EQ(a->packets.size(), size_t(frames));
  ASSERT_EQ(a->key.size(), size_t(frames));
  for (int i = 0; i < frames; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a->key[size_t(i)], i % key == 0);
    const auto cut = CutToPicture(a->packets[size_t(i)]);
    ASSERT_GE(cut.size(), 5u);
    EXPECT_EQ(std::vector<uint8_t>(cut.begin(), cut.begin() + 4), (std::vector<uint8_t>{0, 0, 1, 0xB6}));
    // The picture coding type: 0 intra, 1 predicted.
    EXPECT_EQ(cut[4] >> 6, i % key == 0 ? 0 : 1);
    // Key frames lose the encoder's headers, the others had none.
    EXPECT_EQ(cut.size() < a->packets[size_t(i)].size(), i % key == 0);
    EXPECT_FALSE(ParseLayer(cut).found);
  }
  // Kept: the same stream for the same request, another one per channel.
  EXPECT_EQ(Mpeg4TestLoop(3, w, h, frames, key), a);
  const auto other = Mpeg4TestLoop(4, w, h, frames, key);
  EXPECT_NE(other->packets[0], a->packets[0]);
  // FFmpeg's decode is the test picture, closely.
  const auto pics = DecodeMpeg4(a->packets, w, h);
  ASSERT_EQ(pics.size(), size_t(frames));
  std::vector<uint8_t> src;
  for (int i = 0; i < frames; ++i) {
    DrawTestPicture(3, i, w, h, src);
    EXPECT_GT(Psnr(pics[size_t(i)].data(), src.data(), src.size()), 30.0) << i;
  }
  // A packet without a picture start code is left whole.
  const std::vector<uint8_t> none = {1, 2, 3, 0, 0, 1};
  EXPECT_EQ(CutToPicture(none), none);
}

TEST(Mpeg4Gen, RefusesSizesItCannotEncode) {
  std::vector<std::vector<uint8_t>> pics(2, std::vector<uint8_t>(100 * 100 * 3 / 2, 128));
  EXPECT_TRUE(EncodeMpeg4(pics, 100, 100, 1).packets.empty());
  EXPECT_TRUE(EncodeMpeg4(pics, 64, 64, 0).packets.empty());
  // Too few bytes for the size.
  EXPECT_TRUE(EncodeMpeg4(pics, 176, 144, 1).packets.empty());
}

}  // namespace
}  // namespace streamgen
