/*
 * Tests the local log ring: a file with an 8-byte little-endian header (a wrapped flag, then the
 * next slot to write) followed by fixed 184-byte records, up to kLocalLogSlots of them. The
 * fixture points a CLocalLog at a temporary folder, writes records through it, and reads the file
 * back raw through Bytes and Header or decoded through ReadLocalLog. WriteRaw plants damaged or
 * odd files before a Write, so the tests can check that ReadLocalLog returns records oldest first,
 * rebuilds an unsound header from the records themselves, and that the next Write touches only the
 * header and the rebuilt slot.
 */
#include "app/locallog.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <thread>

#include "util/bytes.h"
#include "util/text.h"

namespace vidarc {
namespace {

namespace fs = std::filesystem;

class LocalLog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    folder = TextToBytes(m_dir.path()) + "/Vidarc";
    path = folder + "/Log/morvid16.log";
    // Every test expects the log file at Log/morvid16.log under this folder, as path spells out.
    log.SetFolder(folder);
  }
  std::string Bytes() {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A file shorter than the header yields a default LocalLogHeader; otherwise the two fields are
  // read little-endian from offsets 0 and 4.
  LocalLogHeader Header() {
    std::string b = Bytes();
    LocalLogHeader h;
    if (b.size() >= 8) {
      h.wrapped = GetLE32(reinterpret_cast<const uint8_t*>(b.data()));
      h.next = GetLE32(reinterpret_cast<const uint8_t*>(b.data()) + 4);
    }
    return h;
  }
  void WriteRaw(const std::string& bytes) {
    // The Log directory must exist before the raw file can be planted, since no Write has created
    // it yet.
    fs::create_directories(folder + "/Log");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  QTemporaryDir m_dir;
  std::string folder, path;
  CLocalLog log;
};

TEST_F(LocalLog, FirstRecordLayout) {
  char user[32] = "admin";
  char addr[128] = {};
  // 127 letters plus the terminating zero fill the 128-byte field at record offset 24, so r[151]
  // (24 + 127) must stay zero.
  std::memset(addr, 'a', 127);  // 127 characters fill the field but its last byte
  ASSERT_TRUE(log.Write(184, 2, 1, 0x12345678, user, addr));
  std::string b = Bytes();
  ASSERT_EQ(b.size(), 8u + 184u);
  const auto* p = reinterpret_cast<const uint8_t*>(b.data());
  EXPECT_EQ(GetLE32(p), 0u);      // wrapped
  EXPECT_EQ(GetLE32(p + 4), 1u);  // next
  // Record layout as checked: slot index at 0, record size at 4, group at 8, event at 12, time at
  // 16, zero at 20, the 128-byte text at 24 and the 32-byte text from 152 to the end at 183.
  const uint8_t* r = p + 8;
  EXPECT_EQ(GetLE32(r + 0), 0u);
  EXPECT_EQ(GetLE32(r + 4), 184u);
  EXPECT_EQ(GetLE32(r + 8), 2u);
  EXPECT_EQ(GetLE32(r + 12), 1u);
  EXPECT_EQ(GetLE32(r + 16), 0x12345678u);
  EXPECT_EQ(GetLE32(r + 20), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 24), 127), std::string(127, 'a'));
  EXPECT_EQ(r[151], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 152)), "admin");
  for (int i = 157; i < 184; ++i) EXPECT_EQ(r[i], 0) << i;
}

TEST_F(LocalLog, NullAndShortTexts) {
  // Null texts are stored as empty fields, and the second record's index is its slot, 1.
  ASSERT_TRUE(log.Write(184, 1, 1, 5, nullptr, nullptr));
  ASSERT_TRUE(log.Write(184, 2, 4, 6, "op", "10.0.0.1"));  // shorter than their fields
  LocalLogHeader h;
  std::vector<LocalLogRecord> recs;
  ASSERT_TRUE(ReadLocalLog(path, h, recs));
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].text32, "");
  EXPECT_EQ(recs[0].text128, "");
  EXPECT_EQ(recs[1].text32, "op");
  EXPECT_EQ(recs[1].text128, "10.0.0.1");
  EXPECT_EQ(recs[1].index, 1u);
}

