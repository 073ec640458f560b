// The MPEG-4 path on xvidcore: the layer header template and a stream made by
// FFmpeg's encoder, its own headers stripped as the recorder's are, decoded
// against FFmpeg's decode of the original.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include "media/mpeg4decoder.h"
#include "platform/library.h"

namespace {

using vidarc::CMpeg4Decoder;
using vidarc::kVolHeaderSize;

struct VolCase {
  int w, h;
  uint8_t b23, b24, b25, b26, b27;
};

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
                                         VolCase{176, 144, 0x0A, 0x0B, 0x08, 0x24, 0x28}));

TEST(Mpeg4Header, OnlyAKeyFrameStartingWithZeroGetsTheTemplate) {
  CMpeg4Decoder d(nullptr);
  uint8_t out[64];
  const uint8_t zero[] = {0x00, 0x00, 0x01, 0xB6};
  const uint8_t own[] = {0x12, 0x00, 0x01, 0xB6};
  EXPECT_EQ(d.StreamHeader(352, 240, zero, sizeof zero, out, sizeof out), kVolHeaderSize);
  EXPECT_EQ(d.StreamHeader(352, 240, own, sizeof own, out, sizeof out), 0u);
  EXPECT_EQ(d.StreamHeader(352, 240, zero, sizeof zero, out, 10), 0u);
  // Without the library nothing opens and nothing is decoded.
  EXPECT_FALSE(d.Open());
  std::vector<uint8_t> frame(vidarc::kFrameBufferSize);
  EXPECT_FALSE(d.Decode(zero, sizeof zero, 352, 240, frame.data()));
}

// FFmpeg's mpeg4 encoder with what the template declares: MPEG quantisation,
// no resync markers, no B pictures, time increment resolution 30000.
struct Encoded {
  std::vector<std::vector<uint8_t>> packets;
  std::vector<std::vector<uint8_t>> sources;  // I420
};

std::vector<uint8_t> Source(int w, int h, int n) {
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
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) return e;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->width = w;
  c->height = h;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->time_base = AVRational{1001, 30000};
  c->gop_size = 6;
  c->max_b_frames = 0;
  c->flags |= AV_CODEC_FLAG_QSCALE;
  c->global_quality = FF_QP2LAMBDA * 3;
  av_opt_set_int(c->priv_data, "mpeg_quant", 1, 0);
  if (avcodec_open2(c, codec, nullptr) < 0) {
    avcodec_free_context(&c);
    return e;
  }
  AVFrame* f = av_frame_alloc();
  f->format = c->pix_fmt;
  f->width = w;
  f->height = h;
  av_frame_get_buffer(f, 0);
  AVPacket* pkt = av_packet_alloc();
  auto drain = [&] {
    while (avcodec_receive_packet(c, pkt) == 0) {
      e.packets.emplace_back(pkt->data, pkt->data + pkt->size);
      av_packet_unref(pkt);
    }
  };
  for (int n = 0; n < frames; ++n) {
    auto src = Source(w, h, n);
    av_frame_make_writable(f);
    for (int y = 0; y < h; ++y) std::memcpy(f->data[0] + y * f->linesize[0], &src[size_t(y) * w], w);
    for (int y = 0; y < h / 2; ++y) {
      std::memcpy(f->data[1] + y * f->linesize[1], &src[size_t(w) * h + size_t(y) * (w / 2)], w / 2);
      std::memcpy(f->data[2] + y * f->linesize[2], &src[size_t(w) * h * 5 / 4 + size_t(y) * (w / 2)], w / 2);
    }
    f->pts = n;
    avcodec_send_frame(c, f);
    drain();
    e.sources.push_back(std::move(src));
  }
  avcodec_send_frame(c, nullptr);
  drain();
  av_packet_free(&pkt);
  av_frame_free(&f);
  avcodec_free_context(&c);
  return e;
}

