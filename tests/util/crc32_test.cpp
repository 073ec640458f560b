#include "util/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace vidarc {
namespace {

TEST(Crc32, EmptyIsZero) { EXPECT_EQ(Crc32(0, nullptr, 0), 0u); }

TEST(Crc32, KnownCheckValue) {
  const char* s = "123456789";
  EXPECT_EQ(Crc32(0, reinterpret_cast<const uint8_t*>(s), 9), 0xCBF43926u);
}

TEST(Crc32, MatchesZlibOnRandomBuffersAndSplits) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 200; ++round) {
    size_t len = rng() % 5000;
    std::vector<uint8_t> buf(len);
    for (auto& b : buf) b = uint8_t(rng());
    // Start at an odd offset too, so the 8-byte loop sees unaligned data.
    size_t off = len ? rng() % (len < 8 ? len : 8) : 0;
    uLong want = crc32(0L, Z_NULL, 0);
    want = crc32(want, buf.data() + off, uInt(len - off));
    EXPECT_EQ(Crc32(0, buf.data() + off, len - off), uint32_t(want)) << "len " << len;
    // A running CRC continued over two pieces is the CRC of the whole.
    size_t cut = off + (len - off) / 3;
    uint32_t run = Crc32(0, buf.data() + off, cut - off);
    run = Crc32(run, buf.data() + cut, len - cut);
    EXPECT_EQ(run, uint32_t(want));
  }
}

}  // namespace
}  // namespace vidarc
