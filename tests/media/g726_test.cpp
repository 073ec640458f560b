// The G.726 codec at 24 kbit/s: its packing and counts, its samples and codes
// against spandsp's coder (which follows the standard to the bit), and how
// far FFmpeg's g726le, which mixes its two scale factors differently, lies
// from both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "g726gen.h"
#if VIDARC_HAVE_SPANDSP
#include "g726ref.h"
#endif
#include "audiofakes.h"
#include "media/audio/g726codec.h"

using vidarc::CG726Codec;

namespace {

std::vector<int16_t> OurDecode(const std::vector<uint8_t>& codes) {
  CG726Codec c;
  std::vector<int16_t> out(codes.size() * 8 / 3);
  EXPECT_EQ(c.Decode(codes.data(), int(codes.size()), out.data(), int(out.size())), int(out.size()));
  return out;
}

std::vector<uint8_t> OurEncode(const std::vector<int16_t>& pcm) {
  CG726Codec c;
  std::vector<uint8_t> out(pcm.size() / 8 * 3);
  EXPECT_EQ(c.Encode(pcm.data(), int(pcm.size()), out.data(), int(out.size())), int(out.size()));
  return out;
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = uint8_t(rng());
  return v;
}

// Speech-like noise over the whole 16-bit range, most samples not multiples
// of 4.
std::vector<int16_t> RandomSamples(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> g(0.0, 6000.0);
  std::vector<int16_t> v(n);
  double smooth = 0;
  for (auto& s : v) {
    smooth = 0.6 * smooth + 0.4 * g(rng);
    s = int16_t(std::max(-32768.0, std::min(32767.0, smooth * 2)));
  }
  return v;
}

std::vector<uint8_t> Codes(const std::vector<uint8_t>& packed) {
  std::vector<uint8_t> codes;
  for (size_t g = 0; g + 3 <= packed.size(); g += 3) {
    uint8_t c[8];
    CG726Codec::UnpackGroup(&packed[g], c);
    codes.insert(codes.end(), c, c + 8);
  }
  return codes;
}

// How many codes of two packed streams of one length differ.
size_t DifferingCodes(const std::vector<uint8_t>& x, const std::vector<uint8_t>& y) {
  const auto a = Codes(x), b = Codes(y);
  size_t n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n;
}

constexpr int kToneBlocks = 400;  // 6.4 s at 8000 Hz

}  // namespace

TEST(G726Packing, GroupsOfEightCodesInThreeBytes) {
  struct Case {
    uint8_t codes[8];
    uint8_t bytes[3];
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 0}, {0xD1, 0x58, 0x1F}},
      {{7, 7, 7, 7, 7, 7, 7, 7}, {0xFF, 0xFF, 0xFF}},
      {{0, 0, 0, 0, 0, 0, 0, 0}, {0x00, 0x00, 0x00}},
      {{7, 0, 0, 0, 0, 0, 0, 0}, {0x07, 0x00, 0x00}},
      {{0, 0, 7, 0, 0, 0, 0, 0}, {0xC0, 0x01, 0x00}},  // code 2 straddles b0 and b1
      {{0, 0, 0, 0, 0, 7, 0, 0}, {0x00, 0x80, 0x03}},  // code 5 straddles b1 and b2
      {{0, 0, 0, 0, 0, 0, 0, 7}, {0x00, 0x00, 0xE0}},
  };
  for (const Case& c : cases) {
    uint8_t out[3];
    CG726Codec::PackGroup(c.codes, out);
    EXPECT_EQ(out[0], c.bytes[0]);
    EXPECT_EQ(out[1], c.bytes[1]);
    EXPECT_EQ(out[2], c.bytes[2]);
    uint8_t back[8];
    CG726Codec::UnpackGroup(c.bytes, back);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(back[k], c.codes[k]) << "code " << k;
  }
}

