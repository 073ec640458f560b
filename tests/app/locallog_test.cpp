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
    log.SetFolder(folder);
  }
  std::string Bytes() {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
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
  std::memset(addr, 'a', 127);  // 127 characters fill the field but its last byte
  ASSERT_TRUE(log.Write(184, 2, 1, 0x12345678, user, addr));
  std::string b = Bytes();
  ASSERT_EQ(b.size(), 8u + 184u);
  const auto* p = reinterpret_cast<const uint8_t*>(b.data());
  EXPECT_EQ(GetLE32(p), 0u);      // wrapped
  EXPECT_EQ(GetLE32(p + 4), 1u);  // next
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
  EXPECT_EQ(recs.front().time, 1);  // oldest: slot 1
  EXPECT_EQ(recs.front().index, 1u);
  EXPECT_EQ(recs.back().time, 2500);  // newest: slot 0
  EXPECT_EQ(recs.back().index, 0u);
  EXPECT_EQ(recs.back().group, 8u);
}

TEST_F(LocalLog, DamagedHeaderStartsAFreshRing) {
  struct { const char* what; uint32_t wrapped, next; size_t records; } cases[] = {
      {"next beyond the ring", 0, 0x7FFFFFFF, 3},
      {"next of exactly 2500", 0, 2500, 3},
      {"wrapped flag neither 0 nor 1", 7, 1, 3},
      {"next past the records the file holds", 0, 50, 3},
      {"wrapped but the file is not full", 1, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes(8 + c.records * 184, '\x55');
    PutLE32(reinterpret_cast<uint8_t*>(bytes.data()), c.wrapped);
    PutLE32(reinterpret_cast<uint8_t*>(bytes.data()) + 4, c.next);
    WriteRaw(bytes);
    LocalLogHeader h{9, 9};
    std::vector<LocalLogRecord> recs;
    ASSERT_TRUE(ReadLocalLog(path, h, recs));
    EXPECT_EQ(h.wrapped, 0u);
    EXPECT_EQ(h.next, 0u);
    EXPECT_TRUE(recs.empty());

    ASSERT_TRUE(log.Write(184, 1, 1, 42, nullptr, nullptr));
    EXPECT_EQ(Bytes().size(), 8u + 184u);  // the damaged records are gone
    EXPECT_EQ(Header().wrapped, 0u);
    EXPECT_EQ(Header().next, 1u);
    ASSERT_TRUE(ReadLocalLog(path, h, recs));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].time, 42);
  }
}

TEST_F(LocalLog, ShortFileIsAFreshRing) {
  WriteRaw("\x01\x02\x03");
  ASSERT_TRUE(log.Write(184, 1, 1, 1, nullptr, nullptr));
  EXPECT_EQ(Header().next, 1u);
  EXPECT_EQ(Bytes().size(), 8u + 184u);
}

TEST_F(LocalLog, SoundHeaderContinues) {
  std::string bytes(8 + 10 * 184, '\0');
  PutLE32(reinterpret_cast<uint8_t*>(bytes.data()) + 4, 10);
  WriteRaw(bytes);
  ASSERT_TRUE(log.Write(184, 1, 1, 1, nullptr, nullptr));
  EXPECT_EQ(Header().next, 11u);
  EXPECT_EQ(Bytes().size(), 8u + 11u * 184u);
}

TEST_F(LocalLog, PlayerModeWritesNothing) {
  log.SetPlayerMode(true);
  EXPECT_FALSE(log.Write(184, 1, 1, 1, nullptr, nullptr));
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(LocalLog, OverlongPathFails) {
  std::string deep = TextToBytes(m_dir.path()) + "/" + std::string(250, 'd');
  log.SetFolder(deep);
  EXPECT_FALSE(log.Write(184, 1, 1, 1, nullptr, nullptr));
  EXPECT_FALSE(fs::exists(deep));
}

TEST_F(LocalLog, ConcurrentWritersKeepEveryRecord) {
  std::vector<std::thread> threads;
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
