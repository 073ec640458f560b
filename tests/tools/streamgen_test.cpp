// The test-stream writer checked against FFmpeg's own H.264 decoder: the
// decoded pictures must equal the source pictures exactly.
#include "h264pcm.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <vector>

namespace streamgen {
namespace {

// Renders each byte as two upper-case hex digits and a space, so a mismatch prints readably; b
// holds those three characters plus the terminator.
std::string Hex(const std::vector<uint8_t>& v) {
  std::string s;
  char b[4];
  for (uint8_t x : v) {
    snprintf(b, sizeof b, "%02X ", x);
    s += b;
  }
  return s;
}

TEST(H264PcmWriter, ParameterSetsMatchTheKnownBytes) {
  EXPECT_EQ(Hex(H264PcmWriter(704, 480).ParameterSets()),
            "00 00 00 01 67 42 00 1E 9A 74 05 81 EC 80 00 00 00 01 68 CE 32 28 ");
  EXPECT_EQ(Hex(H264PcmWriter(352, 240).ParameterSets()),
            "00 00 00 01 67 42 00 1E 9A 74 0B 0F C8 00 00 00 01 68 CE 32 28 ");
}

// After two zero bytes, any byte of 3 or less gets a 03 put before it: 00 00 00 00 00 01 becomes
// 00 00 03 00 00 03 00 01, while the closing 00 00 04 stays as it is; the output starts with a
// four-byte start code and the given header byte.
TEST(MakeNal, InsertsEmulationPrevention) {
  EXPECT_EQ(Hex(MakeNal(0x65, {0, 0, 0, 0, 0, 1, 0, 0, 4})), "00 00 00 01 65 00 00 03 00 00 03 00 01 00 00 04 ");
}

class Decoder {
 public:
  Decoder() {
    const AVCodec* c = avcodec_find_decoder(AV_CODEC_ID_H264);
    ctx = avcodec_alloc_context3(c);
    // Low delay makes the decoder hand out each picture as soon as its packet is sent, so Decode
    // can receive right after one send.
    ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    avcodec_open2(ctx, c, nullptr);
    frame = av_frame_alloc();
    pkt = av_packet_alloc();
  }
  ~Decoder() {
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
  }
  // Decodes one access unit and copies the picture out as I420.
  bool Decode(const std::vector<uint8_t>& au, std::vector<uint8_t>& out) {
    std::vector<uint8_t> buf(au);
    // The decoder may read past the end of a packet, so the copy gets AV_INPUT_BUFFER_PADDING_SIZE
    // zero bytes that pkt->size leaves out.
    buf.resize(au.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    pkt->data = buf.data();
    pkt->size = int(au.size());
    if (avcodec_send_packet(ctx, pkt) < 0) return false;
    if (avcodec_receive_frame(ctx, frame) < 0) return false;
    int w = frame->width, h = frame->height;
    // Packed I420: a w x h luma plane, then two (w/2) x (h/2) chroma planes; for 352 x 240 that is
    // 84480 + 21120 + 21120 = 126720 bytes.
    out.resize(size_t(w) * h * 3 / 2);
    // Rows are copied one by one because linesize may be wider than the picture.
    for (int y = 0; y < h; ++y) memcpy(out.data() + y * w, frame->data[0] + y * frame->linesize[0], w);
    for (int p = 1; p <= 2; ++p)
      for (int y = 0; y < h / 2; ++y)
        memcpy(out.data() + size_t(w) * h + size_t(p - 1) * (w / 2) * (h / 2) + y * (w / 2),
               frame->data[p] + y * frame->linesize[p], w / 2);
    return true;
  }
  AVCodecContext* ctx;
  AVFrame* frame;
  AVPacket* pkt;
};

TEST(H264PcmWriter, FfmpegDecodesEveryPictureExactly) {
  for (auto [w, h] : {std::pair{352, 240}, std::pair{720, 576}}) {
    H264PcmWriter wr(w, h);
    Decoder dec;
    std::vector<uint8_t> prev, cur, got;
    for (int i = 0; i < 12; ++i) {
      DrawTestPicture(5, i, w, h, cur);
      std::vector<uint8_t> au;
      // Pictures 0 and 6 carry the parameter sets and a key frame; the others are P frames coded
      // against the previous picture.
      if (i % 6 == 0) {
        au = wr.ParameterSets();
        auto k = wr.KeyFrame(cur.data());
        au.insert(au.end(), k.begin(), k.end());
      } else {
        au = wr.PFrame(cur.data(), prev.data());
        EXPECT_LT(au.size(), size_t(w) * h / 4) << "a P frame sends only what moved";
      }
      ASSERT_TRUE(dec.Decode(au, got)) << w << "x" << h << " frame " << i;
      ASSERT_EQ(got.size(), cur.size());
      EXPECT_TRUE(got == cur) << w << "x" << h << " frame " << i;
      prev = cur;
    }
  }
}

TEST(DrawTestPicture, ChannelsDifferAndTheBoxMoves) {
  std::vector<uint8_t> a, b, c;
  DrawTestPicture(0, 0, 352, 240, a);
  DrawTestPicture(1, 0, 352, 240, b);
  DrawTestPicture(0, 1, 352, 240, c);
  EXPECT_NE(a, b);
  EXPECT_NE(a, c);
}

}  // namespace
}  // namespace streamgen

#include "g726gen.h"

namespace streamgen {
namespace {

TEST(G726Tone, WholeBlocksAtThreeBitsPerSample) {
  auto a = MakeG726Tone(0, 10);
  ASSERT_EQ(a.size(), size_t(10 * kAudioBlockBytes));
  auto b = MakeG726Tone(1, 10);
  EXPECT_NE(a, b);
  EXPECT_TRUE(MakeG726Tone(0, 0).empty());
}

}  // namespace
}  // namespace streamgen
