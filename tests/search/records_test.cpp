/*
 * Checks the parsers for the recorder's search replies: 376-byte month records, each a big-endian
 * year followed by a 12 by 31 table of day flags, and 24-byte day records holding a channel mask,
 * type bits, two event ids and start and end times. Both parsers keep whole records only and
 * return nothing for a null buffer or one too short for a single record.
 */
#include "net/searchrecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace vidarc {
namespace {

// A month record written by hand: year 2009 (00 00 07 D9), 3 March and
// 31 December marked.
std::vector<uint8_t> Month2009() {
  // 376 bytes is the 4-byte year plus 12 * 31 flag bytes; a flag sits at 4 + 31 * month + day with
  // both indices 0-based, so 3 March is flags[2][2].
  std::vector<uint8_t> b(376, 0);
  b[0] = 0x00; b[1] = 0x00; b[2] = 0x07; b[3] = 0xD9;
  b[4 + 31 * 2 + 2] = 1;
  b[4 + 31 * 11 + 30] = 0xFF;
  return b;
}

TEST(ParseMonthRecords, FieldsAndWholeRecordsOnly) {
  std::vector<uint8_t> bytes = Month2009();
  std::vector<uint8_t> second = Month2009();
  second[3] = 0xDA;  // 2010
  bytes.insert(bytes.end(), second.begin(), second.end());
  // 375 bytes is one short of a record, so this third record is dropped.
  bytes.resize(bytes.size() + 375, 0x55);  // a partial third record
  const auto recs = ParseMonthRecords(bytes.data(), bytes.size());
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].year, 2009u);
  EXPECT_EQ(recs[1].year, 2010u);
  EXPECT_EQ(recs[0].flags[2][2], 1);
  EXPECT_EQ(recs[0].flags[11][30], 0xFF);
  EXPECT_EQ(recs[0].flags[2][3], 0);
  EXPECT_TRUE(ParseMonthRecords(bytes.data(), 375).empty());
  EXPECT_TRUE(ParseMonthRecords(nullptr, 376).empty());
}

TEST(ParseDayRecords, FieldsIdsAsReceivedAndPartialTailIgnored) {
  // 50 bytes: two records and two bytes left over.
  const uint8_t bytes[50] = {
      0x00, 0x00, 0x80, 0x05, 0x24, 0xAA, 0xBB, 0xCC,  // channels 1, 3, 16; types 0x24
      0x01, 0x02, 0x03, 0x04, 0xF1, 0xF2, 0xF3, 0xF4,  // the two ids
      0x49, 0xB2, 0x7B, 0xA5, 0x80, 0x00, 0x00, 0x00,  // start, end 2^31
      0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x20,
      0x12, 0x34};
  // Records are 24 bytes, so 50 bytes give two records and two spare bytes; the 32-bit fields read
  // big-endian, while event ids keep the received byte order.
  const auto recs = ParseDayRecords(bytes, sizeof bytes);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].channelMask, 0x8005u);
  EXPECT_EQ(recs[0].typeBits, 0x24);
  EXPECT_EQ(recs[0].eventId1, (EventId{0x01, 0x02, 0x03, 0x04}));
  EXPECT_EQ(recs[0].eventId2, (EventId{0xF1, 0xF2, 0xF3, 0xF4}));
  EXPECT_EQ(recs[0].start, 0x49B27BA5u);
  EXPECT_EQ(recs[0].end, 0x80000000u);
  // 0x80000000 is rejected as a time while an ordinary start value is accepted.
  EXPECT_FALSE(IsUsableTime(recs[0].end));
  EXPECT_TRUE(IsUsableTime(recs[0].start));
  EXPECT_EQ(recs[1].channelMask, 1u);
  EXPECT_EQ(recs[1].typeBits, 1);
  EXPECT_EQ(recs[1].start, 0x10u);
  EXPECT_EQ(recs[1].end, 0x20u);
}

TEST(ParseDayRecords, AtMostAReplyBufferOfRecords) {
  // Three records beyond kMaxDayRecords are cut off at the cap.
  std::vector<uint8_t> bytes((kMaxDayRecords + 3) * kDayRecordSize, 0);
  EXPECT_EQ(ParseDayRecords(bytes.data(), bytes.size()).size(), kMaxDayRecords);
}

}  // namespace
}  // namespace vidarc