TEST_F(LocalLog, RingWrapsAt2500) {
  for (int i = 0; i < 2499; ++i) ASSERT_TRUE(log.Write(184, 1, 1, i, nullptr, nullptr));
  EXPECT_EQ(Header().wrapped, 0u);
  EXPECT_EQ(Header().next, 2499u);
  // Only the write that fills the last slot sets the wrapped flag and sends next back to 0.
  ASSERT_TRUE(log.Write(184, 1, 1, 2499, nullptr, nullptr));  // the 2500th record
  EXPECT_EQ(Header().wrapped, 1u);
  EXPECT_EQ(Header().next, 0u);
  EXPECT_EQ(Bytes().size(), kLocalLogFileSize);
  ASSERT_TRUE(log.Write(184, 8, 2, 2500, nullptr, nullptr));  // overwrites slot 0
  EXPECT_EQ(Header().wrapped, 1u);
  EXPECT_EQ(Header().next, 1u);
  EXPECT_EQ(Bytes().size(), kLocalLogFileSize);

  LocalLogHeader h;
  std::vector<LocalLogRecord> recs;
  ASSERT_TRUE(ReadLocalLog(path, h, recs));
  ASSERT_EQ(recs.size(), 2500u);
  // With slot 0 overwritten, reading starts at the slot after the newest: slot 1 is oldest, slot 0
  // newest.
  EXPECT_EQ(recs.front().time, 1);  // oldest: slot 1
  EXPECT_EQ(recs.front().index, 1u);
  EXPECT_EQ(recs.back().time, 2500);  // newest: slot 0
  EXPECT_EQ(recs.back().index, 0u);
  EXPECT_EQ(recs.back().group, 8u);
}

// A file of `count` whole records as the writer leaves them (each carries
// its slot), the newest at `newest`, times counting up from the oldest.
std::string RingBytes(uint32_t wrapped, uint32_t next, uint32_t count, uint32_t newest) {
  std::string bytes(8 + size_t(count) * 184, '\0');
  auto* p = reinterpret_cast<uint8_t*>(bytes.data());
  PutLE32(p, wrapped);
  PutLE32(p + 4, next);
  const uint32_t ring = count < kLocalLogSlots ? count : kLocalLogSlots;
  for (uint32_t s = 0; s < count; ++s) {
    LocalLogRecord r;
    r.index = s;
    r.group = 2;
    r.event = 1;
    // Times count from the slot after the newest. With count 40 and newest 39, (39 + 1) % 40 is 0,
    // so slot s gets 1000 + s; with 2500 slots and newest 1233, slot 1234 gets 1000 and slot 1233
    // gets 3499.
    r.time = int32_t(1000 + (s + ring - (newest + 1) % ring) % ring);
    r.text32 = "user" + std::to_string(s);
    EncodeLocalLogRecord(r, p + 8 + size_t(s) * 184);
  }
  return bytes;
}

TEST_F(LocalLog, UnsoundHeaderIsRebuiltAndKeepsEveryRecord) {
  const std::string junk(184, '\x5A');
  struct Case {
    const char* what;
    std::string bytes;
    LocalLogHeader want;  // the header the file is taken to have
    size_t records;       // readable records
    uint32_t oldestSlot, newestSlot;
  };
  // damaged overwrites one record with 0x5A bytes so that it does not decode; withTail appends
  // bytes past the whole records.
  auto damaged = [&](std::string b, uint32_t slot) { return b.replace(8 + size_t(slot) * 184, 184, junk); };
  auto withTail = [](std::string b, const std::string& tail) { return b + tail; };
  std::vector<Case> cases = {
      {"random header", RingBytes(0x9E3779B9, 0x7F4A7C15, 40, 39), {0, 40}, 40, 0, 39},
      {"wrapped flag on a short file", RingBytes(1, 2, 40, 39), {0, 40}, 40, 0, 39},
      {"next past the records the file holds", RingBytes(0, 50, 40, 39), {0, 40}, 40, 0, 39},
      {"next of exactly 2500", RingBytes(0, 2500, 40, 39), {0, 40}, 40, 0, 39},
      {"a torn record at the end", withTail(RingBytes(7, 7, 40, 39), std::string(100, '\x11')), {0, 40}, 40, 0, 39},
      {"an unreadable record inside", damaged(RingBytes(3, 0, 40, 39), 7), {0, 40}, 39, 0, 39},
      {"full ring, random header", RingBytes(0x55555555, 0xAAAAAAAA, 2500, 1233), {1, 1234}, 2500, 1234, 1233},
      {"full ring, newest in the last slot", RingBytes(2, 0, 2500, 2499), {1, 0}, 2500, 0, 2499},
      {"oversized log, sound header", withTail(RingBytes(1, 700, 2600, 699), junk), {1, 700}, 2500, 700, 699},
      {"oversized log, random header", withTail(RingBytes(9, 9, 2500, 1233), std::string(5000, '\x33')),
       {1, 1234}, 2500, 1234, 1233},
      {"full ring without a readable record", std::string(8, '\xFF') + std::string(2500 * 184, '\x22'), {0, 0}, 0, 0, 0},
  };
  // One second's records across the end of the ring: the last of the run is
  // the newest.
  {
    std::string b = RingBytes(5, 5, 2500, 1);
    // Offset 16 is the time field; slots 2498, 2499, 0 and 1 all get 50000, so the run ends at
    // slot 1 and next must be rebuilt as 2.
    for (uint32_t s : {2498u, 2499u, 0u, 1u}) PutLE32(reinterpret_cast<uint8_t*>(b.data()) + 8 + s * 184 + 16, 50000);
    cases.push_back({"equal times across the end of the ring", b, {1, 2}, 2500, 2, 1});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRaw(c.bytes);
    // The header starts at 9, 9 so the checks show that ReadLocalLog overwrites it.
    LocalLogHeader h{9, 9};
    std::vector<LocalLogRecord> recs;
    ASSERT_TRUE(ReadLocalLog(path, h, recs));
    EXPECT_EQ(h.wrapped, c.want.wrapped);
    EXPECT_EQ(h.next, c.want.next);
    ASSERT_EQ(recs.size(), c.records);
    if (c.records) {
      EXPECT_EQ(recs.front().index, c.oldestSlot);
      EXPECT_EQ(recs.back().index, c.newestSlot);
    }

    // The next record goes to the rebuilt slot; every other byte past the
    // header stays as it was, the file is never cut.
    ASSERT_TRUE(log.Write(184, 1, 1, 777777, nullptr, nullptr));
    std::string after = Bytes();
    // Byte offset of the rebuilt slot, e.g. next 40 gives 8 + 40 * 184 = 7368.
    const size_t at = 8 + size_t(c.want.next) * 184;
    // The file grows only if the written slot reaches past its end; oversized files and torn tails
    // keep their length.
    EXPECT_EQ(after.size(), std::max(c.bytes.size(), at + 184));
    EXPECT_EQ(after.substr(8, at - 8), c.bytes.substr(8, at - 8));
    if (c.bytes.size() > at + 184) {
      EXPECT_EQ(after.substr(at + 184), c.bytes.substr(at + 184));
    }
    LocalLogRecord written = DecodeLocalLogRecord(reinterpret_cast<const uint8_t*>(after.data()) + at);
    EXPECT_EQ(written.index, c.want.next);
    EXPECT_EQ(written.time, 777777);
    EXPECT_EQ(Header().next, (c.want.next + 1) % kLocalLogSlots);
    // Wrapped is set if it already was, or if this write filled the last slot.
    EXPECT_EQ(Header().wrapped, c.want.wrapped || c.want.next == kLocalLogSlots - 1 ? 1u : 0u);
    ASSERT_TRUE(ReadLocalLog(path, h, recs));
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs.back().time, 777777);
  }
}