TEST(G726Counts, DecodeCountsSamplesEncodeCountsBytes) {
  std::vector<uint8_t> bytes(48 * 2, 0x5A);
  std::vector<int16_t> samples(4096, 0);
  std::vector<uint8_t> out(1024, 0);
  struct Case {
    const char* name;
    bool decode;
    int count;     // bytes to decode or samples to encode
    bool target;   // an output buffer is given
    int capacity;  // samples (decode) or bytes (encode)
    int result;
  };
  const Case cases[] = {
      {"one block", true, 48, true, 128, 128},
      {"one block, counted only", true, 48, false, 0, 128},
      {"capacity one sample short", true, 48, true, 127, -1},
      {"two blocks", true, 96, true, 4096, 256},
      {"a partial group: whole codes only", true, 4, true, 10, 10},
      {"nothing", true, 0, true, 0, 0},
      {"negative length", true, -3, true, 4096, -1},
      {"1024 samples", false, 1024, true, 384, 384},
      {"1024 samples, counted only", false, 1024, false, 0, 384},
      {"capacity one byte short", false, 1024, true, 383, -1},
      {"samples past the last group are not counted", false, 1030, true, 1024, 384},
      {"less than a group", false, 7, true, 1024, 0},
      {"2048 samples: one uplink piece", false, 2048, true, 1024, 768},
      {"negative count", false, -8, true, 1024, -1},
  };
  for (const Case& c : cases) {
    CG726Codec codec;
    const int r = c.decode ? codec.Decode(bytes.data(), c.count, c.target ? samples.data() : nullptr, c.capacity)
                           : codec.Encode(samples.data(), c.count, c.target ? out.data() : nullptr, c.capacity);
    EXPECT_EQ(r, c.result) << c.name;
  }
}

TEST(G726Encode, SamplesPastTheLastWholeGroupLeaveTheStateAlone) {
  const std::vector<int16_t> pcm = streamgen::ToneSamples(3, 1024 + 6 + 64);
  // 1030 samples: the 6 after the last group must not move the state, so the
  // next 64 encode as if they followed sample 1023 directly.
  CG726Codec a;
  std::vector<uint8_t> outA(408);
  ASSERT_EQ(a.Encode(pcm.data(), 1030, outA.data(), int(outA.size())), 384);
  std::vector<int16_t> next(pcm.begin() + 1030, pcm.end());
  ASSERT_EQ(a.Encode(next.data(), 64, outA.data() + 384, 24), 24);

  CG726Codec b;
  std::vector<int16_t> joined(pcm.begin(), pcm.begin() + 1024);
  joined.insert(joined.end(), next.begin(), next.end());
  std::vector<uint8_t> outB(408);
  ASSERT_EQ(b.Encode(joined.data(), int(joined.size()), outB.data(), int(outB.size())), 408);
  EXPECT_EQ(std::vector<uint8_t>(outA.begin(), outA.begin() + 408), outB);
}

TEST(G726Encode, PlusZeroIsSentAsCodeSevenAndCodeZeroNever) {
  // Silence from the reset state: every difference is +0.
  std::vector<int16_t> silence(64, 0);
  EXPECT_EQ(OurEncode(silence), std::vector<uint8_t>(24, 0xFF));

  for (uint32_t seed = 1; seed <= 4; ++seed) {
    auto codes = Codes(OurEncode(RandomSamples(8192, seed)));
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0), 0) << "seed " << seed;
    EXPECT_GT(std::count(codes.begin(), codes.end(), 7), 0) << "seed " << seed;
  }
}

#if VIDARC_HAVE_SPANDSP
TEST(G726Reference, DecodesTonesAsTheStandardCoder) {
  for (int ch = 0; ch < 16; ++ch) {
    const auto codes = streamgen::MakeG726Tone(ch, kToneBlocks);
    ASSERT_EQ(codes.size(), size_t(kToneBlocks * 48));
    EXPECT_EQ(OurDecode(codes), g726ref::Decode(codes)) << "tone of channel " << ch;
  }
}

