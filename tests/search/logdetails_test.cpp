/*
 * Checks the detail-list builder and the schedule, region-grid, profile-code and region-channel
 * helpers against hand-written record fixtures. FakeText renders every text id as "T<id>", so each
 * expected cell names the id that was picked. A fixture is loaded from its hex file, optionally
 * patched at byte offsets through Patched, and wrapped in a RemoteLogRecord. Details then builds
 * the list, and Formatted reduces its rows to column pairs that are compared with Want tables. The
 * tests share no state, and each failure is tagged with the fixture name or the input value.
 */
#include "search/logdetails.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "logfixtures.h"
#include "util/bytes.h"

namespace vidarc {
namespace {

using Bytes = std::vector<uint8_t>;
using test::FakeText;
using Pair = std::pair<const char*, const char*>;

// The formatter rows of a detail list (after the record's row and the empty
// row) as column 1 and column 2; the other columns must be empty.
std::vector<std::pair<QString, QString>> Formatted(const LogDetailList& list) {
  // Rows 0 and 1 are skipped because they hold the record's own list row and the empty row. The
  // first test checks those two separately.
  std::vector<std::pair<QString, QString>> out;
  for (size_t i = 2; i < list.rows.size(); ++i) {
    const LogRow& r = list.rows[i];
    // EXPECT rather than ASSERT, so a row with stray text in another column is still collected and
    // the row comparison reports it too.
    EXPECT_TRUE(r[0].isEmpty() && r[3].isEmpty() && r[4].isEmpty()) << "row " << i;
    out.emplace_back(r[1], r[2]);
  }
  return out;
}

std::vector<std::pair<QString, QString>> Want(std::initializer_list<Pair> rows) {
  std::vector<std::pair<QString, QString>> out;
  // Expected texts are plain ASCII, so a Latin-1 conversion gives the same QString the builder
  // produces.
  for (const Pair& p : rows) out.emplace_back(QString::fromLatin1(p.first), QString::fromLatin1(p.second));
  return out;
}

// Date format 0 gives year-first dates such as " 2009-03-07 08:00:00". The backup test shows that
// format 1 gives " 03-07-2009 08:00:00".
LogDetailList Details(const RemoteLogRecord& r, int subType, int dateFormat = 0) {
  return BuildLogDetailList(r, subType, dateFormat, FakeText);
}

using Patch = std::vector<std::pair<size_t, uint8_t>>;

RemoteLogRecord Patched(const char* fixture, const Patch& bytes) {
  Bytes b = test::LogRecordBytes(fixture);
  // at() throws for an offset past the fixture's length, so a wrong patch offset fails the test
  // instead of writing out of bounds.
  for (auto [at, v] : bytes) b.at(at) = v;
  return RemoteLogRecord(b.data(), b.size());
}

TEST(BuildLogDetailList, FirstRowIsTheListRowThenAnEmptyRow) {
  for (const char* f : {"op-04-setup-pages", "op-09-backup", "op-13-camera-name", "op-18-mode-switch"}) {
    const RemoteLogRecord r = test::LogRecord(f);
    // The sub-type is taken from the record's own subtype bits, so each fixture is expanded as the
    // kind it carries.
    const LogDetailList list = Details(r, LowestSetBit(r.SubtypeBits(), 20));
    ASSERT_GE(list.rows.size(), 2u) << f;
    EXPECT_EQ(list.rows[0], BuildLogRow(r, LogPanelKind::kAll, 0, FakeText)) << f;
    EXPECT_EQ(list.rows[1], LogRow{}) << f;
  }
}

TEST(BuildLogDetailList, EachSubTypeOnItsFixture) {
  struct Case {
    const char* fixture;
    int subType;
    std::vector<std::pair<QString, QString>> rows;
    bool region;
  };
  // An empty rows table means the builder adds nothing after the two leading rows. Only
  // op-17-page2 expects the region button.
  const Case cases[] = {
      {"op-04-setup-pages", 4,
       Want({{" T5893", " T5660"}, {" T5893", " T6123"}, {" T5894", " T5489"}, {" T5894", " T5834"},
             {" T5451", " T5730"}, {" T5451", " T5898"}, {" T5451", " T5731"}, {" T5451", " T5732"},
             {" T5451", " T5733"}}),
       false},
      {"op-09-backup", 9,
       Want({{" T5899", " DVD-R"}, {" T5492", " AVI"}, {" T5420", " 2009-03-07 08:00:00"},
             {" T5421", " 2009-03-07 09:15:00"}, {" T5152", " 09 16"}}),
       false},
      {"op-13-camera-name", 13,
       Want({{" T5937", " Lobby"}, {" T5936", " ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"}}), false},
      {"op-14-record-setup", 14,
       Want({{" T5461", " T5340 --> T5344"}, {" T5462", "  T5344 -->  T5340"}, {" T5920", " T5692 --> T5693"},
             {" T5921", " D1 --> CIF"}, {" T5923", " 15 --> 30"}, {" T6164", " T5012 --> T5011"},
             {" T6175", " CBR --> VBR"}}),
       false},
      {"op-16-record-options", 16,
       Want({{" T5467", "  T5208  ->   T5243"}, {" T5468", "  T5130  ->   T5130"}, {" T5469", "  T5131  ->   T5210"},
             {" T5470", "  T5209  ->   T5209"}, {" T5471", "  7  ->   T5208"}}),
       false},
      {"op-17-page0", 17, Want({{" T5208 3", ""}, {" T5682", " D1 --> 2CIF"}, {" T5030", " T5340 --> T5344"}}), false},
      {"op-17-page1", 17,
       Want({{" T5130", ""},
             {" T5935", " T5937"},
             {"", " Cam03 - T5760 - 300"},
             {"", " T5340 - T5767 - 005"},
             {"", " Cam16 - T5340 - 4095"},
             {"", " Cam04 - 5 - 000"},
             {"", " T5936"},
             {"", " Cam03 - T5760 - 301"},
             {"", " T5340 - T5767 - 005"},
             {"", " Cam16 - T5340 - 4095"},
             {"", " Cam04 - 5 - 000"},
             {" T5489", ""},
             {"", " T5492: T5243 --> T5710"},
             {"", " T5686: T5344 --> 3"}}),
       false},
      {"op-17-page2", 17, Want({{" T5131", ""}, {" T5684", " T5934 --> 3"}}), true},
      {"op-17-page5", 17, Want({{" T5210", ""}, {" T5342", " 5 --> 10"}, {" T5687", " T5340 --> T5344"}}), false},
      {"op-17-page9", 17, Want({{"", ""}}), false},
      {"op-18-mode-switch", 18, Want({{" T6167", " T6052: 10 --> 276 (T5341)"}, {" T6168", " T5489: 3 --> 6"}}),
       false},
      {"op-19-profiles", 19,
       Want({{" Profile 1", " Al + N3 + N1 "},
             {"", " --> T5243"},
             {" Profile 3", " 7 + N1 + N1 + N1 "},
             {"", " --> N1 + N1 + N1 + N1 "}}),
       false},
      {"op-15-week-schedule", 15, {}, false},
      {"op-20-value-schedule", 20, {}, false},
      {"op-12", 12, {}, false},
  };
  // Every case also checks showRegion, so a fixture that wrongly turns the region button on fails
  // even when its rows match.
  for (const Case& c : cases) {
    const LogDetailList list = Details(test::LogRecord(c.fixture), c.subType);
    EXPECT_EQ(Formatted(list), c.rows) << c.fixture;
    EXPECT_EQ(list.showRegion, c.region) << c.fixture;
  }
}

TEST(BuildLogDetailList, BackupCodesChannelsAndDates) {
  struct Media {
    uint8_t code;
    const char* text;
  };
  // Codes 8, 10 and 255 all give " T6091": codes outside the listed ones fall back to the same
  // text as code 8.
  const Media media[] = {{0, " CD-R"},   {1, " CD-RW"},      {2, " DVD-R"},   {3, " DVD+R"},
                         {4, " DVD-RW"}, {5, " DVD+RW"},     {6, " DVD+RW DL"}, {7, " T6090"},
                         {8, " T6091"},  {9, " PC"},         {10, " T6091"},  {255, " T6091"}};
  for (const Media& m : media)
    EXPECT_EQ(Formatted(Details(Patched("op-09-backup", {{184, m.code}}), 9))[0].second, QString::fromLatin1(m.text))
        << int(m.code);
  // Values 0 and 2 at offset 185 both pick " T5693", so the second row does not tell these two
  // values apart.
  EXPECT_EQ(Formatted(Details(Patched("op-09-backup", {{185, 0}}), 9))[1].second, QStringLiteral(" T5693"));
  EXPECT_EQ(Formatted(Details(Patched("op-09-backup", {{185, 2}}), 9))[1].second, QStringLiteral(" T5693"));

  // No channel bytes: four rows; both: six.
  EXPECT_EQ(Formatted(Details(Patched("op-09-backup", {{187, 0}}), 9)).size(), 4u);
  // With both channel bytes present, two channel rows follow the dates, in the order " 01 03" and
  // then " 09 16".
  const auto both = Formatted(Details(Patched("op-09-backup", {{186, 0x05}}), 9));
  ASSERT_EQ(both.size(), 6u);
  EXPECT_EQ(both[4].second, QStringLiteral(" 01 03"));
  EXPECT_EQ(both[5].second, QStringLiteral(" 09 16"));

  // Dates in the setting's order; a time from 2^31 counts as 0.
  EXPECT_EQ(Formatted(Details(test::LogRecord("op-09-backup"), 9, 1))[2].second, QStringLiteral(" 03-07-2009 08:00:00"));
  // Date format 2 is used together with the top bit of the time set, and the row shows the
  // time-zero date.
  EXPECT_EQ(Formatted(Details(Patched("op-09-backup", {{192, 0x80}}), 9, 2))[2].second,
            QStringLiteral(" 01-01-1970 00:00:00"));
}

TEST(BuildLogDetailList, RecordSetupWithNothingChangedShowsNoRows) {
  Bytes b = test::LogRecordBytes("op-14-record-setup");
  // Copies the 14 bytes at 88..101 over 120..133, which makes the old and new blocks equal, so
  // only the two leading rows remain.
  std::copy(b.begin() + 88, b.begin() + 102, b.begin() + 120);
  EXPECT_EQ(Details(RemoteLogRecord(b.data(), b.size()), 14).rows.size(), 2u);
}

TEST(BuildLogDetailList, RegionButtonFollowsTheMasks) {
  Bytes b = test::LogRecordBytes("op-17-page2");
  // Copies 13 bytes from 93..105 to 124..136, which makes the two region masks identical, so the
  // button must stay off.
  std::copy(b.begin() + 93, b.begin() + 106, b.begin() + 124);
  const LogDetailList equal = Details(RemoteLogRecord(b.data(), b.size()), 17);
  EXPECT_FALSE(equal.showRegion);
  // Byte 136 is the last copied byte. Flipping its low bit alone makes the masks differ and turns
  // the region button on.
  b[136] ^= 0x01;
  EXPECT_TRUE(Details(RemoteLogRecord(b.data(), b.size()), 17).showRegion);
}

TEST(BuildLogDetailList, ModeAndSwitchChanges) {
  struct Case {
    Patch patch;
    std::vector<std::pair<QString, QString>> rows;
  };
  const Case cases[] = {
      // Mode 0 -> 1 with the new number 20: two rows.
      {{{88, 0}, {121, 20}, {122, 0}, {124, 2}},
       Want({{" T6167", " T6131 --> T6052"}, {"", " T6052: 20 (T5341)"}})},
      // Mode 1 -> 2: one row; the switch and index unchanged.
      {{{120, 2}, {124, 2}}, Want({{" T6167", " T6052 --> T6132"}})},
      // Mode and number unchanged; switch 0 -> 1 with the new index 5.
      {{{121, 10}, {122, 0}, {91, 0}}, Want({{" T6168", " T5340 --> T5344"}, {"", " T5489: 6"}})},
      // Switch 1 -> 0 shows the change only.
      {{{121, 10}, {122, 0}, {123, 0}}, Want({{" T6168", " T5344 --> T5340"}})},
      // Switch 1 -> 7 counts as on but is not 1: no index row.
      {{{121, 10}, {122, 0}, {91, 0}, {123, 7}}, Want({{" T6168", " T5340 --> T5344"}})},
  };
  // Each case patches the same mode-switch fixture, and the comments above name the old and new
  // values each patch sets.
  for (const Case& c : cases) EXPECT_EQ(Formatted(Details(Patched("op-18-mode-switch", c.patch), 18)), c.rows);
}

TEST(FormatProfileCodes, SlotsAndTheirWords) {
  struct Case {
    uint32_t word;
    const char* want;
  };
  // 0x00000DB6 and 0xFF000DB6 give the same text, so the top byte takes no part in the result.
  // Every slot text ends with a space.
  const Case cases[] = {
      {0x00000000, "N1 + N1 + N1 + N1 "},
      {0x00010181, "Al + N3 + N1 "},
      {0x00000DB6, "T5243"},
      {0xFF000DB6, "T5243"},
      {0x00ED1000, "N2 + N3 + N4 + Au "},
      {0x00000B1A, "M + S + Au + D "},
      {0x00000007, "7 + N1 + N1 + N1 "},
      {0x00E00E00, "N1 + N1 + N1 + 7 "},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatProfileCodes(c.word, FakeText), QString::fromLatin1(c.want)) << c.word;
}

TEST(UnpackScheduleTable, OnOffBitsDifferWhereTheRecordDiffers) {
  const RemoteLogRecord r = test::LogRecord("op-15-week-schedule");
  // Kind 0 is the on/off week schedule. The old table comes from false and the new one from true.
  const ScheduleTable oldT = UnpackScheduleTable(r, 0, false), newT = UnpackScheduleTable(r, 0, true);
  std::vector<int> differ, set;
  for (int k = 0; k < kScheduleCellCount; ++k) {
    // On/off cells must hold only 0 or 1.
    EXPECT_LE(newT[size_t(k)], 1);
    if (oldT[size_t(k)] != newT[size_t(k)]) differ.push_back(k);
    if (newT[size_t(k)]) set.push_back(k);
  }
  // Cell 0 is set in both tables, so it is set but does not differ. Only cells 1 and 167 changed.
  EXPECT_EQ(differ, (std::vector<int>{1, 167}));
  EXPECT_EQ(set, (std::vector<int>{0, 1, 167}));
}

TEST(UnpackScheduleTable, ValueNibblesLowFirstAndTheirLimit) {
  const RemoteLogRecord r = test::LogRecord("op-20-value-schedule");
  const ScheduleTable oldT = UnpackScheduleTable(r, 1, false), newT = UnpackScheduleTable(r, 1, true);
  // oldT[0] is 3 and oldT[1] is 12, which matches the test name: the low nibble of a byte fills
  // the lower cell.
  EXPECT_EQ(oldT[0], 3);
  EXPECT_EQ(oldT[1], 12);
  EXPECT_EQ(newT[0], 1);
  EXPECT_EQ(newT[1], 2);
  EXPECT_EQ(newT[167], 8);
  EXPECT_EQ(newT[166], 0);
  // Nibble 12 shows 8, and 8 stays 8.
  EXPECT_EQ(LimitScheduleValue(1, oldT[1]), 8);
  EXPECT_EQ(LimitScheduleValue(1, LimitScheduleValue(1, oldT[1])), 8);
  EXPECT_EQ(LimitScheduleValue(1, 15), 8);
  EXPECT_EQ(LimitScheduleValue(1, 7), 7);
  EXPECT_EQ(LimitScheduleValue(0, 3), 1);
  EXPECT_EQ(LimitScheduleValue(0, 0), 0);
}

TEST(UnpackRegionGrid, CellsRowByRowAndTheUnusedBitsIgnored) {
  const RemoteLogRecord r = test::LogRecord("op-17-page2");
  auto setCells = [](const RegionGrid& g) {
    std::vector<int> out;
    for (int k = 0; k < kRegionCellCount; ++k)
      if (g[size_t(k)]) out.push_back(k);
    return out;
  };
  // The cells are numbered row by row. The new grid adds cell 1 to the old cells 0 and 98.
  EXPECT_EQ(setCells(UnpackRegionGrid(r, false)), (std::vector<int>{0, 98}));
  EXPECT_EQ(setCells(UnpackRegionGrid(r, true)), (std::vector<int>{0, 1, 98}));
  // The five high bits of the thirteenth byte are no cells.
  EXPECT_EQ(UnpackRegionGrid(Patched("op-17-page2", {{105, 0x04}}), false), UnpackRegionGrid(r, false));
}

TEST(RegionChannel, CamerasOneToSixteenElseChannel0) {
  // Cameras 1 to 16 map to channels 0 to 15. Camera 0 and anything above 16 also give 0, so
  // channel 0 alone does not prove camera 1.
  const std::pair<uint32_t, int> cases[] = {{0, 0}, {1, 0}, {5, 4}, {16, 15}, {17, 0}, {0xFFFFFFFF, 0}};
  for (auto [cam, ch] : cases) EXPECT_EQ(RegionChannel(cam), ch) << cam;
}

}  // namespace
}  // namespace vidarc