TEST_F(LocalLog, ShortFileIsAFreshRing) {
  // Three bytes cannot hold a header, so the write starts a new ring at slot 0 and the file ends
  // up exactly one header plus one record long.
  WriteRaw("\x01\x02\x03");
  ASSERT_TRUE(log.Write(184, 1, 1, 1, nullptr, nullptr));
  EXPECT_EQ(Header().next, 1u);
  EXPECT_EQ(Bytes().size(), 8u + 184u);
}

TEST_F(LocalLog, SoundHeaderContinues) {
  std::string bytes(8 + 10 * 184, '\0');
  // A header of wrapped 0 and next 10 over exactly ten records is sound, so the write goes to slot
  // 10 rather than being rebuilt.
  PutLE32(reinterpret_cast<uint8_t*>(bytes.data()) + 4, 10);
  WriteRaw(bytes);
  ASSERT_TRUE(log.Write(184, 1, 1, 1, nullptr, nullptr));
  EXPECT_EQ(Header().next, 11u);
  EXPECT_EQ(Bytes().size(), 8u + 11u * 184u);
}

TEST_F(LocalLog, PlayerModeWritesNothing) {
  // In player mode Write returns false before creating any folder.
  log.SetPlayerMode(true);
  EXPECT_FALSE(log.Write(184, 1, 1, 1, nullptr, nullptr));
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(LocalLog, OverlongPathFails) {
  // A 250-character directory name makes the path too long; Write fails and leaves nothing behind.
  std::string deep = TextToBytes(m_dir.path()) + "/" + std::string(250, 'd');
  log.SetFolder(deep);
  EXPECT_FALSE(log.Write(184, 1, 1, 1, nullptr, nullptr));
  EXPECT_FALSE(fs::exists(deep));
}

TEST_F(LocalLog, ConcurrentWritersKeepEveryRecord) {
  std::vector<std::thread> threads;
  // Four threads of 50 writes each must give 200 records whose slots run 0 to 199 with none lost
  // or shared.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([this, t] {
      for (int i = 0; i < 50; ++i) log.Write(184, 2, 1, t * 1000 + i, nullptr, nullptr);
    });
  for (auto& th : threads) th.join();
  LocalLogHeader h;
  std::vector<LocalLogRecord> recs;
  ASSERT_TRUE(ReadLocalLog(path, h, recs));
  ASSERT_EQ(recs.size(), 200u);
  for (uint32_t i = 0; i < recs.size(); ++i) EXPECT_EQ(recs[i].index, i);
}

}  // namespace
}  // namespace vidarc