TEST(G726Reference, DecodesAnyCodesAndSaturatesWhereTheReferenceWraps) {
  int beyond = 0;
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    const auto codes = RandomBytes(48 * kToneBlocks, seed);
    const auto ours = OurDecode(codes);
    const auto ref = g726ref::Decode(codes);
    ASSERT_EQ(ours.size(), ref.size());
    for (size_t i = 0; i < ours.size(); ++i) {
      if (ours[i] == ref[i]) continue;
      // The reconstructed signal times 4 left the 16-bit range: the reference
      // keeps the low 16 bits of it, ours stops at the rail.
      ++beyond;
      EXPECT_TRUE(ours[i] == 32767 || ours[i] == -32768) << "seed " << seed << " sample " << i << ": " << ours[i];
      EXPECT_EQ(ref[i] % 4, 0) << "seed " << seed << " sample " << i;
    }
  }
  // Random codes drive the signal past 16 bits often (about 1.2 % of the
  // samples); every other sample is equal.
  EXPECT_GT(beyond, 1000);
}

TEST(G726Reference, EncodesAsTheStandardCoder) {
  for (int ch = 0; ch < 16; ch += 3) {
    const auto pcm = streamgen::ToneSamples(ch, kToneBlocks * 128);
    EXPECT_EQ(OurEncode(pcm), g726ref::Encode(pcm)) << "tone of channel " << ch;
  }
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    const auto pcm = RandomSamples(kToneBlocks * 128, seed);
    EXPECT_EQ(OurEncode(pcm), g726ref::Encode(pcm)) << "noise " << seed;
  }
}
#endif  // VIDARC_HAVE_SPANDSP

// FFmpeg's coder follows the standard except in one place: it forms the
// quantiser's scale factor from the slow factor with its six fraction bits
// kept, where the standard drops them before the mix. Its adaptive state
// therefore drifts from the standard's once the speed control lets the two
// factors mix, and neither its samples nor its codes are the standard's.
// These bounds hold what was measured (FFmpeg 5.1), so that a change on
// either side shows.
TEST(G726Ffmpeg, DecodesFfmpegTonesCloseToFfmpeg) {
  size_t total = 0, differing = 0;
  for (int ch = 0; ch < 16; ++ch) {
    const auto codes = streamgen::MakeG726Tone(ch, kToneBlocks);
    const auto ff = streamgen::FfmpegG726Decode(codes);
    const auto ours = OurDecode(codes);
    ASSERT_EQ(ff.size(), ours.size());
    for (size_t i = 0; i < ff.size(); ++i) differing += ff[i] != ours[i];
    total += ff.size();
    // Measured: 27.9 dB at 400 Hz up to 77 dB at 1800 Hz.
    EXPECT_GT(fakes::SnrDb(ff, ours), 25.0) << "tone of channel " << ch;
    // Against the tone FFmpeg encoded: measured 26.1 dB and better.
    EXPECT_GT(fakes::SnrDb(streamgen::ToneSamples(ch, int(ours.size())), ours), 24.0) << "tone of channel " << ch;
  }
  std::printf("FFmpeg g726le tones, decoded by both: %zu of %zu samples differ (%.1f %%)\n", differing, total,
              100.0 * double(differing) / double(total));
  // Measured: 79162 of 819200 samples (9.7 %) differ.
  EXPECT_GT(differing, 0u);
  EXPECT_LT(differing, total / 5);
}

TEST(G726Ffmpeg, DecodesRandomCodesWithinSixteenBitsWhereFfmpegWraps) {
  // Random codes drive the signal past 16 bits, where ours stops at the
  // rail and FFmpeg keeps the low 16 bits; its scale-factor mix makes the
  // rest drift apart too, so no sample-by-sample rule holds against it (the
  // spandsp checks above pin every sample). Recorded here: how far apart.
  size_t total = 0, differing = 0, railed = 0, flipped = 0;
  double worstSnr = 999.0;
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    const auto codes = RandomBytes(48 * kToneBlocks, seed);
    const auto ours = OurDecode(codes);
    const auto ff = streamgen::FfmpegG726Decode(codes);
    ASSERT_EQ(ours.size(), ff.size());
    for (size_t i = 0; i < ours.size(); ++i) {
      differing += ours[i] != ff[i];
      if (ours[i] == 32767 || ours[i] == -32768) {
        ++railed;
        // Past the rail FFmpeg's kept low bits usually land on the far side.
        flipped += (ours[i] > 0) != (ff[i] > 0);
      }
    }
    total += ours.size();
    worstSnr = std::min(worstSnr, fakes::SnrDb(ff, ours));
  }
  std::printf("random codes, FFmpeg g726le against ours: %zu of %zu samples differ (%.1f %%), worst %.1f dB apart; "
              "%zu of ours at the rail, FFmpeg on the other side at %zu of them\n",
              differing, total, 100.0 * double(differing) / double(total), worstSnr, railed, flipped);
  // Measured (FFmpeg 5.1): 145680 of 409600 samples (35.6 %) differ, 5.7 dB
  // apart at worst; 4957 of ours at the rail, 4919 of them wrapped over.
  EXPECT_GT(railed, 0u);
  EXPECT_GT(flipped, railed * 9 / 10);
  EXPECT_LT(differing, total / 2);
}