// FFmpeg's own decode of the original packets, as I420.
std::vector<std::vector<uint8_t>> ReferenceDecode(const std::vector<std::vector<uint8_t>>& packets, int w, int h) {
  std::vector<std::vector<uint8_t>> out;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->flags |= AV_CODEC_FLAG_LOW_DELAY;
  avcodec_open2(c, codec, nullptr);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* f = av_frame_alloc();
  auto take = [&] {
    while (avcodec_receive_frame(c, f) == 0) {
      std::vector<uint8_t> p(size_t(w) * h * 3 / 2);
      for (int y = 0; y < h; ++y) std::memcpy(&p[size_t(y) * w], f->data[0] + y * f->linesize[0], w);
      for (int y = 0; y < h / 2; ++y) {
        std::memcpy(&p[size_t(w) * h + size_t(y) * (w / 2)], f->data[1] + y * f->linesize[1], w / 2);
        std::memcpy(&p[size_t(w) * h * 5 / 4 + size_t(y) * (w / 2)], f->data[2] + y * f->linesize[2], w / 2);
      }
      out.push_back(std::move(p));
      av_frame_unref(f);
    }
  };
  for (const auto& data : packets) {
    std::vector<uint8_t> padded(data);
    padded.resize(data.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    pkt->data = padded.data();
    pkt->size = int(data.size());
    avcodec_send_packet(c, pkt);
    take();
  }
  avcodec_send_packet(c, nullptr);
  take();
  av_frame_free(&f);
  av_packet_free(&pkt);
  avcodec_free_context(&c);
  return out;
}

double Psnr(const uint8_t* a, const uint8_t* b, size_t n) {
  double se = 0;
  for (size_t i = 0; i < n; ++i) se += double(a[i] - b[i]) * double(a[i] - b[i]);
  if (se == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 * double(n) / se);
}

// Cuts everything in front of the picture start code, as the recorder sends.
std::vector<uint8_t> StripHeaders(const std::vector<uint8_t>& p) {
  for (size_t i = 0; i + 3 < p.size(); ++i)
    if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1 && p[i + 3] == 0xB6) return {p.begin() + long(i), p.end()};
  return p;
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
  std::vector<uint8_t> frame(vidarc::kFrameBufferSize, 0);
  std::vector<uint8_t> buf(vidarc::kFrameBufferSize + vidarc::kDecodePadding, 0);
  for (int n = 0; n < frames; ++n) {
    SCOPED_TRACE(n);
    const auto data = StripHeaders(enc.packets[size_t(n)]);
    ASSERT_EQ(data[0], 0);
    size_t len = 0;
    if (n == 0) len = dec.StreamHeader(w, h, data.data(), data.size(), buf.data(), buf.size());
    ASSERT_EQ(len, n == 0 ? kVolHeaderSize : 0u);
    std::memcpy(buf.data() + len, data.data(), data.size());
    len += data.size();
    std::memset(buf.data() + len, 0, vidarc::kDecodePadding);
    ASSERT_TRUE(dec.Decode(buf.data(), len, w, h, frame.data()));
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
  std::vector<uint8_t> frame(vidarc::kFrameBufferSize + 16, 0xAB);
  std::vector<uint8_t> buf(4096, 0);
  // A picture before any layer header: not handed to the decoder at all.
  const uint8_t vop[] = {0x00, 0x00, 0x01, 0xB6, 0x10, 0x20, 0x30};
  std::memcpy(buf.data(), vop, sizeof vop);
  EXPECT_FALSE(dec.Decode(buf.data(), sizeof vop, 352, 240, frame.data()));
  // A layer of 1920 x 1088 does not fit the frame buffer: refused, also for
  // the pictures that follow it.
  vidarc::MakeVolHeader(1920, 1088, buf.data());
  std::memcpy(buf.data() + kVolHeaderSize, vop, sizeof vop);
  EXPECT_FALSE(dec.Decode(buf.data(), kVolHeaderSize + sizeof vop, 1920, 1088, frame.data()));
  std::memcpy(buf.data(), vop, sizeof vop);
  EXPECT_FALSE(dec.Decode(buf.data(), sizeof vop, 1920, 1088, frame.data()));
  EXPECT_EQ(frame[vidarc::kFrameBufferSize], 0xAB);
}

}  // namespace
