/*
 * Tests the byte-order helpers, CopyBytes and ByteReader's bounds checks, each against bytes
 * written by hand.
 */
#include "util/bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace vidarc {
namespace {

TEST(Bytes, BigAndLittleEndianHelpers) {
  uint8_t b[8];
  PutBE32(b, 0x01020304);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[3], 4);
  EXPECT_EQ(GetBE32(b), 0x01020304u);
  PutBE16(b, 0xA1B2);
  EXPECT_EQ(b[0], 0xA1);
  EXPECT_EQ(GetBE16(b), 0xA1B2);
  PutLE32(b, 0x01020304);
  EXPECT_EQ(b[0], 4);
  EXPECT_EQ(GetLE32(b), 0x01020304u);
  PutBE64(b, 0x0102030405060708ull);
  EXPECT_EQ(b[7], 8);
  EXPECT_EQ(GetBE64(b), 0x0102030405060708ull);
  // Swap8 reverses the eight bytes just written big-endian, so 8 comes first and 1 last.
  Swap8(b);
  EXPECT_EQ(b[0], 8);
  EXPECT_EQ(b[7], 1);
}

TEST(Bytes, CopyBytesEveryLengthAndOffset) {
  std::vector<uint8_t> src(64);
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i + 1);
  // Offsets 0 to 3 and lengths up to 40 minus the offset cover starts that are not aligned. The
  // 0xEE fill shows that no byte outside the copied range changes.
  for (size_t off = 0; off < 4; ++off)
    for (size_t n = 0; n + off <= 40; ++n) {
      std::vector<uint8_t> dst(64, 0xEE);
      CopyBytes(dst.data() + off, src.data(), n);
      for (size_t i = 0; i < dst.size(); ++i) {
        uint8_t want = (i >= off && i < off + n) ? src[i - off] : 0xEE;
        ASSERT_EQ(dst[i], want) << "off " << off << " n " << n << " i " << i;
      }
    }
}

TEST(ByteReader, RefusesShortReads) {
  const uint8_t d[5] = {0, 1, 2, 3, 4};
  ByteReader r(d, sizeof d);
  uint32_t v;
  EXPECT_TRUE(r.BE32(v));
  EXPECT_EQ(v, 0x00010203u);
  // Only one of the five bytes is left, so this read fails and Ok() goes false. The failed read
  // consumes nothing: U8 still gets the last byte, and only then is the reader at its end, so
  // Skip(1) fails.
  EXPECT_FALSE(r.BE32(v));
  EXPECT_FALSE(r.Ok());
  uint8_t b;
  EXPECT_TRUE(r.U8(b));
  EXPECT_EQ(b, 4);
  EXPECT_FALSE(r.Skip(1));
}

}  // namespace
}  // namespace vidarc
