// The writer engine and its two threads: names that are taken, segment
// rules, records refused, a disk that fills or a file that hits its size
// limit, the stop that waits for a draining queue, and the download's
// progress messages.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <mutex>

#include "pump.h"
#include "recfixture.h"
#include "recordings/recset.h"
#include "recordings/recwriters.h"

using namespace vidarc;
using namespace rectest;
using testutil::Pump;

namespace {

constexpr char kTag[] = "kestra16d";

RecWriterSetup SetupIn(const TempDir& dir, TestFs& fs, const char* base,
                       RecWriterMode mode = RecWriterMode::kLiveBackup) {
  RecWriterSetup s;
  s.folder = dir.path();
  s.baseName = base;
  s.mode = mode;
  s.fs = &fs;
  return s;
}

void PutFrame(CRecSetWriter& w, uint32_t t, uint32_t key, int ch = 0, size_t n = 20) {
  auto q = QueuedFrame(FrameRecord(kTag, t, key, ch, n, uint8_t(t)));
  ASSERT_EQ(w.Put(q), RecPut::kWritten);
}

std::vector<std::string> IdxFiles(const TempDir& dir) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().extension() == ".idx") out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(RecNames, PatternsAndBaseNames) {
  EXPECT_EQ(SetName("cam", 0, 7), "cam");
  EXPECT_EQ(SetName("cam", 1, 7), "cam_001");
  EXPECT_EQ(SetName("cam", 2, 7), "cam_002");
  EXPECT_EQ(SetName("cam", 1000, 7), "cam_1000");
  EXPECT_EQ(SetName("", 5, 0x5F00ABCD), "5f00abcd");
  struct Case {
    std::string name;
    bool ok;
  } cases[] = {{"cam", true},       {"Front door 2", true}, {std::string(100, 'a'), true}, {std::string(101, 'a'), false},
               {"", false},         {".", false},           {"..", false},                 {"a/b", false},
               {"a\\b", false},     {"tab\tname", false},   {"../up", false}};
  for (const auto& c : cases) EXPECT_EQ(IsValidBaseName(c.name), c.ok) << c.name;
  EXPECT_EQ(CompanionPath("/x/cam.idx", "vid"), "/x/cam.vid");
  EXPECT_EQ(CompanionPath("/x/CAM.IDX", "aud"), "/x/CAM.AUD");
}

