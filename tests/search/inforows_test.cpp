/*
 * Tests parsing the status reply and turning it, and the login and hello data, into three-column
 * info rows. ParseStatusInfo checks the reply length and reads the disk extras only from the long
 * form. FormatDiskSize and DiskDifference shape the disk figures. BuildStatusRows adds one row per
 * channel, up to sixteen, and two rows per present disk, while BuildSystemRows lists the login
 * fields, the MAC and the firmware parts. Texts come from FakeText, so labels are compared as
 * codes.
 */
#include "search/inforows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "logfixtures.h"
#include "timegm.h"

namespace vidarc {
namespace {

using Bytes = std::vector<uint8_t>;
using test::FakeText;

// Converts triples of Latin-1 strings into rows, so whole tables can be compared.
std::vector<InfoRow> Rows(std::initializer_list<std::array<const char*, 3>> rows) {
  std::vector<InfoRow> out;
  for (const auto& r : rows) out.push_back({QString::fromLatin1(r[0]), QString::fromLatin1(r[1]), QString::fromLatin1(r[2])});
  return out;
}

TEST(ParseStatusInfo, SizesAndTheExtraDisks) {
  const Bytes s16 = test::StatusReply("status-16");
  const Bytes s28 = test::StatusReply("status-28");
  ASSERT_EQ(s16.size(), 16u);
  ASSERT_EQ(s28.size(), 28u);
  // Fewer than 16 bytes, or a null pointer, yields no info.
  EXPECT_FALSE(ParseStatusInfo(s16.data(), 15));
  EXPECT_FALSE(ParseStatusInfo(nullptr, 16));
  const auto a = ParseStatusInfo(s16.data(), s16.size());
  ASSERT_TRUE(a);
  EXPECT_EQ(a->channelMask, 5u);
  EXPECT_EQ(a->state, 1u);
  EXPECT_EQ(a->diskA, 500u);
  EXPECT_EQ(a->diskB, 100u);
  EXPECT_FALSE(a->extraDisks);
  // Between the two forms: no extra disks are made up from missing bytes.
  EXPECT_FALSE(ParseStatusInfo(s28.data(), 27)->extraDisks);
  const auto b = ParseStatusInfo(s28.data(), s28.size());
  ASSERT_TRUE(b && b->extraDisks);
  EXPECT_EQ(b->present, (std::array<uint8_t, 4>{1, 0, 1, 0}));
  EXPECT_EQ(b->value[0], 80);
  EXPECT_EQ(b->diskState[2], 2);
}

TEST(FormatDiskSize, MegaGigaTera) {
  struct Case {
    uint64_t mb;
    const char* want;
  };
  // Sizes under 1024 MB show whole megabytes. Sizes under 1048576 MB show whole gigabytes,
  // truncated: 1048575 MB is 1023.999 GB and shows as 1023. Larger sizes show terabytes with two
  // decimals, so 0xFFFFFFFF MB rounds to 4096.00.
  const Case cases[] = {
      {0, "    0 MByte"},         {500, "  500 MByte"},         {1023, " 1023 MByte"},
      {1024, "    1 GByte"},      {1048575, " 1023 GByte"},     {1048576, "  1.00 TByte"},
      {2097152, "  2.00 TByte"},  {0xFFFFFFFF, "4096.00 TByte"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDiskSize(c.mb), QString::fromLatin1(c.want)) << c.mb;
  // DiskDifference never goes below zero.
  EXPECT_EQ(DiskDifference(500, 100), 400u);
  EXPECT_EQ(DiskDifference(100, 500), 0u);
}

TEST(BuildStatusRows, SixteenByteReplyOnFourChannels) {
  const Bytes s16 = test::StatusReply("status-16");
  const auto rows = BuildStatusRows(*ParseStatusInfo(s16.data(), s16.size()), 4, FakeText);
  // The rows are diskA, diskA minus diskB, diskB, a blank row, the state row, then one row per
  // channel. Channels 01 and 03, the bits of the reply's mask 5, share one text, and channels 02
  // and 04 share another.
  EXPECT_EQ(rows, Rows({{"T5135", "  500 MByte", ""},
                        {"T5136", "  400 MByte", ""},
                        {"T5137", "  100 MByte", ""},
                        {"", "", ""},
                        {"T5139", "", ""},
                        {"T5152 01", "T5139", ""},
                        {"T5152 02", "T5144", ""},
                        {"T5152 03", "T5139", ""},
                        {"T5152 04", "T5144", ""}}));
}

TEST(BuildStatusRows, TwentyEightByteReplyWithoutAConnection) {
  const Bytes s28 = test::StatusReply("status-28");
  const auto rows = BuildStatusRows(*ParseStatusInfo(s28.data(), s28.size()), std::nullopt, FakeText);
  // With no channel count, all sixteen channel rows appear. The long form adds a blank row and two
  // rows per present disk, here disks 1 and 3.
  ASSERT_EQ(rows.size(), 5u + 16u + 1u + 4u);
  EXPECT_EQ(rows[0][1], QStringLiteral("  2.00 TByte"));
  EXPECT_EQ(rows[1][1], QStringLiteral("  1.00 TByte"));
  EXPECT_EQ(rows[2][1], QStringLiteral(" 1023 GByte"));
  EXPECT_EQ(rows[4][0], QStringLiteral("T5138"));
  EXPECT_EQ(rows[5][1], QStringLiteral("T5138"));
  EXPECT_EQ(rows[6][1], QStringLiteral("T5144"));
  EXPECT_EQ(rows[20][0], QStringLiteral("T5152 16"));
  EXPECT_EQ(rows[20][1], QStringLiteral("T5138"));
  const std::vector<InfoRow> disks(rows.begin() + 21, rows.end());
  // A present disk gives one labelled row with its value and one row without a label; absent disks
  // give no rows.
  EXPECT_EQ(disks, Rows({{"", "", ""},
                         {"T61831", "T5870", "80 T5871"},
                         {"", "T5837", "T5872"},
                         {"T61833", "T5870", "T5872"},
                         {"", "T5837", "T5874"}}));
}

TEST(BuildStatusRows, OutOfRangeValues) {
  Bytes b = test::StatusReply("status-28");
  b[7] = 9;   // state code 9
  b[19] = 1;  // disk 4 present, value 7, state 3
  const StatusInfo s = *ParseStatusInfo(b.data(), b.size());
  // A channel count of 40 still gives sixteen channel rows, and a third present disk adds two more
  // rows. A count of 0 gives no channel rows.
  const auto rows = BuildStatusRows(s, 40, FakeText);
  EXPECT_EQ(rows.size(), 5u + 16u + 1u + 6u) << "at most sixteen channel rows";
  EXPECT_EQ(rows[4][0], QStringLiteral("T5144"));
  EXPECT_EQ(rows[5][1], QStringLiteral("T5144"));
  EXPECT_EQ(rows[rows.size() - 2][2], QStringLiteral("7 T5871"));
  EXPECT_EQ(rows.back()[2], QStringLiteral("3")) << "a disk state past 2 shows its number";
  EXPECT_EQ(BuildStatusRows(s, 0, FakeText).size(), 5u + 1u + 6u);

  // B above A: the difference shows 0.
  Bytes c = test::StatusReply("status-16");
  // Swapping bytes 8-11 with bytes 12-15 exchanges diskA and diskB, so B exceeds A.
  std::swap_ranges(c.begin() + 8, c.begin() + 12, c.begin() + 12);
  EXPECT_EQ(BuildStatusRows(*ParseStatusInfo(c.data(), c.size()), 1, FakeText)[1][1], QStringLiteral("    0 MByte"));
}

// Sets the version bytes and a fixed MAC. Each firmware part is named partN.bin, with a build time
// one day and one minute later than the previous part.
HelloInfo Hello(uint8_t major, uint8_t minor) {
  HelloInfo h;
  h.product_major_ver = major;
  h.product_minor_ver = minor;
  const uint8_t mac[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0xef};
  std::memcpy(h.mac, mac, 6);
  for (int i = 0; i < kFirmParts; ++i) {
    std::snprintf(h.FirmName[i], 32, "part%d.bin", i);
    h.FirmVer[i] = uint32_t(Utc(2009, 1, 1 + i, 10, 5 + i));
  }
  return h;
}

TEST(BuildSystemRows, LoginAndFirmwareRows) {
  char address[128] = "192.168.1.20";
  char description[260] = "Shop";
  const SystemInfoSource src = MakeSystemInfoSource(address, sizeof address, 2000, description, sizeof description,
                                                    Hello(1, 2));
  // Address, port, description and the upper-case, colon-separated MAC come first. Then come a
  // blank row and the firmware parts in the order 0, 3, 4, 2, 5, 6, each with its build time as
  // year, month-day and hour-minute; part 1 gets no row.
  EXPECT_EQ(BuildSystemRows(&src, FakeText),
            Rows({{"T5497", "192.168.1.20", ""},
                  {"T5540", "2000", ""},
                  {"T5881", "Shop", ""},
                  {"T5145", "00:1A:2B:3C:4D:EF", ""},
                  {"", "", ""},
                  {"T5146", "2009  0101  1005", "part0.bin"},
                  {"T5147", "2009  0104  1008", "part3.bin"},
                  {"T5148", "2009  0105  1009", "part4.bin"},
                  {"T5149", "2009  0103  1007", "part2.bin"},
                  {"T5150", "2009  0106  1010", "part5.bin"},
                  {"T5151", "2009  0107  1011", "part6.bin"}}));
  // No source gives no rows.
  EXPECT_TRUE(BuildSystemRows(nullptr, FakeText).empty());
}

TEST(BuildSystemRows, FirmwarePart2ByVersionAndBoundedFields) {
  struct Case {
    uint8_t major, minor;
    bool part2;
  };
  // The part 2 row appears from version 0.2 on.
  const Case cases[] = {{0, 0, false}, {0, 1, false}, {0, 2, true}, {1, 0, true}, {2, 0, true}};
  for (const Case& c : cases) {
    const SystemInfoSource src = MakeSystemInfoSource("a", 2, 1, "d", 2, Hello(c.major, c.minor));
    bool has = false;
    for (const InfoRow& r : BuildSystemRows(&src, FakeText)) has = has || r[0] == QStringLiteral("T5149");
    EXPECT_EQ(has, c.part2) << int(c.major) << "." << int(c.minor);
  }

  // Names and login fields without a zero byte end with their fields; a
  // build time from 2^31 shows 1970.
  HelloInfo h = Hello(1, 0);
  std::memset(h.FirmName[0], 'N', 32);
  std::memset(h.FirmName[1], 'X', 32);
  h.FirmVer[0] = 0x80000000;
  char address[128];
  std::memset(address, 'a', sizeof address);
  const SystemInfoSource src = MakeSystemInfoSource(address, sizeof address, 65534, "d", 2, h);
  const auto rows = BuildSystemRows(&src, FakeText);
  // An address with no zero byte is cut to kLogCellChars, while a 32-byte name without a
  // terminator shows all 32 characters.
  EXPECT_EQ(rows[0][1].size(), kLogCellChars);
  EXPECT_EQ(rows[5][2], QString(32, QLatin1Char('N')));
  EXPECT_EQ(rows[5][1], QStringLiteral("1970  0101  0000"));
}

}  // namespace
}  // namespace vidarc