TEST(G726Ffmpeg, EncodesAsWellAsFfmpegOnSamplesDivisibleByFour) {
  // FFmpeg divides by 4 where the standard shifts by 2; on multiples of 4
  // the two are the same, so what differs is the scale-factor mix alone.
  size_t total = 0, differing = 0;
  for (int ch = 0; ch < 16; ++ch) {
    auto pcm = streamgen::ToneSamples(ch, kToneBlocks * 128);
    for (auto& s : pcm) s = int16_t(s & ~3);
    const auto ours = OurEncode(pcm);
    const auto ff = streamgen::FfmpegG726Encode(pcm);
    ASSERT_EQ(ours.size(), ff.size());
    differing += DifferingCodes(ours, ff);
    total += ours.size() * 8 / 3;
    const auto a = Codes(ours), b = Codes(ff);
    // The streams start alike: the mix matters only once the speed control
    // has moved.
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 16, b.begin())) << "tone of channel " << ch;
    // Each stream decoded by its own kind of decoder is as good as the other
    // (measured: 26.4 dB and 26.3 dB at worst).
    const double oursSnr = fakes::SnrDb(pcm, OurDecode(ours));
    const double ffSnr = fakes::SnrDb(pcm, streamgen::FfmpegG726Decode(ff));
    EXPECT_GT(oursSnr, 24.0) << "tone of channel " << ch;
    EXPECT_NEAR(oursSnr, ffSnr, 1.5) << "tone of channel " << ch;
  }
  std::printf("tones in multiples of 4, encoded by both: %zu of %zu codes differ (%.1f %%)\n", differing, total,
              100.0 * double(differing) / double(total));
  // Measured: 504924 of 819200 codes (62 %) differ; the tones of 1600 and
  // 1800 Hz, which keep the speed control at its fast end, encode alike.
  EXPECT_GT(differing, total / 3);
  EXPECT_LT(differing, total * 3 / 4);
}

TEST(G726Ffmpeg, EncodesAnySamplesAsWellAsFfmpeg) {
  // Off multiples of 4 FFmpeg's division rounds towards zero where the
  // standard's shift rounds down, on top of the scale-factor mix.
  size_t total = 0, differing = 0;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    const auto pcm = RandomSamples(kToneBlocks * 128, seed);
    const auto ours = OurEncode(pcm);
    const auto ff = streamgen::FfmpegG726Encode(pcm);
    ASSERT_EQ(ours.size(), ff.size());
    differing += DifferingCodes(ours, ff);
    total += ours.size() * 8 / 3;
    const double oursSnr = fakes::SnrDb(pcm, OurDecode(ours));
    const double ffSnr = fakes::SnrDb(pcm, streamgen::FfmpegG726Decode(ff));
    std::printf("noise %u encoded by both: each decoded by its own kind, ours %.1f dB, FFmpeg %.1f dB\n", seed, oursSnr,
                ffSnr);
    EXPECT_NEAR(oursSnr, ffSnr, 1.5) << "noise " << seed;
  }
  std::printf("noise encoded by both: %zu of %zu codes differ (%.1f %%)\n", differing, total,
              100.0 * double(differing) / double(total));
  EXPECT_GT(differing, 0u);
}