// A name that is taken in any of its three files moves to the next free
// one of its pattern; nothing that was there is touched.
TEST(RecNames, TakenNamesMoveOn) {
  struct Case {
    const char* base;
    std::vector<std::string> existing;
    std::vector<std::string> made;  // after three roll-overs' worth of sets
  } cases[] = {
      {"cam", {}, {"cam", "cam_001", "cam_002"}},
      {"cam", {"cam.idx"}, {"cam_001", "cam_002", "cam_003"}},
      {"cam", {"cam.aud", "cam_002.vid"}, {"cam_001", "cam_003", "cam_004"}},
      {"", {}, {"5f000000", "5f000001", "5f000002"}},
      {"", {"5f000000.vid"}, {"5f000001", "5f000002", "5f000003"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " with " + std::to_string(c.existing.size()) + " taken");
    TempDir dir;
    TestFs fs;
    for (const auto& f : c.existing) WriteFile(dir.File(f), Bytes{1, 2, 3});
    RecWriterSetup s = SetupIn(dir, fs, c.base);
    s.limits.rollOverOffset = 10;  // every frame ends its set
    {
      CRecSetWriter w(s);
      for (uint32_t t = 1; t <= 3; ++t) PutFrame(w, t, 1);
      w.Close();
      EXPECT_EQ(w.SetsWritten(), c.made);
    }
    for (const auto& f : c.existing) EXPECT_EQ(ReadFile(dir.File(f)), (Bytes{1, 2, 3})) << f;
    for (const auto& name : c.made) {
      CRecSet set;
      EXPECT_TRUE(set.Open(dir.File(name + ".idx"))) << name;
    }
  }
}

struct SegmentCase {
  const char* name;
  RecWriterMode mode;
  std::vector<std::pair<uint32_t, uint32_t>> frames;  // time, key
  std::vector<std::pair<int32_t, int32_t>> segments;  // start, end
};

TEST(RecWriter, SegmentRules) {
  const uint32_t none = 0xFFFFFFFF;
  const SegmentCase cases[] = {
      {"one key", RecWriterMode::kLiveBackup, {{10, 3}, {11, 3}, {12, 3}}, {{10, 12}}},
      {"key -1 is a key like any other", RecWriterMode::kLiveBackup, {{10, none}, {11, none}, {12, none}}, {{10, 12}}},
      {"a new key", RecWriterMode::kLiveBackup, {{10, 3}, {11, 3}, {11, 4}, {12, 4}}, {{10, 11}, {11, 12}}},
      {"to -1 and back", RecWriterMode::kLiveBackup, {{10, 0}, {11, none}, {12, 0}}, {{10, 10}, {11, 11}, {12, 12}}},
      {"live ignores gaps", RecWriterMode::kLiveBackup, {{10, 3}, {15, 3}, {16, 3}}, {{10, 16}}},
      {"download breaks at two seconds", RecWriterMode::kDownload, {{10, 3}, {11, 3}, {13, 3}, {14, 3}},
       {{10, 11}, {13, 14}}},
      {"download: a step back is no gap", RecWriterMode::kDownload, {{10, 3}, {8, 3}, {9, 3}}, {{10, 9}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TestFs fs;
    {
      CRecSetWriter w(SetupIn(dir, fs, "seg", c.mode));
      for (const auto& f : c.frames) PutFrame(w, f.first, f.second);
      w.Close();
    }
    CRecSet set;
    ASSERT_TRUE(set.Open(dir.File("seg.idx")));
    ASSERT_EQ(set.Segments().size(), c.segments.size());
    for (size_t i = 0; i < c.segments.size(); ++i) {
      EXPECT_EQ(set.Segments()[i].start, c.segments[i].first) << i;
      EXPECT_EQ(set.Segments()[i].end, c.segments[i].second) << i;
    }
    EXPECT_EQ(set.Info().count, c.segments.size());
  }
}

TEST(RecWriter, SegmentLimitRollsOverAfterTheFrameThatReachedIt) {
  TempDir dir;
  TestFs fs;
  RecWriterSetup s = SetupIn(dir, fs, "k");
  s.limits.rollOverSegments = 2;
  {
    CRecSetWriter w(s);
    for (uint32_t key = 1; key <= 5; ++key) PutFrame(w, 100 + key, key);
    w.Close();
    EXPECT_EQ(w.SetsWritten(), (std::vector<std::string>{"k", "k_001"}));
  }
  // Keys 1 and 2 finish two segments when key 3 arrives; its frame stays:
  // the first set holds three index blocks.
  CRecSet a, b;
  ASSERT_TRUE(a.Open(dir.File("k.idx")));
  EXPECT_EQ(a.Segments().size(), 3u);
  EXPECT_EQ(a.Info().count, 3u);
  EXPECT_NE(a.NextId(), 0u);
  ASSERT_TRUE(b.Open(dir.File("k_001.idx")));
  EXPECT_EQ(b.Segments().size(), 2u);
  EXPECT_EQ(b.FileId(), a.NextId());
  EXPECT_EQ(b.NextId(), 0u);
}

TEST(RecWriter, NoSetWithoutAFrame) {
  TempDir dir;
  TestFs fs;
  {
    // Stopped before anything came.
    CRecSetWriter w(SetupIn(dir, fs, "a"));
    w.Close();
  }
  {
    // Audio only.
    CRecSetWriter w(SetupIn(dir, fs, "b"));
    auto q = QueuedAudio(AudioRecord(5, 1, 0));
    EXPECT_EQ(w.Put(q), RecPut::kWritten);
    w.Close();
    EXPECT_TRUE(w.SetsWritten().empty());
  }
  {
    // Stopped just after a roll-over: the continuation is never made.
    RecWriterSetup s = SetupIn(dir, fs, "c");
    s.limits.rollOverOffset = 10;
    CRecSetWriter w(s);
    PutFrame(w, 5, 1);
    w.Close();
    EXPECT_EQ(w.SetsWritten(), std::vector<std::string>{"c"});
  }
  EXPECT_EQ(IdxFiles(dir), std::vector<std::string>{"c"});
  EXPECT_FALSE(Exists(dir.File("b.aud")));
  CRecSet set;
  ASSERT_TRUE(set.Open(dir.File("c.idx")));
  EXPECT_EQ(set.Info().count, 1u);
}

TEST(RecWriter, MalformedRecordsAreDroppedAndCounted) {
  auto frame = [](size_t n) { return FrameRecord(kTag, 9, 1, 0, n, 0x77); };
  auto lying = frame(10);
  Be(lying, 28, 11);  // claims one byte more than it has
  auto wrongMagic = frame(10);
  Be(wrongMagic, 16, 0x20061124);
  auto audio = AudioRecord(9, 0x3, 0);
  Be(audio, 28, 48);  // two channels, one block's length
  auto audioMagic = AudioRecord(9, 0x1, 0);
  Be(audioMagic, 16, 0);
  std::vector<TransRecord> bad;
  bad.push_back(QueuedFrame(Bytes(100, 0)));                    // shorter than its header
  bad.push_back(QueuedFrame(frame(kRecordBufferSize - 191)));   // longer than any record taken
  bad.push_back(QueuedFrame(lying));                            // field 28 + 192 is not its length
  bad.push_back(QueuedFrame(wrongMagic));
  bad.push_back(QueuedAudio(Bytes(40, 0)));                     // shorter than an audio header
  bad.push_back(QueuedAudio(audio));                            // payload not 48 x channels
  bad.push_back(QueuedAudio(audioMagic));
  bad.push_back(Queued(frame(10), kTransKindFrame, LIVE_DATA));  // another command
  TransRecord shortHead = QueuedFrame(frame(10));
  shortHead.size -= 3;                                          // the head claims more than there is
  bad.push_back(std::move(shortHead));

  TempDir dir;
  TestFs fs;
  CRecSetWriter w(SetupIn(dir, fs, "bad"));
  for (auto& r : bad) EXPECT_EQ(w.Put(r), RecPut::kDropped);
  EXPECT_EQ(w.RecordsDropped(), bad.size());
  EXPECT_TRUE(IdxFiles(dir).empty());
  // The largest record that fits is taken.
  auto big = QueuedFrame(frame(kRecordBufferSize - 192));
  EXPECT_EQ(w.Put(big), RecPut::kWritten);
  w.Close();
  CRecSet set;
  ASSERT_TRUE(set.Open(dir.File("bad.idx")));
  std::vector<uint8_t> data;
  ASSERT_TRUE(set.ReadFrame(64, nullptr, &data));
  EXPECT_EQ(data.size(), kRecordBufferSize - 192);
}

// A disk that fills in the middle of a frame: the frame is cut, nothing
// after it is written, the failure is reported once, and the set reads
// whole to the frame before.
TEST(RecWriter, FullDiskCutsTheUnfinishedRecordAndDropsTheRest) {
  TempDir dir;
  TestFs fs;
  CRecSetWriter w(SetupIn(dir, fs, "full"));
  int reports = 0;
  RecWriteFailure seen;
  w.SetFailureHandler([&](const RecWriteFailure& f) {
    ++reports;
    seen = f;
  });
  for (uint32_t t = 1; t <= 4; ++t) PutFrame(w, 100 + t, 1, 0, 1000);
  const uint64_t vidBefore = std::filesystem::file_size(dir.File("full.vid"));
  fs.budget = 600;  // the next frame of 1192 bytes does not fit
  auto q = QueuedFrame(FrameRecord(kTag, 105, 1, 0, 1000, 5));
  EXPECT_EQ(w.Put(q), RecPut::kFailed);
  auto later = QueuedFrame(FrameRecord(kTag, 106, 1, 0, 10, 6));
  EXPECT_EQ(w.Put(later), RecPut::kFailed);
  auto audio = QueuedAudio(AudioRecord(106, 1, 0));
  EXPECT_EQ(w.Put(audio), RecPut::kFailed);
  EXPECT_TRUE(w.Failed());
  EXPECT_EQ(w.RecordsLost(), 2u);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(seen.error, ENOSPC);
  EXPECT_EQ(seen.setName, "full");
  EXPECT_EQ(seen.wholeTo, 104u);
  EXPECT_FALSE(seen.setClosed);  // no room for the trailers either
  EXPECT_EQ(std::filesystem::file_size(dir.File("full.vid")), vidBefore);
  w.Close();
  CRecSet set;
  ASSERT_TRUE(set.Open(dir.File("full.idx")));
  EXPECT_FALSE(set.Closed());
  EXPECT_EQ(set.LastFrameTime(), 104u);
  EXPECT_EQ(set.End(), 104);
  EXPECT_EQ(set.Segments()[0].pairCount, 4u);
}

// A file size limit on the video file alone: after the cut the trailers
// fit again, so the set is closed properly.
TEST(RecWriter, FileSizeLimitClosesTheSetItCan) {
  TempDir dir;
  TestFs fs;
  CRecSetWriter w(SetupIn(dir, fs, "lim"));
  // Frame records of 50,192 bytes: the .vid passes the limit inside the
  // sixth; the index (262,336 bytes and its pairs) stays below it.
  constexpr size_t kData = 50000, kRecord = 50192;
  fs.fileLimit = 300000;
  int reports = 0;
  w.SetFailureHandler([&](const RecWriteFailure& f) {
    ++reports;
    EXPECT_EQ(f.error, EFBIG);
    EXPECT_TRUE(f.setClosed);
    EXPECT_EQ(f.wholeTo, 105u);
  });
  for (uint32_t t = 1; t <= 5; ++t) PutFrame(w, 100 + t, 1, 0, kData);
  auto q = QueuedFrame(FrameRecord(kTag, 106, 1, 0, kData, 6));
  EXPECT_EQ(w.Put(q), RecPut::kFailed);
  EXPECT_EQ(reports, 1);
  CRecSet set;
  ASSERT_TRUE(set.Open(dir.File("lim.idx")));
  EXPECT_TRUE(set.Closed());
  EXPECT_EQ(set.LastFrameOffset(), 64u + 4 * kRecord);
  EXPECT_EQ(std::filesystem::file_size(dir.File("lim.vid")), 64u + 5 * kRecord + 64);
}

TEST(RecWriter, ASetThatCannotBeMadeIsReported) {
  TempDir dir;
  TestFs fs;
  fs.failCreate = EACCES;
  CRecSetWriter w(SetupIn(dir, fs, "no"));
  int reports = 0;
  w.SetFailureHandler([&](const RecWriteFailure& f) {
    ++reports;
    EXPECT_EQ(f.error, EACCES);
    EXPECT_EQ(f.setName, "no");
  });
  auto q = QueuedFrame(FrameRecord(kTag, 1, 1, 0, 10, 1));
  EXPECT_EQ(w.Put(q), RecPut::kFailed);
  EXPECT_EQ(reports, 1);
  // An unsafe base name never reaches the file system.
  fs.failCreate = 0;
  CRecSetWriter bad(SetupIn(dir, fs, "../escape"));
  auto q2 = QueuedFrame(FrameRecord(kTag, 1, 1, 0, 10, 1));
  EXPECT_EQ(bad.Put(q2), RecPut::kFailed);
  EXPECT_EQ(bad.Failure().error, EINVAL);
  EXPECT_TRUE(IdxFiles(dir).empty());
}

// ---- The threads --------------------------------------------------------

class Owner : public IRecWriterOwner {
 public:
  Owner()
      : port([this](UINT msg, WPARAM w, LPARAM) -> LRESULT {
          messages.push_back({msg, w});
          return 0;
        }) {}
  HWND RecWriterWindow() const override { return port.GetSafeHwnd(); }
  void RecWriterFailed(const RecWriteFailure& f) override {
    std::lock_guard<std::mutex> g(lock);
    failures.push_back(f);
  }
  std::vector<std::pair<UINT, WPARAM>> messages;  // user-interface thread only
  std::mutex lock;
  std::vector<RecWriteFailure> failures;
  CMsgPort port;
};

std::unique_ptr<uint8_t[]> Raw(const Bytes& record, uint8_t kind, size_t* size,
                               uint16_t command = TRANS_DATA) {
  const uint32_t words[4] = {0, 0, 0, 0};
  return MakeTransRecord(words, command, kind, record.data(), record.size(), nullptr, 0, size);
}

// A writer slower than the queue is long: the stop waits for all of it,
// well past the thread holder's fixed drain limit.
TEST(RecWriterThread, StopWaitsWhileTheQueueDrains) {
  TempDir dir;
  TestFs fs;
  fs.writeDelayUs = 2000;
  Owner owner;
  const int records = 2000;  // about 4 s of writing at least
  auto w = std::make_unique<CLiveBackupThread>(&owner, SetupIn(dir, fs, "slow"));
  for (int i = 0; i < records; ++i) {
    size_t size;
    auto rec = Raw(FrameRecord(kTag, 1000 + uint32_t(i) / 30, 1, i % 4, 64, uint8_t(i)), kTransKindFrame, &size);
    w->Append(std::move(rec), size);
  }
  EXPECT_GT(w->QueueCount(), 2u);
  const auto t0 = std::chrono::steady_clock::now();
  w->Stop();
  EXPECT_GT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(ThreadHolder<int>::kDrainLimitMs));
  EXPECT_EQ(w->FramesWritten(), uint64_t(records));
  EXPECT_EQ(w->RecordsLost(), 0u);
  EXPECT_FALSE(w->WorkerRunning());
  EXPECT_EQ(w->QueueCount(), 2u);
  // A stopped writer takes nothing more.
  size_t size;
  auto rec = Raw(FrameRecord(kTag, 5000, 1, 0, 64, 0), kTransKindFrame, &size);
  w->Append(std::move(rec), size);
  EXPECT_EQ(w->QueueCount(), 2u);
  CRecSet set;
  ASSERT_TRUE(set.Open(dir.File("slow.idx")));
  EXPECT_TRUE(set.Closed());
}

TEST(RecWriterThread, StopGivesUpOnAWriterThatTakesNothing) {
  TempDir dir;
  TestFs fs;
  Owner owner;
  CLiveBackupThread w(&owner, SetupIn(dir, fs, "stuck"));
  w.SetStallLimit(300);
  w.SetPaused(true);
  for (int i = 0; i < 50; ++i) {
    size_t size;
    auto rec = Raw(FrameRecord(kTag, 1000, 1, 0, 64, 0), kTransKindFrame, &size);
    w.Append(std::move(rec), size);
  }
  w.Stop();
  EXPECT_FALSE(w.WorkerRunning());
  EXPECT_EQ(w.RecordsLost(), 50u);
  EXPECT_EQ(w.FramesWritten(), 0u);
}

TEST(RecWriterThread, FailureReachesTheOwnerOnce) {
  TempDir dir;
  TestFs fs;
  fs.budget = kIndexPairsAt + 64 + 64 + 1000;  // the set and a few frames
  Owner owner;
  CLiveBackupThread w(&owner, SetupIn(dir, fs, "f"));
  for (int i = 0; i < 40; ++i) {
    size_t size;
    auto rec = Raw(FrameRecord(kTag, 1000 + uint32_t(i), 1, 0, 100, 0), kTransKindFrame, &size);
    w.Append(std::move(rec), size);
  }
  w.Stop();
  EXPECT_TRUE(w.Failed());
  std::lock_guard<std::mutex> g(owner.lock);
  ASSERT_EQ(owner.failures.size(), 1u);
  EXPECT_EQ(owner.failures[0].error, ENOSPC);
  EXPECT_EQ(w.FramesWritten() + w.RecordsLost() + 1, 40u);  // the one cut is neither
  EXPECT_EQ(w.Failure().wholeTo, 1000 + uint32_t(w.FramesWritten()) - 1);
}

TEST(RecWriterThread, DownloadReportsBeginPositionsAtMostTenASecondAndEnd) {
  TempDir dir;
  TestFs fs;
  fs.writeDelayUs = 3000;
  Owner owner;
  const auto t0 = std::chrono::steady_clock::now();
  CTransferThread w(&owner, SetupIn(dir, fs, "dl", RecWriterMode::kLiveBackup), 4321, 4, 1);
  uint64_t bytes = 0;
  const int records = 300;
  for (int i = 0; i < records; ++i) {
    Bytes r = FrameRecord(kTag, 2000 + uint32_t(i) / 10, 9, 0, 4000, uint8_t(i));
    bytes += r.size();
    size_t size;
    auto rec = Raw(r, kTransKindFrame, &size);
    w.AppendRecord(std::move(rec), size);
  }
  size_t size;
  auto done = Raw({}, 0, &size, TRANS_ON_DONE);
  w.AppendRecord(std::move(done), size);
  // The worker ends by itself at TRANS_ON_DONE.
  ASSERT_TRUE(Pump([&] { return !w.WorkerRunning(); }, 60000));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_TRUE(Pump([&] { return !owner.messages.empty() && owner.messages.back().first == WM_DOWNLOAD_END; }));
  const auto& m = owner.messages;
  ASSERT_GE(m.size(), 3u);
  EXPECT_EQ(m.front(), std::make_pair(UINT(WM_DOWNLOAD_BEGIN), WPARAM(4321)));
  size_t positions = 0;
  WPARAM last = 0;
  for (size_t i = 1; i + 1 < m.size(); ++i) {
    EXPECT_EQ(m[i].first, WM_DOWNLOAD_POS);
    EXPECT_GE(m[i].second, last);
    last = m[i].second;
    ++positions;
  }
  EXPECT_LE(double(positions), seconds * 10 + 2);
  EXPECT_GE(positions, 2u);
  EXPECT_EQ(last, WPARAM(bytes >> 10));  // the last position is the whole
  EXPECT_EQ(w.TotalBytes(), bytes);
  EXPECT_EQ(w.m_file_size, 4321u);
  CRecSet set;
  ASSERT_TRUE(set.Open(dir.File("dl.idx")));
  EXPECT_TRUE(set.Closed());
  // A download's index blocks count bytes per channel (the setup said live;
  // the download writer is one whatever it is told).
  EXPECT_EQ(set.Segments()[0].block.videoBytes[0], uint32_t(bytes));
}

}  // namespace
