// The H.264 decoder library as the program uses it: loaded by name from
// beside the program, fed our parameter sets and streams whose pixels are
// known exactly.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "h264_fixture.h"
#include "platform/h264dec/h264dec.h"
#include "media/decode/h264decoder.h"
#include "media/decode/h264header.h"
#include "media/decode/pixel.h"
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
    m_view = reinterpret_cast<PT_H264dec_GetOneFrameView_t>(
        vidarc::GetProcAddress(m_module, "PT_H264dec_GetOneFrameView"));
    ASSERT_TRUE(m_init && m_get && m_uninit && m_view);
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
  int View(const std::vector<uint8_t>& data, H264Planes* v) { return m_view(m_block, data.data(), int(data.size()), v); }
  // The planes of a view, packed.
  static std::vector<uint8_t> Packed(const H264Planes& v) {
    std::vector<uint8_t> out;
    for (int p = 0; p < 3; ++p) {
      const int w = p ? (v.width + 1) / 2 : v.width, h = p ? (v.height + 1) / 2 : v.height;
      for (int r = 0; r < h; ++r) out.insert(out.end(), v.plane[p] + size_t(r) * v.stride[p], v.plane[p] + size_t(r) * v.stride[p] + w);
    }
    return out;
  }

  vidarc::HMODULE m_module = nullptr;
  PT_H264dec_Init_t m_init = nullptr;
  PT_H264dec_GetOneFrame_t m_get = nullptr;
  PT_H264dec_Uninit_t m_uninit = nullptr;
  PT_H264dec_GetOneFrameView_t m_view = nullptr;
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

// The view hands out the planes the copying call would have written, key
// and predicted pictures alike, and answers the same codes.
TEST_F(H264Library, ViewLendsThePlanesOfThePicture) {
  for (auto [w, h] : {std::pair{352, 240}, std::pair{720, 576}, std::pair{64, 32}}) {
    SCOPED_TRACE(w);
    Open(kH264OutBgr24);  // the output word is not the view's business
    const auto pic = fixture::RandomPicture(w, h, uint32_t(w + h));
    H264Planes v{};
    ASSERT_EQ(View(Cat(Headers(w, h), fixture::IdrPcm(pic)), &v), kH264Picture);
    EXPECT_EQ(v.width, w);
    EXPECT_EQ(v.height, h);
    EXPECT_GE(v.stride[0], w);
    EXPECT_EQ(Packed(v), fixture::I420(pic));
    ASSERT_EQ(View(fixture::SkipP(w, h, 1, 2), &v), kH264Picture);
    EXPECT_EQ(Packed(v), fixture::I420(pic));
    m_uninit(m_block);
  }
  H264Planes v{};
  const auto big = Cat(Headers(736, 32), fixture::IdrPcm(fixture::RandomPicture(736, 32, 8)));
  EXPECT_EQ(View(big, &v), kH264Reopen);  // not open
  Open(kH264OutI420);
  EXPECT_EQ(View(big, &v), kH264TooLarge);
  EXPECT_EQ(m_view(m_block, big.data(), int(big.size()), nullptr), kH264NoPicture);
  EXPECT_EQ(m_view(m_block, big.data(), 0, &v), kH264NoPicture);
}

// The program's decoder over the library: planar pictures come out as the
// library's copying call writes them, lines doubled in the same pass when
// asked; 24-bit output and a library without the view double nothing.
TEST_F(H264Library, DecoderDoublesLinesAsItCopies) {
  const int w = 352, h = 240;
  const auto pic = fixture::RandomPicture(w, h, 5);
  const auto key = Cat(Headers(w, h), fixture::IdrPcm(pic));
  const auto plain = fixture::I420(pic);
  auto doubled = plain;
  vidarc::DoubleLines(doubled.data(), vidarc::PlaneOrder::kI420, w, h);
  ASSERT_NE(doubled, plain);

  struct Case {
    bool rgb, withView, wanted, doubles;
  };
  for (const Case c : {Case{false, true, true, true}, Case{false, true, false, false}, Case{true, true, true, false},
                       Case{false, false, true, false}}) {
    SCOPED_TRACE(c.rgb * 100 + c.withView * 10 + c.wanted);
    auto f = vidarc::CH264Decoder::Lookup(m_module);
    ASSERT_NE(f.getOneFrameView, nullptr);
    if (!c.withView) f.getOneFrameView = nullptr;
    vidarc::CH264Decoder d(f, c.rgb);
    ASSERT_TRUE(d.Open());
    EXPECT_EQ(d.DoubleLinesOnOutput(c.wanted), c.doubles);
    std::vector<uint8_t> frame(vidarc::kFrameBufferBytes, 0xEE);
    vidarc::PlaneOrder order{};
    ASSERT_TRUE(d.Decode(key.data(), key.size(), w, h, frame.data(), &order));
    if (c.rgb) {
      EXPECT_EQ(order, vidarc::PlaneOrder::kBgr24TopDown);
      continue;
    }
    EXPECT_EQ(order, vidarc::PlaneOrder::kI420);
    const auto& expect = c.doubles ? doubled : plain;
    EXPECT_TRUE(std::equal(expect.begin(), expect.end(), frame.begin()));
    EXPECT_EQ(frame[expect.size()], 0xEE);
    // Asked no more, the next picture is whole again.
    d.DoubleLinesOnOutput(false);
    const auto p = fixture::SkipP(w, h, 1, 2);
    ASSERT_TRUE(d.Decode(p.data(), p.size(), w, h, frame.data(), &order));
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), frame.begin()));
  }
}

