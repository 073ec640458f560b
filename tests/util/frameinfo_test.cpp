/*
 * Tests the frame-descriptor helpers: ParseFrameDescriptor decodes a 64-byte descriptor into a
 * FrameInfo, ClipFrameLength caps the frame length at the data length, and FrameTimeMs joins
 * seconds and sub-seconds into milliseconds. Each descriptor case sets only a few bytes on a
 * zeroed buffer, so it isolates one bit field.
 */
#include "util/frameinfo.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vidarc {
namespace {

// One case: sparse (offset, value) bytes to write into the descriptor and the fields expected
// after parsing.
struct DescCase {
  const char* what;
  std::initializer_list<std::pair<int, uint8_t>> bytes;
  uint8_t channel, type, flag;
  uint32_t length;
  uint16_t width, height;
  uint32_t sec, sub;
};

TEST(ParseFrameDescriptor, Table) {
  // Worked values: the length is 20 bits from bytes 0-1 and the low six bits of byte 2 (FF FF 3F
  // -> 0xFFFFF); the top two bits of byte 2 are the type, so 0xC1 gives type 3 and length 0x10000;
  // width is byte 5 times 16 (44 -> 704) and height is byte 4 times 16 (36 -> 576).
  const DescCase cases[] = {
      {"max length, key frame", {{0, 0xFF}, {1, 0xFF}, {2, 0x3F}}, 0, 0, 0, 0xFFFFF, 0, 0, 0, 0},
      {"type 1 adds nothing to the length", {{0, 0x10}, {2, 0x40}}, 0, 1, 0, 0x10, 0, 0, 0, 0},
      {"type 2 and type 3 bits", {{2, 0xC1}}, 0, 3, 0, 0x10000, 0, 0, 0, 0},
      {"D1 PAL", {{4, 36}, {5, 44}}, 0, 0, 0, 0, 704, 576, 0, 0},
      {"CIF NTSC", {{4, 15}, {5, 22}}, 0, 0, 0, 0, 352, 240, 0, 0},
      {"widest", {{5, 255}}, 0, 0, 0, 0, 4080, 0, 0, 0},
      {"channel from low nibble", {{36, 0xF3}}, 3, 0, 0, 0, 0, 0, 0, 0},
      {"flag bit 6 of byte 3 only", {{3, 0xBF}}, 0, 0, 0, 0, 0, 0, 0, 0},
      {"flag set", {{3, 0x40}}, 0, 0, 1, 0, 0, 0, 0, 0},
      {"times little-endian", {{20, 1}, {24, 2}}, 0, 0, 0, 0, 0, 0, 1, 2},
      {"times full words", {{20, 0x78}, {21, 0x56}, {22, 0x34}, {23, 0x12}, {27, 0x80}}, 0, 0, 0, 0, 0, 0,
       0x12345678, 0x80000000},
  };
  for (const auto& c : cases) {
    uint8_t d[64] = {};
    for (auto [i, v] : c.bytes) d[i] = v;
    FrameInfo fi;
    // Zeroing first makes any field the parser does not write read as zero; 77 and 9 are sentinels
    // that must survive the parse.
    std::memset(&fi, 0, sizeof fi);
    fi.dataLength = 77;
    fi.streamSerial = 9;
    ParseFrameDescriptor(d, &fi);
    EXPECT_EQ(fi.channel, c.channel) << c.what;
    EXPECT_EQ(fi.frameType, c.type) << c.what;
    EXPECT_EQ(fi.flag, c.flag) << c.what;
    EXPECT_EQ(fi.frameLength, c.length) << c.what;
    EXPECT_EQ(fi.width, c.width) << c.what;
    EXPECT_EQ(fi.height, c.height) << c.what;
    EXPECT_EQ(fi.timeSec, c.sec) << c.what;
    EXPECT_EQ(fi.subSec, c.sub) << c.what;
    // Fields the producer owns are left alone.
    EXPECT_EQ(fi.dataLength, 77u) << c.what;
    EXPECT_EQ(fi.streamSerial, 9u) << c.what;
  }
}

// The length is lowered to dataLength only when it is larger.
TEST(ClipFrameLength, NeverPastTheData) {
  FrameInfo fi{};
  fi.frameLength = 5000;
  fi.dataLength = 4000;
  ClipFrameLength(&fi);
  EXPECT_EQ(fi.frameLength, 4000u);
  fi.frameLength = 3000;
  ClipFrameLength(&fi);
  EXPECT_EQ(fi.frameLength, 3000u);
}

// subSec holds milliseconds shifted left by ten, so timeSec 10 and 500<<10 give 10*1000 + 500 =
// 10500.
TEST(FrameTimeMs, SubSecondShiftedByTen) {
  FrameInfo fi{};
  fi.timeSec = 10;
  fi.subSec = 500u << 10;
  EXPECT_EQ(FrameTimeMs(fi), 10500u);
}

}  // namespace
}  // namespace vidarc
