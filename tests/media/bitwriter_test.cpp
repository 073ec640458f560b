/*
 * Checks the bit writer's unsigned and signed Exp-Golomb codes bit for bit, and that raw bits are
 * packed most significant first across word boundaries. It also checks the stop bit and padding,
 * the reset, and the refusal to grow past the fixed capacity. The H.264 header writer is checked
 * against exact parameter-set bytes for three picture sizes, and for refusing output that is too
 * short or sizes it rejects.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "media/decode/bitwriter.h"
#include "media/decode/h264header.h"

using vidarc::CBitWriter;
using vidarc::CH264HeaderWriter;

namespace {

// Bit i is read from byte i / 8, counting from the top bit, so i = 9 reads byte 1 shifted right by
// 6; n must not run past the written bytes.
std::string FirstBits(const CBitWriter& w, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += (w.Data()[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
  return s;
}

struct GolombCase {
  bool isSigned;
  int32_t value;
  const char* bits;
};

// Lets gtest print a failing case as ue(43) or se(-2) instead of its raw bytes.
void PrintTo(const GolombCase& c, std::ostream* os) { *os << (c.isSigned ? "se(" : "ue(") << c.value << ")"; }

class GolombTest : public testing::TestWithParam<GolombCase> {};

TEST_P(GolombTest, WritesTheCode) {
  const GolombCase& c = GetParam();
  CBitWriter w;
  if (c.isSigned) w.PutSe(c.value);
  else w.PutUe(uint32_t(c.value));
  const size_t n = std::string(c.bits).size();
  EXPECT_EQ(FirstBits(w, n), c.bits);
  // The code is padded to whole bytes: the 11-bit code for 43 takes 2 bytes.
  EXPECT_EQ(w.Length(), (n + 7) / 8);
  // Nothing was set behind the code.
  EXPECT_EQ(FirstBits(w, w.Length() * 8).substr(n), std::string(w.Length() * 8 - n, '0'));
}

// ue(v) writes v + 1 in binary with one leading zero per bit after the first, so 3 gives 100 and
// then 00100. se maps a positive v to 2v - 1 and a negative v to -2v, so se(-2) is written as
// ue(4), which is 00101.
INSTANTIATE_TEST_SUITE_P(Codes, GolombTest,
                         testing::Values(GolombCase{false, 0, "1"}, GolombCase{false, 1, "010"},
                                         GolombCase{false, 2, "011"}, GolombCase{false, 3, "00100"},
                                         GolombCase{false, 6, "00111"}, GolombCase{false, 7, "0001000"},
                                         GolombCase{false, 43, "00000101100"},
                                         GolombCase{false, 65535, "0000000000000000" "1"
                                                                   "0000000000000000"},
                                         GolombCase{true, 0, "1"}, GolombCase{true, 1, "010"},
                                         GolombCase{true, -1, "011"}, GolombCase{true, 2, "00100"},
                                         GolombCase{true, -2, "00101"}, GolombCase{true, 3, "00110"},
                                         GolombCase{true, -3, "00111"}),
                         [](const testing::TestParamInfo<GolombCase>& i) {
                           // Test names must be identifiers, so a minus sign is spelled out as
                           // "minus".
                           return std::string(i.param.isSigned ? "se_" : "ue_") + (i.param.value < 0 ? "minus" : "") +
                                  std::to_string(std::abs(i.param.value));
                         });

TEST(BitWriter, BitsCrossWordsMostSignificantFirst) {
  CBitWriter w;
  w.PutBits(5, 0x15);
  w.PutBits(32, 0xDEADBEEF);
  w.PutBits(3, 0x7);
  // 10101 + DEADBEEF + 111 = 40 bits
  const uint8_t expect[] = {0xAE, 0xF5, 0x6D, 0xF7, 0x7F};
  // The first byte is 10101 followed by 110, the top three bits of 0xD, which gives 0xAE. The last
  // byte is 01111, the low bits of 0xF, followed by 111, which gives 0x7F.
  uint8_t out[8] = {};
  ASSERT_EQ(w.CopyOut(out, sizeof out), 5u);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 5), std::vector<uint8_t>(expect, expect + 5));
  // A capacity of 4 is below the 5 bytes written, so the call returns 0.
  EXPECT_EQ(w.CopyOut(out, 4), 0u);  // too small: nothing copied
}

TEST(BitWriter, TrailingBitsAndReset) {
  CBitWriter w;
  w.PutBits(3, 0);
  // After three zero bits, the stop bit lands in bit position 3 and the rest of the byte is zero,
  // giving 0x10.
  w.PutTrailingBits();
  EXPECT_EQ(w.Length(), 1u);
  EXPECT_EQ(w.Data()[0], 0x10);
  w.PutTrailingBits();  // on a boundary: a whole byte 0x80
  EXPECT_EQ(w.Length(), 2u);
  EXPECT_EQ(w.Data()[1], 0x80);
  // Reset empties the length and also zeroes the stored bytes, so Data()[0] reads 0 again.
  w.Reset();
  EXPECT_EQ(w.Length(), 0u);
  EXPECT_EQ(w.Data()[0], 0);
}

TEST(BitWriter, RefusesToRunPastItsBuffer) {
  CBitWriter w;
  // kCapacity / 4 words of 32 bits fill exactly kCapacity bytes. The single extra bit overflows,
  // which clears Ok while the length stays at the capacity.
  for (size_t i = 0; i < CBitWriter::kCapacity / 4; ++i) w.PutBits(32, 0xFFFFFFFF);
  EXPECT_TRUE(w.Ok());
  w.PutBits(1, 1);
  EXPECT_FALSE(w.Ok());
  EXPECT_EQ(w.Length(), CBitWriter::kCapacity);
}

struct HeaderCase {
  int width, height;
  std::vector<uint8_t> bytes;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class HeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTest, ParameterSetBytes) {
  const HeaderCase& c = GetParam();
  CH264HeaderWriter h;
  uint8_t out[CH264HeaderWriter::kMaxHeaderLength] = {};
  size_t n = 0;
  ASSERT_TRUE(h.MakeHeaders(c.width, c.height, out, sizeof out, &n));
  EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, HeaderTest,
    testing::Values(HeaderCase{704, 480, {0x00, 0x00, 0x00, 0x01, 0x67, 0x42, 0x00, 0x1E, 0x9A, 0x74, 0x05,
                                          0x81, 0xEC, 0x80, 0x00, 0x00, 0x00, 0x01, 0x68, 0xCE, 0x32, 0x28}},
                    HeaderCase{352, 240, {0x00, 0x00, 0x00, 0x01, 0x67, 0x42, 0x00, 0x1E, 0x9A, 0x74, 0x0B,
                                          0x0F, 0xC8, 0x00, 0x00, 0x00, 0x01, 0x68, 0xCE, 0x32, 0x28}},
                    // width 44 and height 35 macroblocks minus one
                    HeaderCase{720, 576, {0x00, 0x00, 0x00, 0x01, 0x67, 0x42, 0x00, 0x1E, 0x9A, 0x74, 0x05,
                                          0xA0, 0x93, 0x20, 0x00, 0x00, 0x00, 0x01, 0x68, 0xCE, 0x32, 0x28}}),
    [](const testing::TestParamInfo<HeaderCase>& i) {
      return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
    });

TEST(H264Header, RefusesShortOutputAndEmptySizes) {
  CH264HeaderWriter h;
  uint8_t out[CH264HeaderWriter::kMaxHeaderLength];
  size_t n = 99;
  // Ten bytes cannot hold the header. n starts at 99 so the test can show that a refused call
  // still writes 0 to it.
  EXPECT_FALSE(h.MakeHeaders(704, 480, out, 10, &n));
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(h.MakeHeaders(8, 480, out, sizeof out, &n));
  EXPECT_FALSE(h.MakeHeaders(704, 0, out, sizeof out, &n));
}

}  // namespace
