/*
 * Tests how one log record becomes the five text columns of a row, how log times are formatted,
 * and how LogListModel orders and finds rows. BuildLogRow is driven by fixtures and by hand-built
 * type, sub-type and camera words, with FakeText standing in for the resource texts, and its list
 * and print uses are compared. FormatLogTime is checked across date orders and the edges of the
 * time range. The WholeLog fixture builds a LogTable from the whole-log reply, and the model tests
 * check that rows run newest first and skip hidden records. They also check that FindReturnRow
 * maps a log number to a row even when hidden records shift the rows.
 */
#include "search/logrows.h"

#include <gtest/gtest.h>

#include <vector>

#include "logfixtures.h"
#include "util/bytes.h"

namespace vidarc {
namespace {

using Bytes = std::vector<uint8_t>;
using test::FakeText;

// The fixtures' time under format 0, the same string that FormatLogTime gives for 0x49B24CB7.
const QString kTime = QStringLiteral("2009-03-07 10:30:15");

// Takes the time as a QString so that kTime can be passed in directly; the other four columns come
// from Latin-1 literals.
LogRow Row(const char* c0, const QString& c1, const char* c2, const char* c3, const char* c4) {
  return {QString::fromLatin1(c0), c1, QString::fromLatin1(c2), QString::fromLatin1(c3), QString::fromLatin1(c4)};
}

TEST(BuildLogRow, ColumnsByTypeAndSubType) {
  struct Case {
    const char* fixture;
    LogPanelKind panel;
    LogRow want;
  };
  // Columns are the five-digit log number, the time, the type text with a leading blank, text b
  // and text a; an empty last column means that entry shows no text a.
  const Case cases[] = {
      {"power-0", LogPanelKind::kAll, Row("00001", kTime, " T5110", "Power B0", "")},
      {"power-1", LogPanelKind::kAll, Row("00002", kTime, " T5111", "Power B1", "Power A1")},
      {"power-2", LogPanelKind::kPower, Row("00003", kTime, " T5112", "Power B2", "")},
      {"record-3", LogPanelKind::kAll, Row("00007", kTime, " T5116", "Rec B3", "Rec A3")},
      {"record-4", LogPanelKind::kRecord, Row("00008", kTime, " T5117", "Rec B4", "Rec A4")},
      {"op-00", LogPanelKind::kAll, Row("00009", kTime, " T5118", "Op B0", "Op A0")},
      {"op-02", LogPanelKind::kAll, Row("00011", kTime, " T5120", "Op B2", "")},
      {"op-04-setup-pages", LogPanelKind::kOperation, Row("00013", kTime, " T5121", "Op B4", "Op A4")},
      {"op-05", LogPanelKind::kAll, Row("00014", kTime, " T5585", "Op B5", "Op A5")},
      {"op-08", LogPanelKind::kOperation, Row("00017", kTime, " T5891", "Op B8", "")},
      {"op-09-backup", LogPanelKind::kAll, Row("00018", kTime, " T5585", "Op B9", "Op A9")},
      {"op-09-backup", LogPanelKind::kArchive, Row("00018", kTime, " T5585", "Op B9", "Op A9")},
      {"op-12", LogPanelKind::kAll, Row("00021", kTime, " T5364", "Op B12", "Op A12")},
      {"op-13-camera-name", LogPanelKind::kAll, Row("00022", kTime, " Cam03 Name", "Door", "Op A13")},
      {"op-17-page0", LogPanelKind::kAll, Row("00026", kTime, " Cam05 Rec", "", "")},
      {"op-18-mode-switch", LogPanelKind::kAll, Row("00031", kTime, " T5139", "", "")},
      {"op-19-profiles", LogPanelKind::kOperation, Row("00032", kTime, " T5209", "", "")},
      {"op-20-value-schedule", LogPanelKind::kAll, Row("00033", kTime, " T5209 T5686", "Plan B", "Weekday plan 001")},
      {"client-5", LogPanelKind::kAll, Row("00039", kTime, " T5127", "Client B5", "Client A5")},
      {"client-0", LogPanelKind::kClient, Row("00034", kTime, " T5122", "Client B0", "Client A0")},
      {"event-0", LogPanelKind::kAll, Row("00042", kTime, " T5130", "Event B0", "01 16 ")},
      {"event-1", LogPanelKind::kEvent, Row("00043", kTime, " T5131", "Event B1", "01 03 ")},
      {"event-4", LogPanelKind::kAll, Row("00046", kTime, " T5134", "Event B4", "09 ")},
  };
  for (const Case& c : cases) {
    const LogRow got = BuildLogRow(test::LogRecord(c.fixture), c.panel, 0, FakeText);
    // Comparing column by column names the failing column in the message.
    for (int col = 0; col < kLogColumns; ++col)
      EXPECT_EQ(got[size_t(col)], c.want[size_t(col)]) << c.fixture << " column " << col;
  }
}

TEST(BuildLogRow, ArchiveTypeTextPrintsWithoutItsBlank) {
  const RemoteLogRecord r = test::LogRecord("op-09-backup");
  // Only the Archive panel's print use drops the type text's leading blank: " T5585" in the list
  // becomes "T5585" on paper.
  EXPECT_EQ(BuildLogRow(r, LogPanelKind::kArchive, 0, FakeText, LogRowUse::kPrint)[2], QStringLiteral("T5585"));
  // Every other panel prints what it lists.
  EXPECT_EQ(BuildLogRow(r, LogPanelKind::kAll, 0, FakeText, LogRowUse::kPrint),
            BuildLogRow(r, LogPanelKind::kAll, 0, FakeText, LogRowUse::kList));
}

// A 256-byte record with log number 7, size 256, and the given type, sub-type and camera words at
// bytes 8, 12 and 20.
Bytes Words(uint32_t type, uint32_t sub, uint32_t cam) {
  Bytes b(256, 0);
  PutBE32(b.data(), 7);
  PutBE32(b.data() + 4, 256);
  PutBE32(b.data() + 8, type);
  PutBE32(b.data() + 12, sub);
  PutBE32(b.data() + 20, cam);
  return b;
}

TEST(BuildLogRow, TypedPanelsFormatByTheirOwnTypeAllByTheLowest) {
  // A record entry that also has the operation bit, sub-type bits 13 and 1.
  const Bytes b = Words(0x06, (1u << 13) | (1u << 1), 4);
  const RemoteLogRecord r(b.data(), b.size());
  // The All panel formats by the lowest type bit, 0x02, and the Operation panel by its own bit,
  // 0x04, so the same sub-type bits give two different type texts.
  EXPECT_EQ(BuildLogRow(r, LogPanelKind::kAll, 0, FakeText)[2], QStringLiteral(" T5114"));
  EXPECT_EQ(BuildLogRow(r, LogPanelKind::kOperation, 0, FakeText)[2], QStringLiteral(" T5119"));

  // Sub-type bits only above a type's last bit leave the type column empty.
  const Bytes p = Words(0x01, 1u << 3, 0);
  EXPECT_EQ(BuildLogRow(RemoteLogRecord(p.data(), p.size()), LogPanelKind::kAll, 0, FakeText)[2], QString());

  // No type bit: the number and the time only.
  const Bytes n = Words(0, 1, 0);
  const LogRow none = BuildLogRow(RemoteLogRecord(n.data(), n.size()), LogPanelKind::kAll, 0, FakeText);
  // Log number 7 comes out zero-padded as 00007.
  EXPECT_EQ(none[0], QStringLiteral("00007"));
  EXPECT_FALSE(none[1].isEmpty());
  EXPECT_TRUE(none[2].isEmpty() && none[3].isEmpty() && none[4].isEmpty());

  // Camera numbers and event masks past the sixteen cameras.
  const Bytes cam = Words(0x04, 1u << 17, 123);
  // Camera 123 is printed as it stands, with no limit to sixteen cameras.
  EXPECT_EQ(BuildLogRow(RemoteLogRecord(cam.data(), cam.size()), LogPanelKind::kAll, 0, FakeText)[2],
            QStringLiteral(" Cam123 Rec"));
  // Only the low 16 bits of the event mask give cameras: 0xFFFF0004 leaves bit 2, which is shown
  // as camera 03.
  const Bytes ev = Words(0x10, 1, 0xFFFF0004);
  EXPECT_EQ(BuildLogRow(RemoteLogRecord(ev.data(), ev.size()), LogPanelKind::kAll, 0, FakeText)[4],
            QStringLiteral("03 "));
}

TEST(BuildLogRow, CellsHoldAtMost127Characters) {
  Bytes b = Words(0x08, 1, 0);
  // Text a now runs from byte 24 to 256, which is 232 characters.
  std::fill(b.begin() + 24, b.end(), 'z');  // text a runs to the end of the block
  const LogRow row = BuildLogRow(RemoteLogRecord(b.data(), b.size()), LogPanelKind::kClient, 0, FakeText);
  // The 232 characters are cut to kLogCellChars, while text b's 104 characters fit whole.
  EXPECT_EQ(row[4].size(), kLogCellChars);
  EXPECT_EQ(row[3].size(), 256 - 152);
}

TEST(FormatLogTime, DateOrderAndTimesFrom2To31) {
  struct Case {
    int format;
    uint32_t t;
    const char* want;
  };
  // Format 0 is year first, format 1 month first and format 2 day first; 7 and -1 fall back to day
  // first. Times above 0x7FFFFFFF show as the epoch.
  const Case cases[] = {
      {0, 0x49B24CB7, "2009-03-07 10:30:15"},
      {1, 0x49B24CB7, "03-07-2009 10:30:15"},
      {2, 0x49B24CB7, "07-03-2009 10:30:15"},
      {7, 0x49B24CB7, "07-03-2009 10:30:15"},
      {-1, 0x49B24CB7, "07-03-2009 10:30:15"},
      {0, 0x7FFFFFFF, "2038-01-19 03:14:07"},
      {0, 0x80000000, "1970-01-01 00:00:00"},
      {1, 0xFFFFFFFF, "01-01-1970 00:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatLogTime(c.format, c.t), QString::fromLatin1(c.want)) << c.t;
}

class WholeLog : public ::testing::Test {
 protected:
  void SetUp() override {
    const Bytes reply = test::WholeLogReply();
    // The table is rebuilt for each test, and names[i] is the fixture name of record i.
    table = MakeLogTable(SplitLogRecords(reply.data(), reply.size()));
    names = test::WholeLogNames();
  }
  int IndexOf(const std::string& name) const {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return int(i);
    // A missing name fails the test and returns -1, which matches no row.
    ADD_FAILURE() << name;
    return -1;
  }
  LogTable table;
  std::vector<std::string> names;
};

TEST_F(WholeLog, ModelRowsNewestFirstWithTheBuilderTexts) {
  LogListModel m(LogPanelKind::kAll, table, LogViewer{true, true}, 0, FakeText);
  // The whole log holds 46 records, and the backup entry is hidden from All for the newer first
  // account, which leaves 45 rows.
  EXPECT_EQ(m.RowCount(), 45) << "the backup entry goes to the Archive panel";
  EXPECT_EQ(m.rowCount(), 45);
  EXPECT_EQ(m.columnCount(), kLogColumns);
  EXPECT_EQ(m.RowRecord(0), IndexOf("event-4"));
  EXPECT_EQ(m.RowRecord(44), IndexOf("power-0"));
  // A row past the end maps to -1 and to a null record.
  EXPECT_EQ(m.RowRecord(45), -1);
  EXPECT_EQ(m.RowLogRecord(45), nullptr);
  for (int row : {0, 10, 27, 28, 44}) {
    const LogRow want = BuildLogRow(*m.RowLogRecord(row), LogPanelKind::kAll, 0, FakeText);
    for (int c = 0; c < kLogColumns; ++c) EXPECT_EQ(m.data(m.index(row, c)).toString(), want[size_t(c)]);
  }
  // Only the display role carries text, so the edit role gives an invalid value.
  EXPECT_FALSE(m.data(m.index(0, 0), Qt::EditRole).isValid());
}

TEST_F(WholeLog, ReturnRowByLogNumber) {
  LogListModel all(LogPanelKind::kAll, table, LogViewer{true, true}, 0, FakeText);
  // op-12 (number 21) sits where it would with nothing hidden.
  EXPECT_EQ(all.FindReturnRow(21u), 45 - 20);
  // op-08 (number 17) sits one row above that place, below the hidden backup entry.
  EXPECT_EQ(all.FindReturnRow(17u), 28);
  EXPECT_EQ(all.RowRecord(28), IndexOf("op-08"));
  // No number and an unknown number both give no row.
  EXPECT_EQ(all.FindReturnRow(std::nullopt), std::nullopt);
  EXPECT_EQ(all.FindReturnRow(999u), std::nullopt);

  // The Operation panel finds its rows, searching up from the unfiltered place.
  LogListModel op(LogPanelKind::kOperation, table, LogViewer{true, true}, 0, FakeText);
  const int row = *op.FindReturnRow(33u);
  EXPECT_EQ(op.RowRecord(row), IndexOf("op-20-value-schedule"));
  const int row2 = *op.FindReturnRow(9u);
  EXPECT_EQ(op.RowRecord(row2), IndexOf("op-00"));

  LogListModel archive(LogPanelKind::kArchive, table, LogViewer{true, true}, 0, FakeText);
  // The Archive panel's only row is the backup entry, number 18.
  EXPECT_EQ(archive.FindReturnRow(18u), 0);
  LogListModel empty(LogPanelKind::kArchive, table, LogViewer{true, false}, 0, FakeText);
  // With this viewer the Archive panel lists nothing, so even a known number finds no row.
  EXPECT_EQ(empty.FindReturnRow(18u), std::nullopt);
}

TEST(LogListModel, TheNewestRecordOfARepeatedNumberIsSelected) {
  Bytes reply;
  // Records 0 to 3 carry numbers 5, 6, 5 and 7; newest first, record 3 is row 0, record 2 row 1,
  // record 1 row 2 and record 0 row 3.
  for (uint32_t no : {5u, 6u, 5u, 7u}) {
    Bytes b = Words(0x08, 1, 0);
    PutBE32(b.data(), no);
    reply.insert(reply.end(), b.begin(), b.end());
  }
  LogListModel m(LogPanelKind::kClient, MakeLogTable(SplitLogRecords(reply.data(), reply.size())), LogViewer{}, 0,
                 FakeText);
  EXPECT_EQ(m.FindReturnRow(5u), 1) << "record 2, the newer of the two";
  EXPECT_EQ(m.RowRecord(1), 2);
}

TEST(LogListModel, NoTableIsAnEmptyList) {
  // A null table gives an empty list that finds no row.
  LogListModel m(LogPanelKind::kAll, nullptr, LogViewer{}, 0, FakeText);
  EXPECT_EQ(m.RowCount(), 0);
  EXPECT_EQ(m.FindReturnRow(1u), std::nullopt);
}

}  // namespace
}  // namespace vidarc
