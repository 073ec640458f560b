// The H.264 decoder library as the program uses it: loaded by name from
// beside the program, fed our parameter sets and streams whose pixels are
// known exactly.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "h264_fixture.h"
#include "platform/h264dec/h264dec.h"
#include "media/decode/h264header.h"
#include "platform/library.h"

namespace {

std::vector<uint8_t> Headers(int w, int h) {
  vidarc::CH264HeaderWriter hw;
  uint8_t buf[vidarc::CH264HeaderWriter::kMaxHeaderLength];
  size_t n = 0;
  EXPECT_TRUE(hw.MakeHeaders(w, h, buf, sizeof buf, &n));
  return {buf, buf + n};
}

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class H264Library : public testing::Test {
 protected:
  void SetUp() override {
    m_module = vidarc::LoadLibrary("H264_D1.dll");
    ASSERT_NE(m_module, nullptr) << "libH264_D1.so beside the test program";
    m_init = reinterpret_cast<PT_H264dec_Init_t>(vidarc::GetProcAddress(m_module, "PT_H264dec_Init"));
    m_get = reinterpret_cast<PT_H264dec_GetOneFrame_t>(vidarc::GetProcAddress(m_module, "PT_H264dec_GetOneFrame"));
    m_uninit = reinterpret_cast<PT_H264dec_Uninit_t>(vidarc::GetProcAddress(m_module, "PT_H264dec_Uninit"));
    ASSERT_TRUE(m_init && m_get && m_uninit);
    std::memset(m_block, 0, sizeof m_block);
    m_out.assign(kH264OutputCapacity, 0xEE);
  }
  void TearDown() override {
    if (m_uninit) m_uninit(m_block);
    vidarc::FreeLibrary(m_module);
  }
  void Open(int32_t format) {
    std::memcpy(m_block + kH264BlockOneWord, "\1\0\0\0", 4);
    std::memcpy(m_block + kH264BlockFormatWord, &format, 4);
    ASSERT_EQ(m_init(m_block), 0);
    int32_t open;
    std::memcpy(&open, m_block + kH264BlockOpenWord, 4);
    EXPECT_NE(open, 0);
  }
  int Decode(const std::vector<uint8_t>& data) { return m_get(m_block, data.data(), int(data.size()), m_out.data()); }

  vidarc::HMODULE m_module = nullptr;
  PT_H264dec_Init_t m_init = nullptr;
  PT_H264dec_GetOneFrame_t m_get = nullptr;
  PT_H264dec_Uninit_t m_uninit = nullptr;
  alignas(8) uint8_t m_block[kH264BlockSize];
  std::vector<uint8_t> m_out;
};

TEST_F(H264Library, KeyFrameGivesItsExactPixelsInTheSameCall) {
  for (auto [w, h] : {std::pair{352, 240}, std::pair{720, 576}, std::pair{704, 480}}) {
    SCOPED_TRACE(w);
    std::fill(m_out.begin(), m_out.end(), 0xEE);
    Open(kH264OutI420);
    const auto pic = fixture::RandomPicture(w, h, uint32_t(w * h));
    ASSERT_EQ(Decode(Cat(Headers(w, h), fixture::IdrPcm(pic))), kH264Picture);
    const auto expect = fixture::I420(pic);
    EXPECT_TRUE(std::equal(expect.begin(), expect.end(), m_out.begin()));
    EXPECT_EQ(m_out[expect.size()], 0xEE) << "nothing written behind the picture";

    // Skipped P frames repeat the picture exactly.
    for (uint32_t f = 1; f <= 3; ++f) {
      std::fill(m_out.begin(), m_out.end(), 0);
      ASSERT_EQ(Decode(fixture::SkipP(w, h, f, 2 * f)), kH264Picture);
      EXPECT_TRUE(std::equal(expect.begin(), expect.end(), m_out.begin()));
    }
    m_uninit(m_block);
  }
}

TEST_F(H264Library, Bgr24OutputIsTopRowFirstInBlueGreenRed) {
  Open(kH264OutBgr24);
  // Top half white, bottom half pure-ish blue (BT.601 studio range).
  auto pic = fixture::FlatPicture(64, 32, 235, 128, 128);
  for (int y = 16; y < 32; ++y) std::memset(&pic.y[size_t(y) * 64], 41, 64);
  for (int y = 8; y < 16; ++y) {
    std::memset(&pic.u[size_t(y) * 32], 240, 32);
    std::memset(&pic.v[size_t(y) * 32], 110, 32);
  }
  ASSERT_EQ(Decode(Cat(Headers(64, 32), fixture::IdrPcm(pic))), kH264Picture);
  auto px = [&](int x, int y) { return &m_out[(size_t(y) * 64 + x) * 3]; };
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(px(10, 2)[c], 255, 2);
  EXPECT_NEAR(px(10, 28)[0], 255, 3);  // blue
  EXPECT_NEAR(px(10, 28)[1], 0, 3);
  EXPECT_NEAR(px(10, 28)[2], 0, 3);    // red
}

// The result contract: every case answers a final code, never "call again".
TEST_F(H264Library, ResultCodes) {
  const auto hdr = Headers(64, 32);
  const auto key = fixture::IdrPcm(fixture::RandomPicture(64, 32, 7));
  const auto big = Cat(Headers(736, 32), fixture::IdrPcm(fixture::RandomPicture(736, 32, 8)));
  const std::vector<uint8_t> junk(300, 0x5A);

  // Not opened: close, open again and call again.
  EXPECT_EQ(Decode(Cat(hdr, key)), kH264Reopen);
  Open(kH264OutI420);
  EXPECT_EQ(m_get(m_block, key.data(), 0, m_out.data()), kH264NoPicture);
  EXPECT_EQ(m_get(m_block, nullptr, 10, m_out.data()), kH264NoPicture);
  // A P frame before any key frame, parameter sets alone, junk: dropped.
  for (const auto& data : {fixture::SkipP(64, 32, 1, 2), hdr, junk}) {
    const int r = Decode(data);
    EXPECT_TRUE(r == kH264NoPicture || r == kH264BadData) << r;
  }
  // A picture wider than the frame buffer is refused without writing.
  std::fill(m_out.begin(), m_out.end(), 0xEE);
  EXPECT_EQ(Decode(big), kH264TooLarge);
  EXPECT_EQ(std::count(m_out.begin(), m_out.end(), 0xEE), long(m_out.size()));
  // The decoder goes on after all of that.
  EXPECT_EQ(Decode(Cat(hdr, key)), kH264Picture);
  // Closing clears the open word; a second close is harmless.
  m_uninit(m_block);
  int32_t open;
  std::memcpy(&open, m_block + kH264BlockOpenWord, 4);
  EXPECT_EQ(open, 0);
  m_uninit(m_block);
}

// Our parameter sets and the fixture are plain H.264: libavcodec on its own
// (not through our library) decodes them to the same pixels.
TEST(H264Fixture, IndependentDecoderAgrees) {
  const auto pic = fixture::RandomPicture(176, 144, 99);
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  ASSERT_NE(codec, nullptr);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ASSERT_EQ(avcodec_open2(ctx, codec, nullptr), 0);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* f = av_frame_alloc();
  int frames = 0;
  auto check = [&] {
    while (avcodec_receive_frame(ctx, f) == 0) {
      ++frames;
      ASSERT_EQ(f->width, 176);
      ASSERT_EQ(f->height, 144);
      for (int y = 0; y < 144; ++y)
        ASSERT_EQ(std::memcmp(f->data[0] + y * f->linesize[0], &pic.y[size_t(y) * 176], 176), 0);
      for (int y = 0; y < 72; ++y) {
        ASSERT_EQ(std::memcmp(f->data[1] + y * f->linesize[1], &pic.u[size_t(y) * 88], 88), 0);
        ASSERT_EQ(std::memcmp(f->data[2] + y * f->linesize[2], &pic.v[size_t(y) * 88], 88), 0);
      }
      av_frame_unref(f);
    }
  };
  for (const auto& unit : {Cat(Headers(176, 144), fixture::IdrPcm(pic)), fixture::SkipP(176, 144, 1, 2)}) {
    std::vector<uint8_t> padded(unit);
    padded.resize(unit.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    pkt->data = padded.data();
    pkt->size = int(unit.size());
    ASSERT_EQ(avcodec_send_packet(ctx, pkt), 0);
    check();
  }
  ASSERT_EQ(avcodec_send_packet(ctx, nullptr), 0);
  check();
  EXPECT_EQ(frames, 2);
  av_frame_free(&f);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
}

}  // namespace