// The planes of a loan, packed.
std::vector<uint8_t> PackedLoan(const vidarc::PictureLoan& loan, int w, int h) {
  std::vector<uint8_t> out;
  for (int p = 0; p < 3; ++p) {
    const int pw = p ? w / 2 : w, ph = p ? h / 2 : h;
    for (int r = 0; r < ph; ++r) {
      const uint8_t* row = loan.plane[p] + size_t(r) * size_t(loan.stride[p]);
      out.insert(out.end(), row, row + pw);
    }
  }
  return out;
}

// A lent picture is the decoder's own picture, not a copy, and it stays as
// it was decoded while the decoder goes on with the next pictures, also
// after the decoder is closed. (The planes of a view do not: the decoder
// writes later pictures into them, which is what a loan must prevent.)
TEST_F(H264Library, LentPictureStaysWhileTheDecoderGoesOn) {
  const int w = 352, h = 240;
  auto f = vidarc::CH264Decoder::Lookup(m_module);
  ASSERT_NE(f.getOneFrameRef, nullptr);
  ASSERT_NE(f.releaseFrame, nullptr);
  auto d = std::make_unique<vidarc::CH264Decoder>(f, false);
  ASSERT_TRUE(d->Open());
  std::vector<uint8_t> frame(vidarc::kFrameBufferBytes, 0xEE);
  struct Kept {
    vidarc::PictureLoan loan;
    std::vector<uint8_t> expect;
  };
  std::vector<Kept> kept;
  for (uint32_t k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    const auto pic = fixture::RandomPicture(w, h, 100 + k);
    const auto key = Cat(Headers(w, h), fixture::IdrPcm(pic));
    vidarc::PictureLoan loan;
    vidarc::PlaneOrder order{};
    ASSERT_TRUE(d->DecodeOrLend(key.data(), key.size(), w, h, frame.data(), &order, &loan));
    ASSERT_TRUE(loan);
    EXPECT_EQ(order, vidarc::PlaneOrder::kI420);
    EXPECT_EQ(frame[0], 0xEE) << "a lent picture is not copied";
    EXPECT_EQ(PackedLoan(loan, w, h), fixture::I420(pic));
    // A predicted picture lent and given back at once: its buffers go round
    // inside the decoder again.
    const auto p = fixture::SkipP(w, h, 1, 2);
    vidarc::PictureLoan next;
    ASSERT_TRUE(d->DecodeOrLend(p.data(), p.size(), w, h, frame.data(), &order, &next));
    EXPECT_EQ(PackedLoan(next, w, h), fixture::I420(pic));
    // Every other key picture is held on, as the display holds its newest.
    if (k % 2 == 0) kept.push_back({std::move(loan), fixture::I420(pic)});
  }
  for (const Kept& k : kept) EXPECT_EQ(PackedLoan(k.loan, w, h), k.expect);
  d.reset();
  for (const Kept& k : kept) EXPECT_EQ(PackedLoan(k.loan, w, h), k.expect);
  kept.clear();  // given back after the decoder has gone

  // The view, for contrast: the first picture's planes are written over.
  Open(kH264OutI420);
  const auto first = fixture::RandomPicture(w, h, 1);
  H264Planes v{};
  ASSERT_EQ(View(Cat(Headers(w, h), fixture::IdrPcm(first)), &v), kH264Picture);
  const H264Planes firstView = v;
  bool overwritten = false;
  for (uint32_t k = 2; k < 8 && !overwritten; ++k) {
    ASSERT_EQ(View(Cat(Headers(w, h), fixture::IdrPcm(fixture::RandomPicture(w, h, k))), &v), kH264Picture);
    overwritten = Packed(firstView) != fixture::I420(first);
  }
  EXPECT_TRUE(overwritten);
}

// A picture smaller than its frame said is copied rather than lent, so that
// nothing reads beyond its planes; a decoder in 24-bit form never lends.
TEST_F(H264Library, DecoderLendsOnlyWholePlanarPictures) {
  const auto pic = fixture::RandomPicture(176, 144, 12);
  const auto key = Cat(Headers(176, 144), fixture::IdrPcm(pic));
  struct Case {
    bool rgb;
    int w, h;
    bool lent;
  };
  for (const Case c : {Case{false, 176, 144, true}, Case{false, 160, 128, true}, Case{false, 352, 240, false},
                       Case{false, 176, 160, false}, Case{true, 176, 144, false}}) {
    SCOPED_TRACE(c.w * 1000 + c.h + c.rgb * 100000000);
    vidarc::CH264Decoder d(vidarc::CH264Decoder::Lookup(m_module), c.rgb);
    ASSERT_TRUE(d.Open());
    std::vector<uint8_t> frame(vidarc::kFrameBufferBytes, 0xEE);
    vidarc::PictureLoan loan;
    vidarc::PlaneOrder order{};
    ASSERT_TRUE(d.DecodeOrLend(key.data(), key.size(), c.w, c.h, frame.data(), &order, &loan));
    EXPECT_EQ(bool(loan), c.lent);
    if (c.lent) {
      EXPECT_EQ(frame[0], 0xEE);
      EXPECT_EQ(PackedLoan(loan, 176, 144), fixture::I420(pic));
    } else if (!c.rgb) {
      const auto expect = fixture::I420(pic);
      EXPECT_TRUE(std::equal(expect.begin(), expect.end(), frame.begin()));
    }
  }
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
