/*
 * Tests the splitting of a log reply into records, the bounds-checked readers of a single record,
 * and the rule that decides which panel lists which record for which viewer. Reply builds
 * synthetic replies with known log numbers, sizes and fill bytes, so each kept byte can be traced
 * back to its record. SplitLogRecords is checked for record counts, the 256-byte block kept per
 * record, bad sizes and the record limit. LogPanelLists, MakeLogViewer and ListLogRows are then
 * run against hand-built type and sub-type words and against the whole-log fixture, with lists
 * coming out newest first.
 */
#include "search/logrecords.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "logfixtures.h"
#include "util/bytes.h"

namespace vidarc {
namespace {

using Bytes = std::vector<uint8_t>;

// `count` records of `size` bytes: log_no i + 1, the size at bytes 4-7 and
// every other byte of record i set to i + 0x40.
Bytes Reply(size_t count, uint32_t size, size_t tail = 0) {
  // The buffer starts as 0xEE, so any tail bytes after the last record can be told apart from
  // record bytes.
  Bytes b(count * size + tail, 0xEE);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* r = b.data() + i * size;
    // Record i is filled with 0x40 + i, so record 9 reads 0x49 wherever its header does not
    // overwrite it.
    std::fill(r, r + size, uint8_t(0x40 + i));
    // A record shorter than 8 bytes has no room for the two header words and keeps only its fill.
    if (size >= 8) {
      PutBE32(r, uint32_t(i + 1));
      PutBE32(r + 4, size);
    }
  }
  return b;
}

TEST(SplitLogRecords, ThreeRecordsOf300KeepTheirFirst256Bytes) {
  const Bytes reply = Reply(3, 300);
  ASSERT_EQ(reply.size(), 900u);
  // Each 300-byte record is expected to keep only its first 256 bytes: Byte(255) still holds the
  // record's fill, and Byte(256) reads 0 instead of spilling into the next record.
  const auto recs = SplitLogRecords(reply.data(), reply.size());
  ASSERT_EQ(recs.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(recs[i].LogNo(), i + 1);
    EXPECT_EQ(recs[i].RecSize(), 300u);
    EXPECT_EQ(recs[i].Byte(255), 0x40 + i) << "the last kept byte is the record's own";
    EXPECT_EQ(recs[i].Byte(256), 0) << "nothing is read past the block";
  }
  // Listed from the last record to the first.
  EXPECT_EQ(ListLogRows(LogPanelKind::kAll, recs, LogViewer{}), (std::vector<int>{2, 1, 0}));
}

TEST(SplitLogRecords, TenRecordsOf96AndTheTailIgnored) {
  // Ten 96-byte records take 960 bytes, which leaves 40 bytes of 0xEE that must not yield an
  // eleventh record.
  const Bytes reply = Reply(10, 96, 40);
  ASSERT_EQ(reply.size(), 1000u);
  const auto recs = SplitLogRecords(reply.data(), reply.size());
  ASSERT_EQ(recs.size(), 10u);
  EXPECT_EQ(recs[9].LogNo(), 10u);
  EXPECT_EQ(recs[9].Byte(95), 0x49);
  // Byte 96 lies past this record's 96 bytes but inside its 256-byte block, and it must read 0
  // rather than the following record's 0x4A.
  EXPECT_EQ(recs[9].Byte(96), 0) << "a block behind a shorter record is zero, not the next record";
}

TEST(SplitLogRecords, BadRepliesGiveNoRecords) {
  struct Case {
    const char* what;
    Bytes reply;
    size_t want;
  };
  // Each bad case corrupts the first record's size word; the second record of size0 and huge is
  // still valid, yet the expected count is 0.
  Bytes size0 = Reply(2, 16);
  // The first record's size becomes 0, a record of size 0.
  PutBE32(size0.data() + 4, 0);
  Bytes huge = Reply(2, 16);
  PutBE32(huge.data() + 4, 0xFFFFFFFF);
  Bytes longer = Reply(1, 16);
  // The reply holds 16 bytes, but the record claims 17.
  PutBE32(longer.data() + 4, 17);
  const Case cases[] = {
      {"empty", {}, 0},
      {"7 bytes", Bytes(7, 0x01), 0},
      {"size 0", size0, 0},
      {"size past the reply", huge, 0},
      {"one byte short of a record", longer, 0},
      {"exactly 8 bytes of size 8", Reply(1, 8), 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitLogRecords(c.reply.data(), c.reply.size()).size(), c.want) << c.what;
  // A null pointer gives no records even when a non-zero length is passed.
  EXPECT_TRUE(SplitLogRecords(nullptr, 900).empty());
}

TEST(SplitLogRecords, AtMost2500RecordsTheFirstOnes) {
  // 2600 eight-byte records hold only their headers; the split is expected to keep the first
  // kMaxLogRecords of them, log numbers 1 to 2500.
  const Bytes reply = Reply(2600, 8);
  const auto recs = SplitLogRecords(reply.data(), reply.size());
  ASSERT_EQ(recs.size(), kMaxLogRecords);
  EXPECT_EQ(recs.front().LogNo(), 1u);
  EXPECT_EQ(recs.back().LogNo(), 2500u);
}

TEST(SplitLogRecords, TheWholeLogFixture) {
  const Bytes reply = test::WholeLogReply();
  const auto recs = SplitLogRecords(reply.data(), reply.size());
  ASSERT_EQ(recs.size(), test::WholeLogNames().size());
  for (size_t i = 0; i < recs.size(); ++i) EXPECT_EQ(recs[i].LogNo(), i + 1);
}

TEST(RemoteLogRecord, TextsEndAtTheirZeroTheirFieldOrTheBlock) {
  Bytes b(256, 'x');
  // Text a starts at byte 24, so a zero at 29 ends it after 5 characters.
  b[24 + 5] = 0;  // text a: 5 characters
  RemoteLogRecord r(b.data(), b.size());
  EXPECT_EQ(r.TextAt(kLogTextA), "xxxxx");
  // Text b starts at byte 152 and meets no zero, so it runs to byte 256, which gives 104
  // characters.
  EXPECT_EQ(r.TextAt(kLogTextB).size(), 256u - 152u) << "no zero byte: the text ends with the block";
  EXPECT_EQ(r.TextAt(kLogTextC, 32).size(), 32u);
  EXPECT_EQ(r.TextAt(255).size(), 1u);
  EXPECT_EQ(r.TextAt(256), "");
  // Bytes 253 to 256 would be needed, and byte 256 is outside the block, so the read gives 0.
  EXPECT_EQ(r.BE32At(253), 0u) << "a word that does not lie wholly in the block reads 0";
  EXPECT_EQ(r.Byte(300), 0);

  // A shorter record: its texts past its end are empty.
  const RemoteLogRecord shortRec(b.data(), 100);
  // The record is only 100 bytes long, so text b at 152 lies wholly past its end, while text a at
  // 24 still ends at its zero.
  EXPECT_EQ(shortRec.TextAt(kLogTextB), "");
  EXPECT_EQ(shortRec.TextAt(kLogTextA).size(), 5u);
}

// The three views the hiding rule knows.
struct Views {
  bool older, newerFirst, newerOther;
};
const LogViewer kOlder{false, true};
const LogViewer kNewerFirst{true, true};
const LogViewer kNewerOther{true, false};

// Builds a zeroed 256-byte record that carries only the type word at byte 8 and the sub-type bits
// at byte 12.
RemoteLogRecord WithWords(uint32_t typeBits, uint32_t subtypeBits) {
  Bytes b(256, 0);
  PutBE32(b.data() + 8, typeBits);
  PutBE32(b.data() + 12, subtypeBits);
  return RemoteLogRecord(b.data(), b.size());
}

TEST(LogPanelLists, HidingRuleForEachView) {
  struct Case {
    const char* fixture;
    LogPanelKind panel;
    Views listed;
  };
  // Each case lists the fixture for the older, newer-first and newer-other viewers in turn;
  // op-09-backup, for example, is listed by All and Operation only for the older viewer and by
  // Archive only for the newer first account.
  const Case cases[] = {
      {"record-0", LogPanelKind::kAll, {true, true, false}},
      {"record-4", LogPanelKind::kRecord, {true, true, false}},
      {"op-09-backup", LogPanelKind::kAll, {true, false, false}},
      {"op-09-backup", LogPanelKind::kOperation, {true, false, false}},
      {"op-09-backup", LogPanelKind::kArchive, {false, true, false}},
      {"op-02", LogPanelKind::kAll, {true, true, false}},
      {"op-08", LogPanelKind::kOperation, {true, true, false}},
      {"op-12", LogPanelKind::kAll, {true, true, true}},
      {"op-04-setup-pages", LogPanelKind::kOperation, {true, true, true}},
      {"op-13-camera-name", LogPanelKind::kAll, {false, true, false}},
      {"op-20-value-schedule", LogPanelKind::kOperation, {false, true, false}},
      {"op-17-page2", LogPanelKind::kArchive, {false, false, false}},
      {"power-1", LogPanelKind::kAll, {true, true, true}},
      {"power-1", LogPanelKind::kPower, {true, true, true}},
      {"power-1", LogPanelKind::kEvent, {false, false, false}},
      {"client-7", LogPanelKind::kClient, {true, true, true}},
      {"event-3", LogPanelKind::kEvent, {true, true, true}},
      {"event-3", LogPanelKind::kAll, {true, true, true}},
  };
  for (const Case& c : cases) {
    const RemoteLogRecord r = test::LogRecord(c.fixture);
    EXPECT_EQ(LogPanelLists(c.panel, r, kOlder), c.listed.older) << c.fixture << " panel " << int(c.panel);
    EXPECT_EQ(LogPanelLists(c.panel, r, kNewerFirst), c.listed.newerFirst) << c.fixture << " panel " << int(c.panel);
    EXPECT_EQ(LogPanelLists(c.panel, r, kNewerOther), c.listed.newerOther) << c.fixture << " panel " << int(c.panel);
  }
}

TEST(LogPanelLists, AllJudgesTheLowestTypeTypedPanelsTheirOwnBit) {
  // A record and operation entry of sub-type 13: the All panel sees a record
  // entry, the Operation panel an operation entry of sub-type 13.
  const RemoteLogRecord both = WithWords(0x06, 1u << 13);
  // Type word 0x06 sets two type bits; the All panel takes the lowest of them, so it judges the
  // record as a record entry, while the Operation panel judges it as an operation entry of
  // sub-type 13.
  EXPECT_TRUE(LogPanelLists(LogPanelKind::kAll, both, kOlder));
  EXPECT_FALSE(LogPanelLists(LogPanelKind::kAll, both, kNewerOther));
  EXPECT_FALSE(LogPanelLists(LogPanelKind::kOperation, both, kOlder));
  EXPECT_TRUE(LogPanelLists(LogPanelKind::kOperation, both, kNewerFirst));
  EXPECT_TRUE(LogPanelLists(LogPanelKind::kRecord, both, kNewerFirst));

  // No type bit: only the All panel lists it.
  const RemoteLogRecord none = WithWords(0, 0xFFFFFFFF);
  // Panel 0 is All, the only panel that lists a record with no type bit, whatever its sub-type
  // bits are.
  for (int p = 0; p < kLogPanelCount; ++p)
    EXPECT_EQ(LogPanelLists(LogPanelKind(p), none, kNewerOther), p == 0) << p;
  // An operation entry without a sub-type bit counts as sub-type 0.
  EXPECT_TRUE(LogPanelLists(LogPanelKind::kOperation, WithWords(0x04, 0), kNewerOther));
  // Sub-type 9 among higher bits still makes a backup entry for the Archive panel.
  EXPECT_TRUE(LogPanelLists(LogPanelKind::kArchive, WithWords(0x04, (1u << 9) | (1u << 3)), kNewerFirst));
}

TEST(MakeLogViewer, NewerNeedsAConnectionFirstAccountIsSlot0) {
  // Going by these cases, Restricted holds only when both flags are true and the slot is not 0.
  EXPECT_FALSE(MakeLogViewer(false, true, 0).newer);
  EXPECT_TRUE(MakeLogViewer(true, true, 0).newer);
  EXPECT_TRUE(MakeLogViewer(true, true, 0).firstAccount);
  EXPECT_TRUE(MakeLogViewer(true, true, 7).Restricted());
  EXPECT_FALSE(MakeLogViewer(true, false, 7).Restricted());
}

TEST(ListLogRows, WholeLogPerPanelAndView) {
  const Bytes reply = test::WholeLogReply();
  const auto recs = SplitLogRecords(reply.data(), reply.size());
  const auto names = test::WholeLogNames();
  auto rowsOf = [&](LogPanelKind p, const LogViewer& v) {
    std::vector<std::string> out;
    // Turns listed record indices into fixture names, so failures name the entries.
    for (int i : ListLogRows(p, recs, v)) out.push_back(names[size_t(i)]);
    return out;
  };
  EXPECT_EQ(rowsOf(LogPanelKind::kArchive, kNewerFirst), std::vector<std::string>{"op-09-backup"});
  EXPECT_TRUE(rowsOf(LogPanelKind::kArchive, kOlder).empty());
  EXPECT_TRUE(rowsOf(LogPanelKind::kRecord, kNewerOther).empty());
  // The power entries come out newest first, in the reverse of their fixture order.
  EXPECT_EQ(rowsOf(LogPanelKind::kPower, kNewerOther), (std::vector<std::string>{"power-2", "power-1", "power-0"}));
  // The restricted view's All list: no record entries, no operation
  // entries of sub-types 2, 8, 9 or 13 up.
  const auto all = rowsOf(LogPanelKind::kAll, kNewerOther);
  // The 46 fixture records less the five groups of hidden entries named above leave 26 rows.
  EXPECT_EQ(all.size(), 46u - 5u - 2u - 1u - 12u);
  // Newest first: event-4 is the last fixture record and power-0 the first.
  EXPECT_EQ(all.front(), "event-4");
  EXPECT_EQ(all.back(), "power-0");
}

}  // namespace
}  // namespace vidarc
