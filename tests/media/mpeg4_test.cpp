// The MPEG-4 path on xvidcore: the layer header template and a stream made by
// FFmpeg's encoder, its own headers stripped as the recorder's are, decoded
// against FFmpeg's decode of the original.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

#include "media/decode/mpeg4decoder.h"
#include "mpeg4_fixture.h"
#include "platform/library.h"

namespace {

// The layout each decode reports (MPEG-4 pictures are always YV12).
vidarc::PlaneOrder g_order;

using namespace fixture;
using vidarc::CMpeg4Decoder;
using vidarc::kVolHeaderSize;

// These are the bytes expected at offsets 23 to 27 for each size. The test also requires offsets 0
// to 22, 28 and 29 to stay the same for every size.
struct VolCase {
  int w, h;
  uint8_t b23, b24, b25, b26, b27;
};

// gtest calls this to print a case in failure messages, as its size.
void PrintTo(const VolCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class VolTest : public testing::TestWithParam<VolCase> {};

TEST_P(VolTest, RewritesSizeAndInterlaceBytes) {
  const VolCase& c = GetParam();
  uint8_t out[kVolHeaderSize];
  vidarc::MakeVolHeader(c.w, c.h, out);
  const uint8_t head[23] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x20, 0x02, 0x48, 0x0D, 0xC0,
                            0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x80, 0x00, 0x97, 0x53};
  EXPECT_EQ(std::memcmp(out, head, sizeof head), 0);
  EXPECT_EQ(out[23], c.b23);
  EXPECT_EQ(out[24], c.b24);
  EXPECT_EQ(out[25], c.b25);
  EXPECT_EQ(out[26], c.b26);
  EXPECT_EQ(out[27], c.b27);
  EXPECT_EQ(out[28], 0x8C);
  EXPECT_EQ(out[29], 0x1F);
}

INSTANTIATE_TEST_SUITE_P(Sizes, VolTest,
                         testing::Values(VolCase{704, 240, 0x0A, 0x2C, 0x08, 0x3C, 0x28},  // the template itself
                                         VolCase{352, 240, 0x0A, 0x16, 0x08, 0x3C, 0x28},
                                         VolCase{704, 480, 0x0A, 0x2C, 0x08, 0x78, 0x38},
                                         VolCase{720, 576, 0x0A, 0x2D, 0x08, 0x90, 0x38},
                                         VolCase{352, 288, 0x0A, 0x16, 0x08, 0x48, 0x28},
                                         VolCase{176, 144, 0x0A, 0x0B, 0x08, 0x24, 0x28}),
                         [](const testing::TestParamInfo<VolCase>& i) {
                           return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

TEST(Mpeg4Header, OnlyAKeyFrameStartingWithZeroGetsTheTemplate) {
  CMpeg4Decoder d(nullptr);
  uint8_t out[64];
  const uint8_t zero[] = {0x00, 0x00, 0x01, 0xB6};
  const uint8_t own[] = {0x12, 0x00, 0x01, 0xB6};
  // The template is written only when the data starts with a zero byte and the output has room;
  // otherwise the result is 0. An output of 10 bytes is too small, since the header reaches offset
  // 29.
  EXPECT_EQ(d.StreamHeader(352, 240, zero, sizeof zero, out, sizeof out), kVolHeaderSize);
  EXPECT_EQ(d.StreamHeader(352, 240, own, sizeof own, out, sizeof out), 0u);
  EXPECT_EQ(d.StreamHeader(352, 240, zero, sizeof zero, out, 10), 0u);
  // Without the library nothing opens and nothing is decoded.
  EXPECT_FALSE(d.Open());
  std::vector<uint8_t> frame(vidarc::kFrameBufferBytes);
  EXPECT_FALSE(d.Decode(zero, sizeof zero, 352, 240, frame.data(), &g_order));
}

TEST(Mpeg4Path, StrippedEncoderStreamDecodesCloseToFfmpeg) {
  constexpr int w = 352, h = 240, frames = 12;
  const Encoded enc = Encode(w, h, frames);
  ASSERT_EQ(enc.packets.size(), size_t(frames)) << "FFmpeg's mpeg4 encoder";
  const auto ref = ReferenceDecode(enc.packets, w, h);
  ASSERT_EQ(ref.size(), size_t(frames));
  // FFmpeg's decode is itself close to the source.
  EXPECT_GT(Psnr(ref[0].data(), enc.sources[0].data(), ref[0].size()), 30.0);

  CMpeg4Decoder dec(vidarc::LoadLibrary("mp4core.dll"));
  ASSERT_TRUE(dec.Open()) << "xvidcore (libxvidcore.so.4)";
  std::vector<uint8_t> frame(vidarc::kFrameBufferBytes, 0);
  std::vector<uint8_t> buf(vidarc::kFrameBufferBytes + vidarc::kDecodePadding, 0);
  for (int n = 0; n < frames; ++n) {
    SCOPED_TRACE(n);
    const auto data = StripHeaders(enc.packets[size_t(n)]);
    ASSERT_EQ(data[0], 0);
    size_t len = 0;
    // Only the first packet gets the layer header in front. Every packet is followed by zeroed
    // padding in case the decoder reads past its end.
    if (n == 0) len = dec.StreamHeader(w, h, data.data(), data.size(), buf.data(), buf.size());
    ASSERT_EQ(len, n == 0 ? kVolHeaderSize : 0u);
    std::memcpy(buf.data() + len, data.data(), data.size());
    len += data.size();
    std::memset(buf.data() + len, 0, vidarc::kDecodePadding);
    ASSERT_TRUE(dec.Decode(buf.data(), len, w, h, frame.data(), &g_order));
    // The frame buffer holds YV12: Y, then V, then U.
    const size_t ys = size_t(w) * h, cs = ys / 4;
    EXPECT_GT(Psnr(frame.data(), ref[size_t(n)].data(), ys), 40.0);
    EXPECT_GT(Psnr(frame.data() + ys, ref[size_t(n)].data() + ys + cs, cs), 40.0) << "V";
    EXPECT_GT(Psnr(frame.data() + ys + cs, ref[size_t(n)].data() + ys, cs), 40.0) << "U";
  }
  dec.Close();
}

TEST(Mpeg4Path, RefusesLayersThatDoNotFitOrBytesWithoutALayer) {
  CMpeg4Decoder dec(vidarc::LoadLibrary("mp4core.dll"));
  ASSERT_TRUE(dec.Open());
  // The 16 bytes of 0xAB past the frame buffer show whether any refused decode wrote beyond it.
  std::vector<uint8_t> frame(vidarc::kFrameBufferBytes + 16, 0xAB);
  std::vector<uint8_t> buf(4096, 0);
  // A picture before any layer header: not handed to the decoder at all.
  const uint8_t vop[] = {0x00, 0x00, 0x01, 0xB6, 0x10, 0x20, 0x30};
  std::memcpy(buf.data(), vop, sizeof vop);
  EXPECT_FALSE(dec.Decode(buf.data(), sizeof vop, 352, 240, frame.data(), &g_order));
  // A layer of 1920 x 1088 does not fit the frame buffer: refused, also for
  // the pictures that follow it.
  vidarc::MakeVolHeader(1920, 1088, buf.data());
  std::memcpy(buf.data() + kVolHeaderSize, vop, sizeof vop);
  EXPECT_FALSE(dec.Decode(buf.data(), kVolHeaderSize + sizeof vop, 1920, 1088, frame.data(), &g_order));
  std::memcpy(buf.data(), vop, sizeof vop);
  EXPECT_FALSE(dec.Decode(buf.data(), sizeof vop, 1920, 1088, frame.data(), &g_order));
  EXPECT_EQ(frame[vidarc::kFrameBufferBytes], 0xAB);
}

}  // namespace

namespace {

// Damaged pictures after a good start: every call stays inside the data and
// the frame buffer.
TEST(Mpeg4Path, DamagedPicturesStayInsideTheBuffers) {
  constexpr int w = 352, h = 240;
  const Encoded enc = Encode(w, h, 2);
  ASSERT_EQ(enc.packets.size(), 2u);
  CMpeg4Decoder dec(vidarc::LoadLibrary("mp4core.dll"));
  ASSERT_TRUE(dec.Open());
  std::vector<uint8_t> frame(vidarc::kFrameBufferBytes + 4096, 0xAB);
  std::vector<uint8_t> buf(8192 + vidarc::kDecodePadding, 0);
  const auto key = StripHeaders(enc.packets[0]);
  size_t len = dec.StreamHeader(w, h, key.data(), key.size(), buf.data(), buf.size());
  // The header and the intact key frame are decoded first, so the decoder has a layer and a
  // reference picture before the damaged pictures arrive.
  std::vector<uint8_t> first(buf.begin(), buf.begin() + long(len));
  first.insert(first.end(), key.begin(), key.end());
  ASSERT_TRUE(dec.Decode(first.data(), first.size(), w, h, frame.data(), &g_order));
  const auto p = StripHeaders(enc.packets[1]);
  uint32_t seed = 7;
  // A fixed seed makes the damage the same on every run. Each round flips 1 to 20 bytes and
  // truncates to 1..size bytes. Decode's result is ignored; only the 0xAB guard past the frame
  // buffer is checked.
  for (int i = 0; i < 300; ++i) {
    std::vector<uint8_t> damaged(p);
    for (int k = 0; k < 1 + i % 20; ++k) {
      seed = seed * 1664525u + 1013904223u;
      damaged[(seed >> 8) % damaged.size()] ^= uint8_t(seed >> 24);
    }
    damaged.resize(1 + (seed >> 4) % damaged.size());
    std::memcpy(buf.data(), damaged.data(), damaged.size());
    std::memset(buf.data() + damaged.size(), 0, vidarc::kDecodePadding);
    dec.Decode(buf.data(), damaged.size(), w, h, frame.data(), &g_order);
  }
  for (size_t i = vidarc::kFrameBufferBytes; i < frame.size(); ++i) ASSERT_EQ(frame[i], 0xAB) << i;
}

}  // namespace
