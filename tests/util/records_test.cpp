/*
 * Checks the byte-order converters for fixed-size record types. Each case fills a record with a
 * known pattern, converts it to host order, and verifies that the listed 32- and 64-bit fields
 * read as their big-endian values while every other byte stays put. It then converts back and
 * expects the original bytes. A second test covers SumChunkHeads, which walks a buffer by the
 * value of each byte it lands on.
 */
#include "util/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace vidarc {
namespace {

// One record layout: its size, its two converters (toNet is null when only the read direction is
// tested) and the byte offsets of its multi-byte fields.
struct RecordCase {
  const char* name;
  size_t size;
  void (*toHost)(uint8_t*);
  void (*toNet)(uint8_t*);
  std::vector<size_t> words;   // 32-bit fields, by byte offset
  std::vector<size_t> longs;   // 64-bit fields
};

// Offsets of count consecutive 32-bit words from first; Run(80, 16) gives 80, 84, ..., 140.
std::vector<size_t> Run(size_t first, size_t count) {
  std::vector<size_t> v;
  for (size_t i = 0; i < count; ++i) v.push_back(first + 4 * i);
  return v;
}
std::vector<size_t> Cat(std::vector<size_t> a, const std::vector<size_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// IndexBlock has nine single words plus two runs of 16 words at 80 and 144; bytes outside these
// lists must not change.
const RecordCase kCases[] = {
    {"RecFileHeader", 64, FileHeaderToHost, FileHeaderToNet, {16, 20, 32, 36}, {24}},
    {"RecInfoBlock", 128, InfoBlockToHost, InfoBlockToNet, {16, 20, 24, 28, 32}, {}},
    {"IndexBlock", 256, IndexBlockToHost, IndexBlockToNet,
     Cat(Cat({16, 20, 24, 28, 32, 36, 40, 44, 52}, Run(80, 16)), Run(144, 16)), {}},
    {"IndexPair", 8, PairToHost, PairToNet, {0, 4}, {}},
    {"AudioRecordHeader", 64, TripletsToHost, TripletsToNet, Run(16, 9), {}},
    {"FrameRecordHeader", 192, FrameHeaderToHost, nullptr, {16, 20, 24, 28, 32, 36, 40, 44, 80, 84}, {}},
};

class RecordOrder : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordOrder, FieldsReadAsBigEndianOthersUntouchedAndBack) {
  const RecordCase& c = GetParam();
  std::vector<uint8_t> rec(c.size);
  // 7 is odd, so i*7+1 gives distinct bytes across any 256 offsets, and a missed or misordered
  // byte changes the value read.
  for (size_t i = 0; i < c.size; ++i) rec[i] = uint8_t(i * 7 + 1);
  const std::vector<uint8_t> orig = rec;
  c.toHost(rec.data());

  std::set<size_t> touched;
  for (size_t o : c.words) {
    uint32_t host;
    std::memcpy(&host, rec.data() + o, 4);
    uint32_t be = uint32_t(orig[o]) << 24 | uint32_t(orig[o + 1]) << 16 | uint32_t(orig[o + 2]) << 8 | orig[o + 3];
    EXPECT_EQ(host, be) << c.name << " word at " << o;
    for (size_t k = 0; k < 4; ++k) touched.insert(o + k);
  }
  for (size_t o : c.longs) {
    uint64_t host;
    std::memcpy(&host, rec.data() + o, 8);
    uint64_t be = 0;
    for (size_t k = 0; k < 8; ++k) be = be << 8 | orig[o + k];
    EXPECT_EQ(host, be) << c.name << " 64-bit at " << o;
    for (size_t k = 0; k < 8; ++k) touched.insert(o + k);
  }
  for (size_t i = 0; i < c.size; ++i)
    if (!touched.count(i)) {
      EXPECT_EQ(rec[i], orig[i]) << c.name << " byte " << i << " must not move";
    }

  // The round trip runs only when a reverse converter exists; FrameRecordHeader is checked in one
  // direction.
  if (c.toNet) {
    c.toNet(rec.data());
    EXPECT_EQ(rec, orig) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(AllRecords, RecordOrder, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each byte read is added to the sum, and the next read is at index + value + 1; null or
// non-positive length gives 0.
TEST(SumChunkHeads, WalksByByteValue) {
  EXPECT_EQ(SumChunkHeads(nullptr, 10), 0);
  const uint8_t zeros[4] = {0, 0, 0, 0};
  EXPECT_EQ(SumChunkHeads(zeros, 0), 0);
  EXPECT_EQ(SumChunkHeads(zeros, -3), 0);
  // 2 -> skips to index 3 (value 1) -> index 5 (value 4) -> index 10, past the end.
  const uint8_t d[8] = {2, 9, 9, 1, 9, 4, 9, 9};
  EXPECT_EQ(SumChunkHeads(d, 8), 2 + 1 + 4);
  // The walk stops where the distance reaches the length.
  EXPECT_EQ(SumChunkHeads(d, 3), 2);
  EXPECT_EQ(SumChunkHeads(d, 4), 2 + 1);
}

}  // namespace
}  // namespace vidarc
