// The copy to removable media: the panel's rules (size text, room, the
// player's files, the sets offered) and the worker, whose copies are checked
// byte for byte and with zlib's CRC-32, and whose failures and stops leave
// no partial set behind.
#include "recordings/usbbackup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/file.h>
#include <zlib.h>

#include <QCoreApplication>
#include <filesystem>
#include <map>
#include <mutex>

#include "pump.h"
#include "recfixture.h"
#include "recordings/recwriter.h"
#include "util/bytes.h"

namespace vidarc {
namespace {

using namespace rectest;
namespace fs = std::filesystem;

TEST(BackupRules, SizeTextShowsWholeUnitsIn64Bits) {
  struct {
    uint64_t bytes;
    const char* text;
  } cases[] = {
      {700, "700 Byte"},
      {1023, "1023 Byte"},
      {500000, "488 KByte"},
      {3000000, "2 MByte"},
      {5000000, "4 MByte"},
      {5ull << 30, "5120 MByte"},  // a 32-bit total would have wrapped to 1 GiB
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, BackupSizeText(c.bytes)) << c.bytes;
}

TEST(BackupRules, RoomIsComparedInBytesWithTheReserve) {
  constexpr uint64_t kUnit = 1024000;  // the drive's free units
  constexpr uint64_t kSets = 104857600;
  struct {
    uint64_t freeBytes, need;
    bool room;
  } cases[] = {
      {129 * kUnit, kSets, false},
      // 130 units are 133,120,000 bytes: the sets and the 31,457,280-byte
      // reserve do not fit, although 130 "MB" of units passed a test in
      // mixed units.
      {130 * kUnit, kSets, false},
      {133 * kUnit, kSets, false},
      {134 * kUnit, kSets, true},
      {kSets + kCopyReserveBytes, kSets, true},
      {kSets + kCopyReserveBytes - 1, kSets, false},
      {4ull << 30, 5ull << 30, false},  // more than 4 GiB never passes by wrapping
      {0, 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.room, HasRoomFor(c.freeBytes, c.need)) << c.freeBytes << " " << c.need;
}

TEST(BackupRules, PlayerFilesByName) {
  struct {
    const char* name;
    bool copied;
  } cases[] = {
      {"MAIN.EXE", false},  // the endings are matched in lower case only
      {"Logo.bmp", true},    {"main.exe", true},        {"Vidarc.bin", true},  {"codec.dll", true},
      {"vidarc", true},      {"libH264_D1.so", true},   {"VidarcRes.pack", true},
      {"myprog", true},      // the running program's own name
      {"BACKUP", false},     {"INSTALL.LOG", false},    {"UNWISE.EXE", false}, {"notes.txt", false},
      {"Logo.BMP", false},   {"libother.so", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.copied, IsPlayerFile(c.name, "myprog")) << c.name;
}

// Frames of `size` bytes of `fill`, for a set of about frames x size bytes.
Bytes BigFrame(uint32_t sec, uint8_t fill, size_t size) {
  Bytes r = FrameRecord("kestra16d", sec, 1, 0, size, fill);
  uint8_t* d = r.data() + 128;
  d[4] = 9;
  d[5] = 11;
  PutLE32(d + 20, sec);
  return r;
}

void WriteSet(const std::string& folder, const char* name, int frames, size_t size, uint8_t fill,
              RecCodec codec = RecCodec::kH264) {
  RecWriterSetup s;
  s.codec = codec;
  s.folder = folder;
  s.baseName = name;
  s.mode = RecWriterMode::kLiveBackup;
  CRecSetWriter w(s);
  for (int i = 0; i < frames; ++i) {
    auto q = QueuedFrame(BigFrame(0x50000000u + uint32_t(i), uint8_t(fill + i), size));
    ASSERT_EQ(w.Put(q), RecPut::kWritten);
  }
  w.Close();
}

uint32_t ZlibCrc(const Bytes& b) {
  return uint32_t(crc32(crc32(0L, Z_NULL, 0), b.data(), uInt(b.size())));
}

// Collects the worker's messages on the user-interface thread.
struct Messages {
  Messages()
      : port([this](UINT msg, WPARAM w, LPARAM) {
          std::lock_guard<std::mutex> g(lock);
          seen.push_back({msg, w});
          return LRESULT(0);
        }) {}
  bool Ended() {
    std::lock_guard<std::mutex> g(lock);
    for (const auto& m : seen)
      if (m.first == WM_USBCOPY_END) return true;
    return false;
  }
  std::vector<WPARAM> Of(UINT msg) {
    std::lock_guard<std::mutex> g(lock);
    std::vector<WPARAM> out;
    for (const auto& m : seen)
      if (m.first == msg) out.push_back(m.second);
    return out;
  }
  std::mutex lock;
  std::vector<std::pair<UINT, WPARAM>> seen;
  CMsgPort port;
};

// A disk that fills once `at` bytes have been written in all: what fits is
// written, the next write fails.
class FailingWriter : public ICopyWriter {
 public:
  explicit FailingWriter(uint64_t at) : m_at(at) {}
  long Write(int fd, const uint8_t* data, size_t n) override {
    if (m_written >= m_at) {
      errno = ENOSPC;
      return -1;
    }
    const size_t k = m_written < m_at ? size_t(std::min<uint64_t>(n, m_at - m_written)) : n;
    const long got = long(::write(fd, data, k));
    if (got > 0) m_written += uint64_t(got);
    return got;
  }

 private:
  uint64_t m_written = 0;
  uint64_t m_at;
};

class Copy : public ::testing::Test {
 protected:
  void SetUp() override {
    source = dir.File("data/Download");
    program = dir.File("prog");
    target = dir.File("stick");
    fs::create_directories(source);
    fs::create_directories(program);
    fs::create_directories(target);
    WriteFile(program + "/vidarc", Bytes(5000, 0x7F));
    WriteFile(program + "/Logo.bmp", Bytes(300, 0x42));
    WriteFile(program + "/MAIN.EXE", Bytes(10, 1));
    WriteFile(program + "/notes.txt", Bytes(10, 2));
    // Set "a" crosses several copy blocks; "b" is small.
    WriteSet(source, "a", 12, 400000, 1);
    WriteSet(source, "b", 3, 1000, 50);
  }
  BackupJob Job(std::vector<std::string> sets) {
    BackupJob j;
    j.programFolder = program;
    j.programName = "vidarc";
    j.sourceFolder = source;
    j.targetRoot = target;
    j.sets = std::move(sets);
    return j;
  }
  CopyEnd RunJob(BackupJob job, ICopyWriter* writer = nullptr, uint32_t totalKB = 0) {
    worker = std::make_unique<CUsbBackupThread>(msgs.port.GetSafeHwnd(), std::move(job), totalKB, writer);
    EXPECT_TRUE(testutil::Pump([&] { return msgs.Ended(); }, 120000));
    EXPECT_TRUE(testutil::Pump([&] { return worker->m_nBusy == 0; }));
    return worker->Result();
  }
  // Every file of the target's Download folder, by name.
  std::map<std::string, Bytes> TargetSets() {
    std::map<std::string, Bytes> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(target + "/Download", ec))
      out[e.path().filename().string()] = ReadFile(e.path().string());
    return out;
  }
  TempDir dir;
  std::string source, program, target;
  Messages msgs;
  std::unique_ptr<CUsbBackupThread> worker;
};

TEST_F(Copy, TickedSetsAndThePlayerArriveWholeAndVerified) {
  const uint64_t bytes = SetBytes(source, "a") + SetBytes(source, "b");
  ASSERT_GT(SetBytes(source, "a"), 2 * kCopyBlockBytes);
  EXPECT_EQ(kCopyDone, RunJob(Job({"a", "b"}), nullptr, uint32_t(bytes >> 10)));

  for (const char* set : {"a", "b"})
    for (const char* ext : {".idx", ".vid", ".aud"}) {
      const std::string name = std::string(set) + ext;
      if (!Exists(source + "/" + name)) continue;
      const Bytes from = ReadFile(source + "/" + name);
      const Bytes to = ReadFile(target + "/Download/" + name);
      EXPECT_EQ(from.size(), to.size()) << name;
      EXPECT_TRUE(from == to) << name;
      EXPECT_EQ(ZlibCrc(from), ZlibCrc(to)) << name;
    }
  EXPECT_TRUE(ReadFile(target + "/vidarc") == Bytes(5000, 0x7F));
  EXPECT_TRUE(Exists(target + "/Logo.bmp"));
  EXPECT_FALSE(Exists(target + "/MAIN.EXE"));
  EXPECT_FALSE(Exists(target + "/notes.txt"));
  for (const auto& [name, content] : TargetSets()) EXPECT_EQ(std::string::npos, name.find(".part")) << name;

  // Progress: the total first, then KB that only grow, ending at the whole.
  ASSERT_EQ(1u, msgs.Of(WM_USBCOPY_BEGIN).size());
  EXPECT_EQ(WPARAM(bytes >> 10), msgs.Of(WM_USBCOPY_BEGIN)[0]);
  const auto pos = msgs.Of(WM_USBCOPY_POS);
  ASSERT_FALSE(pos.empty());
  for (size_t i = 1; i < pos.size(); ++i) EXPECT_LE(pos[i - 1], pos[i]);
  EXPECT_EQ(WPARAM(bytes >> 10), pos.back());
  EXPECT_EQ(std::vector<WPARAM>{kCopyDone}, msgs.Of(WM_USBCOPY_END));
}

// A failed write or a stop at byte k of the job keeps the sets finished
// before it and leaves the set being copied out, its older copy intact.
TEST_F(Copy, AFailureOrStopLeavesNoPartialSet) {
  const uint64_t aBytes = SetBytes(source, "a");
  const uint64_t playerBytes = 5000 + 300;
  struct Case {
    const char* what;
    uint64_t at;
    bool stop;
    CopyEnd end;
    bool aKept;
  } cases[] = {
      {"write fails in a's video", playerBytes + 3000000, false, kCopyFailed, false},
      {"write fails in b's video", playerBytes + aBytes + 10, false, kCopyFailed, true},
      {"stop in a's video", playerBytes + 2500000, true, kCopyStopped, false},
      {"write fails in the player", 100, false, kCopyFailed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target);
    fs::create_directories(target + "/Download");
    // An older copy of "b" that must survive.
    WriteFile(target + "/Download/b.idx", Bytes(64, 0xEE));
    WriteFile(target + "/Download/b.vid", Bytes(64, 0xEF));
    msgs.seen.clear();
    worker.reset();
    FailingWriter w(c.at);
    // A stop comes from the worker's own flag, as the strip's Stop sets it.
    struct StopAt : ICopyWriter {
      uint64_t at = 0, written = 0;
      // Set once the worker exists, while it may already be writing.
      std::atomic<CUsbBackupThread*>* who = nullptr;
      long Write(int fd, const uint8_t* data, size_t n) override {
        if (written >= at && who->load()) who->load()->m_byStop = 1;
        const long k = long(::write(fd, data, n));
        if (k > 0) written += uint64_t(k);
        return k;
      }
    } stopper;
    std::atomic<CUsbBackupThread*> raw{nullptr};
    stopper.at = c.at;
    stopper.who = &raw;
    ICopyWriter* writer = c.stop ? static_cast<ICopyWriter*>(&stopper) : &w;
    worker = std::make_unique<CUsbBackupThread>(msgs.port.GetSafeHwnd(), Job({"a", "b"}), 0, writer);
    raw.store(worker.get());
    ASSERT_TRUE(testutil::Pump([&] { return msgs.Ended(); }, 120000));
    ASSERT_TRUE(testutil::Pump([&] { return worker->m_nBusy == 0; }));
    EXPECT_EQ(c.end, worker->Result());
    EXPECT_EQ(std::vector<WPARAM>{WPARAM(c.end)}, msgs.Of(WM_USBCOPY_END)) << "never reported as done";
    const auto files = TargetSets();
    for (const auto& [name, content] : files) EXPECT_EQ(std::string::npos, name.find(".part")) << name;
    EXPECT_EQ(c.aKept, files.count("a.vid") == 1 && files.count("a.idx") == 1);
    if (!c.aKept) {
      EXPECT_EQ(0u, files.count("a.vid"));
      EXPECT_EQ(0u, files.count("a.idx"));
    } else {
      EXPECT_TRUE(files.at("a.vid") == ReadFile(source + "/a.vid"));
    }
    EXPECT_TRUE(files.at("b.idx") == Bytes(64, 0xEE));
    EXPECT_TRUE(files.at("b.vid") == Bytes(64, 0xEF));
    worker.reset();
  }
}

// A medium that keeps one byte changed: the write says all went well, only
// the read-back can tell.
class CorruptingWriter : public ICopyWriter {
 public:
  explicit CorruptingWriter(uint64_t at) : m_at(at) {}
  long Write(int fd, const uint8_t* data, size_t n) override {
    Bytes copy(data, data + n);
    if (m_at >= m_written && m_at - m_written < n) copy[size_t(m_at - m_written)] ^= 0x5A;
    const long got = long(::write(fd, copy.data(), n));
    if (got > 0) m_written += uint64_t(got);
    return got;
  }

 private:
  uint64_t m_written = 0;
  uint64_t m_at;
};

// A large file is read back stretch by stretch while it is written; a
// changed byte anywhere in it fails the copy and leaves no set behind.
TEST_F(Copy, AChangedByteAnywhereInALargeFileFailsTheCopy) {
  WriteSet(source, "c", 90, 400000, 9);
  const uint64_t vid = fs::file_size(source + "/c.vid");
  ASSERT_GT(vid, 2 * kVerifyStretchBytes + kCopyBlockBytes) << "three stretches, the last a part";
  ASSERT_NE(0u, vid % kVerifyStretchBytes);
  const uint64_t player = 5000 + 300;  // the player's files go first, then the video
  EXPECT_EQ(kCopyDone, RunJob(Job({"c"})));
  EXPECT_TRUE(ReadFile(target + "/Download/c.vid") == ReadFile(source + "/c.vid"));
  struct Case {
    const char* what;
    uint64_t at;  // in the video
  } const cases[] = {
      {"first byte", 0},
      {"second stretch", kVerifyStretchBytes + 4321},
      {"last byte", vid - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target);
    msgs.seen.clear();
    worker.reset();
    CorruptingWriter w(player + c.at);
    EXPECT_EQ(kCopyFailed, RunJob(Job({"c"}), &w));
    const auto files = TargetSets();
    EXPECT_TRUE(files.empty()) << files.begin()->first;
    worker.reset();
  }
}

TEST_F(Copy, AnOlderCopyIsReplacedOnceTheNewOneIsVerified) {
  fs::create_directories(target + "/Download");
  WriteFile(target + "/Download/b.idx", Bytes(64, 0xEE));
  WriteFile(target + "/Download/b.vid", Bytes(99999, 0xEF));
  EXPECT_EQ(kCopyDone, RunJob(Job({"b"})));
  EXPECT_TRUE(ReadFile(target + "/Download/b.vid") == ReadFile(source + "/b.vid"));
  EXPECT_TRUE(ReadFile(target + "/Download/b.idx") == ReadFile(source + "/b.idx"));
}

TEST_F(Copy, AMissingSourceLeavesTheOlderCopyAndSaysSo) {
  fs::create_directories(target + "/Download");
  WriteFile(target + "/Download/gone.idx", Bytes(64, 0xEE));
  EXPECT_EQ(kCopySkipped, RunJob(Job({"gone", "b"})));
  EXPECT_TRUE(ReadFile(target + "/Download/gone.idx") == Bytes(64, 0xEE));
  EXPECT_TRUE(ReadFile(target + "/Download/b.vid") == ReadFile(source + "/b.vid"));
}

TEST_F(Copy, TheSourceFolderItselfIsRefused) {
  const Bytes before = ReadFile(source + "/a.vid");
  BackupJob j = Job({"a"});
  j.targetRoot = dir.File("data");  // its Download folder is the source
  EXPECT_EQ(kCopySameFolder, RunJob(j));
  EXPECT_TRUE(ReadFile(source + "/a.vid") == before);
  EXPECT_FALSE(Exists(dir.File("data/vidarc")));
}

TEST_F(Copy, SetsOfEitherTagAreOfferedButNotOnesAWriterHolds) {
  WriteSet(source, "mp4", 2, 100, 9, RecCodec::kMpeg4);
  WriteSet(source, "novid", 2, 100, 9);
  fs::remove(source + "/novid.vid");
  WriteFile(source + "/junk.idx", Bytes(64, 0x11));
  WriteSet(source, "held", 2, 100, 9);
  const int fd = ::open((source + "/held.idx").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(0, ::flock(fd, LOCK_EX | LOCK_NB));
  EXPECT_EQ((std::vector<std::string>{"a", "b", "mp4"}), ListBackupSets(source));
  ::close(fd);
  EXPECT_EQ((std::vector<std::string>{"a", "b", "held", "mp4"}), ListBackupSets(source));
}

}  // namespace
}  // namespace vidarc
