// The saved-layout file as bytes: its record and header layout against
// bytes written out by hand, adding, replacing and evicting, the listing and
// its exact newest-first order, and damaged files.
#include "app/screenlayouts.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "util/text.h"

namespace vidarc {
namespace {

// Checks the saved screen-layout file byte by byte: an 8-byte header of two little-endian 32-bit
// words (a full flag, then the next slot to write), followed by 340-byte slot records. The helpers
// build files by hand, so each test can compare what the library writes against exact offsets. The
// store tests cover appending, replacing a name, evicting the oldest entry and rebuilding a
// damaged header. The list tests cover the newest-first order and which records count as valid.
// The rewrite tests check that a reordered table goes back into the file without changing its
// length.
constexpr size_t kRec = 340;

// Little-endian bytes of a 32-bit value, spelled out for the fixtures.
void Le(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v & 0xFF);
  b[at + 1] = uint8_t((v >> 8) & 0xFF);
  b[at + 2] = uint8_t((v >> 16) & 0xFF);
  b[at + 3] = uint8_t((v >> 24) & 0xFF);
}

// Reads back what Le writes, lowest byte first, so offsets such as 8 + 332 give a record's time.
uint32_t ReadLe(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A slot written by hand: name, code, page, pane order, time, slot number.
struct Slot {
  std::string name;
  // Code 14 is the layout that most rows use, and it passes the listing checks; tests that need a
  // rejected layout set another code.
  int code = 14;
  int page = 0;
  std::vector<int> order;  // empty: channel order
  // The store evicts by this value and the listing sorts by it.
  uint32_t time = 0;
};

// Record offsets: name at 0..259, layout code at 260, page at 264, sixteen channel words at
// 268..331, time at 332, slot number at 336. A 260-byte name fills its field and leaves no
// terminating zero, and an empty order becomes the identity 0..15.
std::vector<uint8_t> SlotBytes(const Slot& s, int slot) {
  std::vector<uint8_t> b(kRec, 0);
  std::memcpy(b.data(), s.name.data(), std::min(s.name.size(), size_t(260)));
  Le(b, 260, uint32_t(s.code));
  Le(b, 264, uint32_t(s.page));
  for (int i = 0; i < 16; ++i) Le(b, 268 + 4 * size_t(i), uint32_t(s.order.empty() ? i : s.order[size_t(i)]));
  Le(b, 332, s.time);
  Le(b, 336, uint32_t(slot));
  return b;
}

// Each row's slot field is its index. Rows are not capped at 100, so tests can build files longer
// than the library accepts.
std::vector<uint8_t> File(uint32_t full, uint32_t next, const std::vector<Slot>& rows) {
  std::vector<uint8_t> f(8, 0);
  Le(f, 0, full);
  Le(f, 4, next);
  for (size_t i = 0; i < rows.size(); ++i) {
    auto b = SlotBytes(rows[i], int(i));
    f.insert(f.end(), b.begin(), b.end());
  }
  return f;
}

// The name ends at the first zero byte, or at 260 bytes if there is none. This matches how a free
// slot is recognised, by its first byte being zero.
std::string NameAt(const std::vector<uint8_t>& f, int slot) {
  const char* p = reinterpret_cast<const char*>(f.data() + 8 + size_t(slot) * kRec);
  return std::string(p, strnlen(p, 260));
}

// The reversed pane order 15..0 makes the channel words of an encoded record differ from the
// identity fill that SlotBytes uses.
ScreenLayoutRecord Rec(const std::string& name, int code = 5, int page = 0) {
  ScreenLayoutRecord r;
  SetScreenLayoutName(r, name);
  r.layout = code;
  r.page = page;
  for (int i = 0; i < 16; ++i) r.paneOrder[i] = 15 - i;
  return r;
}

// Whatever the input, the table always comes back with 100 entries. Every entry past the returned
// count must have an empty name, so callers can also use the first empty name to find the end.
std::vector<std::string> Listed(const std::vector<uint8_t>& f) {
  std::vector<ScreenLayoutRecord> t;
  const int n = ReadScreenLayouts(f, t);
  EXPECT_EQ(t.size(), 100u);
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back(ScreenLayoutName(t[size_t(i)]));
  for (size_t i = size_t(n); i < t.size(); ++i) EXPECT_EQ(t[i].name[0], 0) << "entry " << i << " is free";
  return names;
}

TEST(ScreenLayoutBytes, RecordAndHeaderMatchTheFileLayout) {
  // "Hall" as code 5, page 1, panes showing channels 15 down to 0, saved at
  // 0x5F3A1B2C into slot 7.
  std::vector<uint8_t> want(kRec, 0);
  want[0] = 'H'; want[1] = 'a'; want[2] = 'l'; want[3] = 'l';
  want[260] = 0x05;
  want[264] = 0x01;
  for (int i = 0; i < 16; ++i) want[268 + 4 * size_t(i)] = uint8_t(15 - i);
  // The time 0x5F3A1B2C is stored low byte first: 2C 1B 3A 5F.
  want[332] = 0x2C; want[333] = 0x1B; want[334] = 0x3A; want[335] = 0x5F;
  want[336] = 0x07;

  ScreenLayoutRecord r = Rec("Hall", 5, 1);
  r.time = 0x5F3A1B2C;
  r.slot = 7;
  uint8_t got[kRec];
  EncodeScreenLayout(r, got);
  EXPECT_EQ(std::vector<uint8_t>(got, got + kRec), want);

  const ScreenLayoutRecord back = DecodeScreenLayout(want.data());
  EXPECT_EQ(ScreenLayoutName(back), "Hall");
  EXPECT_EQ(back.layout, 5);
  EXPECT_EQ(back.page, 1);
  EXPECT_EQ(back.paneOrder[0], 15);
  EXPECT_EQ(back.paneOrder[15], 0);
  EXPECT_EQ(back.time, 0x5F3A1B2Cu);
  EXPECT_EQ(back.slot, 7);

  // In the same word order, the header reads full = 1 and next = 0x2A = 42.
  const uint8_t header[8] = {0x01, 0, 0, 0, 0x2A, 0, 0, 0};
  const ScreenLayoutHeader h = DecodeScreenLayoutHeader(header);
  EXPECT_EQ(h.full, 1u);
  EXPECT_EQ(h.next, 42u);
  uint8_t out[8];
  EncodeScreenLayoutHeader({0, 99}, out);
  const uint8_t want8[8] = {0, 0, 0, 0, 99, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(out, want8, 8));
}

TEST(ScreenLayoutBytes, NamesAreCutToAHundredBytes) {
  ScreenLayoutRecord r;
  // Only the first 100 of the 150 characters are kept.
  SetScreenLayoutName(r, std::string(150, 'x'));
  EXPECT_EQ(ScreenLayoutName(r), std::string(100, 'x'));
}

TEST(ScreenLayoutStore, FirstRecordGoesToSlotZero) {
  std::vector<uint8_t> f;
  // The default name is ignored when a name is given. An empty file gets a header with full 0 and
  // next 1 after the first slot is filled.
  StoreScreenLayout(f, Rec("Lobby"), 1000, "unused");
  ASSERT_EQ(f.size(), 8 + kRec);
  EXPECT_EQ(ReadLe(f, 0), 0u);
  EXPECT_EQ(ReadLe(f, 4), 1u);
  EXPECT_EQ(NameAt(f, 0), "Lobby");
  EXPECT_EQ(ReadLe(f, 8 + 332), 1000u);
  EXPECT_EQ(ReadLe(f, 8 + 336), 0u);
}

TEST(ScreenLayoutStore, AnEmptyNameTakesTheDefault) {
  std::vector<uint8_t> f;
  // An empty name is replaced by the caller's default string, stored exactly as passed.
  StoreScreenLayout(f, Rec(""), 1000, "2024-03-05 10:20:30");
  EXPECT_EQ(NameAt(f, 0), "2024-03-05 10:20:30");
}

TEST(ScreenLayoutStore, TheSameNameInAnotherCaseReplacesTheRecord) {
  std::vector<uint8_t> f = File(0, 3, {{"Lobby", 1, 0, {}, 10}, {"Hall", 1, 0, {}, 20}, {"Yard", 1, 0, {}, 30}});
  // "HALL" matches "Hall" ignoring case, so slot 1 is overwritten in place. Its slot number stays
  // 1, and next stays 3 because no new slot was taken.
  StoreScreenLayout(f, Rec("HALL", 6, 1), 500, "unused");
  EXPECT_EQ(f.size(), 8 + 3 * kRec);
  EXPECT_EQ(ReadLe(f, 4), 3u) << "the header does not move";
  EXPECT_EQ(NameAt(f, 1), "HALL") << "the stored name takes the new case";
  const size_t at = 8 + kRec;
  EXPECT_EQ(ReadLe(f, at + 260), 6u);
  EXPECT_EQ(ReadLe(f, at + 264), 1u);
  EXPECT_EQ(ReadLe(f, at + 332), 500u);
  EXPECT_EQ(ReadLe(f, at + 336), 1u);
  EXPECT_EQ(NameAt(f, 0), "Lobby");
  EXPECT_EQ(NameAt(f, 2), "Yard");
}

TEST(ScreenLayoutStore, TheHundredthAppendFillsTheFile) {
  std::vector<uint8_t> f;
  // After the 100th append, next wraps to 0 and full becomes 1.
  for (int i = 0; i < 100; ++i) StoreScreenLayout(f, Rec("n" + std::to_string(i)), 1000 + uint32_t(i), "");
  EXPECT_EQ(f.size(), kScreenLayoutFileSize);
  EXPECT_EQ(ReadLe(f, 0), 1u);
  EXPECT_EQ(ReadLe(f, 4), 0u);
  EXPECT_EQ(NameAt(f, 99), "n99");
}

TEST(ScreenLayoutStore, ANewNameInAFullFileReplacesTheOldest) {
  std::vector<Slot> rows;
  for (int i = 0; i < 100; ++i) rows.push_back({"n" + std::to_string(i), 14, 0, {}, 5000 + uint32_t(i)});
  // Slots 37 and 80 share the smallest time. The lower slot is evicted, and the record written
  // there keeps slot number 37.
  rows[37].time = 4000;  // least recently used
  rows[80].time = 4000;  // as old, but later
  std::vector<uint8_t> f = File(1, 0, rows);
  StoreScreenLayout(f, Rec("new"), 9000, "");
  EXPECT_EQ(NameAt(f, 37), "new");
  EXPECT_EQ(ReadLe(f, 8 + 37 * kRec + 336), 37u);
  EXPECT_EQ(NameAt(f, 80), "n80");
  EXPECT_EQ(ReadLe(f, 0), 1u);
  EXPECT_EQ(ReadLe(f, 4), 0u);
  EXPECT_EQ(f.size(), kScreenLayoutFileSize);

  // None older than now (a clock set back): slot 0.
  for (auto& s : rows) s.time = 9999;
  f = File(1, 0, rows);
  StoreScreenLayout(f, Rec("back"), 100, "");
  EXPECT_EQ(NameAt(f, 0), "back");
}

TEST(ScreenLayoutList, NewestFirstByTheExchangeSort) {
  // Equal times come out in the exchange sort's own order (C before B),
  // not in slot order.
  std::vector<uint8_t> f =
      File(0, 4, {{"A", 14, 0, {}, 1}, {"B", 14, 0, {}, 2}, {"C", 14, 0, {}, 2}, {"D", 14, 0, {}, 3}});
  // Equal times are not kept in slot order. B and C both have time 2, yet C is expected before B.
  EXPECT_EQ(Listed(f), (std::vector<std::string>{"D", "C", "B", "A"}));
  f = File(0, 5, {{"A", 14, 0, {}, 5}, {"B", 14, 0, {}, 9}, {"C", 14, 0, {}, 5}, {"D", 14, 0, {}, 9},
                  {"E", 14, 0, {}, 7}});
  // Here the ties come out differently: B precedes D at 9, and A precedes C at 5. The test pins
  // this exact order.
  EXPECT_EQ(Listed(f), (std::vector<std::string>{"B", "D", "E", "A", "C"}));
}

TEST(ScreenLayoutList, OnlyRecordsTheDisplayCanTakeAreListed) {
  // Channel 2 appears twice and channel 3 is missing. The big and negative lists reuse this list
  // and change only position 3.
  std::vector<int> dup(16);
  for (int i = 0; i < 16; ++i) dup[size_t(i)] = i;
  dup[3] = 2;
  std::vector<int> big = dup;
  big[3] = 99;
  std::vector<int> negative = dup;
  negative[3] = -1;
  struct Case {
    const char* what;
    Slot slot;
    bool listed;
  };
  // A record is listed only if its layout code and page are accepted, all sixteen channels lie in
  // 0..15 with none repeated, and its name is non-empty and ends inside the 260-byte field. Code 0
  // with page 15 is the edge that still passes.
  const Case cases[] = {
      {"sound", {"ok", 13, 3, {}, 10}, true},
      {"one pane, last position", {"one", 0, 15, {}, 10}, true},
      {"layout code 40", {"code", 40, 0, {}, 10}, false},
      {"layout code -1", {"code", -1, 0, {}, 10}, false},
      {"page 16", {"page", 14, 16, {}, 10}, false},
      {"page -2", {"page", 14, -2, {}, 10}, false},
      {"channel 99", {"big", 14, 0, big, 10}, false},
      {"channel -1", {"neg", 14, 0, negative, 10}, false},
      {"a channel twice", {"dup", 14, 0, dup, 10}, false},
      {"name without its end", {std::string(260, 'z'), 14, 0, {}, 10}, false},
      {"free", {"", 14, 0, {}, 10}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case goes into slot 1 behind a valid record, so a listed case gives two names and a
    // rejected one gives one.
    const std::vector<uint8_t> f = File(0, 2, {{"first", 14, 0, {}, 1}, c.slot});
    const auto names = Listed(f);
    EXPECT_EQ(names.size(), c.listed ? 2u : 1u);
  }
}

TEST(ScreenLayoutList, ShortTailsAndLongFiles) {
  std::vector<uint8_t> f = File(0, 2, {{"a", 14, 0, {}, 1}, {"b", 14, 0, {}, 2}});
  const std::vector<uint8_t> tail = SlotBytes({"c", 14, 0, {}, 3}, 2);
  // Only 200 of the third record's 340 bytes are present. The partial record is ignored.
  f.insert(f.end(), tail.begin(), tail.begin() + 200);
  EXPECT_EQ(Listed(f), (std::vector<std::string>{"b", "a"}));
  // Nothing at all, and a header alone.
  EXPECT_TRUE(Listed({}).empty());
  EXPECT_TRUE(Listed(File(0, 0, {})).empty());
  // A hand-made file of 150 records: the first 100 rows are the file.
  std::vector<Slot> rows;
  // Times rise with the index, so among the first 100 rows n99 is newest and n0 oldest. The 50
  // extra rows are never read.
  for (int i = 0; i < 150; ++i) rows.push_back({"n" + std::to_string(i), 14, 0, {}, uint32_t(i + 1)});
  const auto names = Listed(File(1, 0, rows));
  ASSERT_EQ(names.size(), 100u);
  EXPECT_EQ(names.front(), "n99");
  EXPECT_EQ(names.back(), "n0");
}

TEST(ScreenLayoutStore, ADamagedHeaderIsRebuiltFromTheSlots) {
  struct Case {
    const char* what;
    uint32_t full, next;
  };
  // Each header is unusable: a full flag other than 0 or 1, or a next value of 100 or more.
  const Case cases[] = {
      {"flag 2", 2, 1},
      {"next 100", 0, 100},
      {"next far out", 0, 0xFFFFFFF0u},
      {"flag and next", 0x7FFFFFFF, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Slots 0, 1 and 3 hold layouts; slot 2 is free.
    std::vector<uint8_t> f =
        File(c.full, c.next, {{"a", 14, 0, {}, 1}, {"b", 14, 0, {}, 2}, {"", 14, 0, {}, 0}, {"d", 14, 0, {}, 4}});
    // The header is rebuilt from the slots. The new record takes the first free slot, 2, and next
    // becomes 3, but "d" in slot 3 stays intact.
    StoreScreenLayout(f, Rec("new"), 100, "");
    EXPECT_EQ(f.size(), 8 + 4 * kRec) << "nothing is written past the rows";
    EXPECT_EQ(NameAt(f, 2), "new");
    EXPECT_EQ(ReadLe(f, 0), 0u);
    EXPECT_EQ(ReadLe(f, 4), 3u);
    EXPECT_EQ(NameAt(f, 3), "d");
  }
  // Every slot in use: the header is rebuilt as full, the oldest goes.
  std::vector<Slot> rows;
  for (int i = 0; i < 100; ++i) rows.push_back({"n" + std::to_string(i), 14, 0, {}, 50 + uint32_t(i)});
  rows[60].time = 7;
  // Flag 9 is invalid and every slot holds a layout. The rebuild marks the file full and evicts
  // slot 60, whose time 7 is the smallest.
  std::vector<uint8_t> f = File(9, 123456, rows);
  StoreScreenLayout(f, Rec("new"), 1000, "");
  EXPECT_EQ(f.size(), kScreenLayoutFileSize);
  EXPECT_EQ(NameAt(f, 60), "new");
  EXPECT_EQ(ReadLe(f, 0), 1u);
  EXPECT_EQ(ReadLe(f, 4), 0u);
  // A header cut short reads as a file without layouts.
  f.assign(5, 0xEE);
  StoreScreenLayout(f, Rec("new"), 1000, "");
  EXPECT_EQ(f.size(), 8 + kRec);
  EXPECT_EQ(NameAt(f, 0), "new");
  EXPECT_EQ(ReadLe(f, 4), 1u);
}

TEST(ScreenLayoutStore, UnusableSlotsAreTakenFirstWhenRebuilding) {
  // A slot with a layout the display cannot take counts as free.
  std::vector<uint8_t> f = File(3, 3, {{"a", 14, 0, {}, 1}, {"bad", 40, 0, {}, 2}});
  StoreScreenLayout(f, Rec("new"), 100, "");
  EXPECT_EQ(NameAt(f, 1), "new");
  EXPECT_EQ(Listed(f), (std::vector<std::string>{"new", "a"}));
}

TEST(ScreenLayoutRewrite, WritesTheTableAndCountsIt) {
  std::vector<uint8_t> f = File(0, 3, {{"a", 14, 0, {}, 1}, {"b", 14, 0, {}, 2}, {"c", 14, 0, {}, 3}});
  std::vector<ScreenLayoutRecord> t;
  // The table comes back newest first, so index 1 is b.
  ReadScreenLayouts(f, t);  // c, b, a
  t.erase(t.begin() + 1);   // b deleted
  // An empty entry after the kept ones marks where the records end.
  t.push_back({});
  // Entries are written from slot 0 in table order, and next becomes the record count, 2.
  RewriteFile(f, t);
  EXPECT_EQ(f.size(), 8 + 3 * kRec) << "the file keeps its length";
  EXPECT_EQ(ReadLe(f, 0), 0u);
  EXPECT_EQ(ReadLe(f, 4), 2u);
  EXPECT_EQ(NameAt(f, 0), "c");
  EXPECT_EQ(NameAt(f, 1), "a");
  EXPECT_EQ(NameAt(f, 2), "") << "an empty slot marks the end";
  EXPECT_EQ(Listed(f), (std::vector<std::string>{"c", "a"}));
}

TEST(ScreenLayoutRewrite, ADeletedLayoutStaysDeletedInAFileWithGaps) {
  // Slot 1 is free, slot 2 holds a layout: both are listed, "a" is deleted.
  std::vector<uint8_t> f = File(0, 3, {{"a", 14, 0, {}, 1}, {"", 0, 0, {}, 0}, {"c", 14, 0, {}, 3}});
  std::vector<ScreenLayoutRecord> t;
  ReadScreenLayouts(f, t);  // c, a
  t.erase(t.begin() + 1);
  t.push_back({});
  // Slot 2 held "c" before the rewrite. Listing only "c" shows that the old copy in slot 2 was
  // cleared, not left to reappear.
  RewriteFile(f, t);
  EXPECT_EQ(f.size(), 8 + 3 * kRec);
  EXPECT_EQ(Listed(f), std::vector<std::string>{"c"});
  EXPECT_EQ(ReadLe(f, 4), 1u);
}

TEST(ScreenLayoutRewrite, DeletingTheOnlyRecordLeavesAnEmptyFile) {
  std::vector<uint8_t> f = File(0, 1, {{"only", 14, 0, {}, 1}});
  // A table of only empty records means nothing is left to write.
  std::vector<ScreenLayoutRecord> t(100);
  RewriteFile(f, t);
  EXPECT_EQ(f.size(), 8 + kRec);
  EXPECT_EQ(ReadLe(f, 0), 0u);
  EXPECT_EQ(ReadLe(f, 4), 0u);
  // The cleared slot is all zeros, including its channel words, so it compares equal to an
  // all-zero row.
  EXPECT_EQ(f, File(0, 0, {{"", 0, 0, std::vector<int>(16, 0), 0}}));
}

TEST(ScreenLayoutRewrite, AHundredRecordsMarkTheFileFull) {
  std::vector<ScreenLayoutRecord> t;
  for (int i = 0; i < 100; ++i) t.push_back(Rec("n" + std::to_string(i)));
  std::vector<uint8_t> f;
  // An empty buffer grows to 100 records. Because the table is full, next wraps to 0 and full
  // becomes 1.
  RewriteFile(f, t);
  EXPECT_EQ(f.size(), kScreenLayoutFileSize);
  EXPECT_EQ(ReadLe(f, 0), 1u);
  EXPECT_EQ(ReadLe(f, 4), 0u);
}

TEST(ScreenLayoutName, DateAndTimeByTheDateFormat) {
  const char* tz = std::getenv("TZ");
  const std::string oldTz = tz ? tz : "";
  // Fixing the zone to UTC makes the formatted local time the same on every machine; tzset applies
  // the change.
  setenv("TZ", "UTC", 1);
  tzset();
  const int64_t t = 1709634030;  // 2024-03-05 10:20:30 UTC
  EXPECT_EQ(DateTimeLayoutName(0, t), "2024-03-05 10:20:30");
  EXPECT_EQ(DateTimeLayoutName(1, t), "03-05-2024 10:20:30");
  EXPECT_EQ(DateTimeLayoutName(2, t), "05-03-2024 10:20:30");
  // Format codes above 2 fall back to the day-first order of code 2.
  EXPECT_EQ(DateTimeLayoutName(7, t), "05-03-2024 10:20:30");
  // A negative time is formatted as the epoch start.
  EXPECT_EQ(DateTimeLayoutName(0, -5), "1970-01-01 00:00:00");
  // Restores the caller's zone, or removes TZ if it was unset.
  if (tz) setenv("TZ", oldTz.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST(ScreenLayoutFileOnDisk, StoresReadsAndRewrites) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string root = TextToBytes(dir.path());
  CScreenLayoutFile file(root + "/data");
  std::vector<ScreenLayoutRecord> t;
  // A missing file reads as zero layouts, yet still fills the 100-entry table.
  EXPECT_EQ(file.Read(t), 0) << "no file: no layouts";
  EXPECT_EQ(t.size(), 100u);
  file.Store(Rec("one"), 10, "");
  file.Store(Rec("two"), 20, "");
  EXPECT_EQ(file.Path(), root + "/data/Log/ScreenePosInfo.log");
  EXPECT_EQ(std::filesystem::file_size(file.Path()), 8 + 2 * kRec);
  ASSERT_EQ(file.Read(t), 2);
  EXPECT_EQ(ScreenLayoutName(t[0]), "two");
  t.erase(t.begin());
  t.push_back({});
  // The rewrite keeps the file at two records, with the freed slot cleared.
  file.Rewrite(t);
  ASSERT_EQ(file.Read(t), 1);
  EXPECT_EQ(ScreenLayoutName(t[0]), "one");
  EXPECT_EQ(std::filesystem::file_size(file.Path()), 8 + 2 * kRec);

  // A data folder whose file path would pass 259 bytes has no layouts.
  CScreenLayoutFile deep(root + "/" + std::string(250, 'd'));
  deep.Store(Rec("x"), 10, "");
  EXPECT_EQ(deep.Read(t), 0);
  EXPECT_FALSE(std::filesystem::exists(deep.Path()));
}

}  // namespace
}  // namespace vidarc
