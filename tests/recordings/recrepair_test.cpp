// Sets left open by a writer process that died (killed, or stopped by its
// file size limit): read to their last whole frame, then closed at start
// with a report of what was kept and cut; a set a running writer holds is
// left alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "recfixture.h"
#include "recordings/recrepair.h"
#include "recordings/recscan.h"
#include "recordings/recset.h"
#include "recordings/recwriter.h"

extern char** environ;

using namespace vidarc;
using namespace rectest;

namespace {

std::string ChildPath() {
  char buf[PATH_MAX] = {};
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return std::filesystem::path(std::string(buf, n > 0 ? size_t(n) : 0)).parent_path() / "rec_writer_child";
}

// The writer process with its standard output on a pipe.
class Child {
 public:
  Child(const std::string& folder, const std::string& base, const std::string& mode) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    const std::string path = ChildPath();
    std::vector<char*> argv{const_cast<char*>(path.c_str()), const_cast<char*>(folder.c_str()),
                            const_cast<char*>(base.c_str()), const_cast<char*>(mode.c_str()), nullptr};
    if (posix_spawn(&m_pid, path.c_str(), &fa, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    m_out = ::fdopen(fds[0], "r");
  }
  ~Child() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      Wait();
    }
    if (m_out) std::fclose(m_out);
  }
  // The next line, empty at the end.
  std::string Line() {
    char buf[256];
    return m_out && std::fgets(buf, sizeof buf, m_out) ? std::string(buf) : std::string();
  }
  int Wait() {
    int status = 0;
    if (m_pid > 0) ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    return status;
  }
  void Kill() { ::kill(m_pid, SIGKILL); }
  bool Started() const { return m_pid > 0; }

 private:
  pid_t m_pid = -1;
  FILE* m_out = nullptr;
};

// Every frame of a set, in order, checked against what the child wrote:
// frame i has 10,000 bytes of i and the time 1000 + i / 5.
int CheckFrames(const CRecSet& set) {
  int i = 0;
  for (const auto& s : set.Segments()) {
    uint32_t at = s.vidBegin;
    do {
      FrameRecordHeader h;
      std::vector<uint8_t> data;
      EXPECT_TRUE(set.ReadFrame(at, &h, &data)) << i;
      EXPECT_EQ(h.time, 1000u + uint32_t(i) / 5) << i;
      EXPECT_EQ(data, std::vector<uint8_t>(10000, uint8_t(i))) << i;
      ++i;
    } while (set.NextFrame(s, at, &at));
  }
  return i;
}

TEST(Repair, KilledWriterLosesOnlyItsTail) {
  TempDir dir;
  Child child(dir.path(), "cam", "run");
  ASSERT_TRUE(child.Started());
  int written = -1;
  while (written < 60) {
    const std::string l = child.Line();
    ASSERT_FALSE(l.empty());
    written = std::stoi(l);
  }
  child.Kill();
  child.Wait();

  // Read as the writer left it: at least every frame it reported.
  CRecSet open;
  ASSERT_TRUE(open.Open(dir.File("cam.idx"))) << int(open.Error());
  EXPECT_FALSE(open.Closed());
  const int frames = CheckFrames(open);
  EXPECT_GE(frames, written + 1);
  const uint32_t lastTime = open.LastFrameTime();
  EXPECT_EQ(lastTime, 1000u + uint32_t(frames - 1) / 5);

  const auto results = CloseOpenSets(dir.path());
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].name, "cam");
  EXPECT_FALSE(results[0].removed);
  EXPECT_EQ(results[0].wholeTo, lastTime);
  CRecSet closed;
  ASSERT_TRUE(closed.Open(dir.File("cam.idx")));
  EXPECT_TRUE(closed.Closed());
  EXPECT_EQ(CheckFrames(closed), frames);
  EXPECT_EQ(closed.End(), int32_t(lastTime));
  EXPECT_EQ(closed.Info().end, int32_t(lastTime));
  // Its audio reads to the end as well.
  int audio = 0;
  for (const auto& seg : closed.Segments()) {
    if (!seg.HasAudio()) continue;
    uint32_t at = seg.audBegin;
    do {
      ASSERT_TRUE(closed.ReadAudio(at, nullptr));
      ++audio;
    } while (closed.NextAudio(seg, at, &at));
  }
  EXPECT_GE(audio, frames / 5);
  // Nothing is left open: a second start closes nothing.
  EXPECT_TRUE(CloseOpenSets(dir.path()).empty());
}

TEST(Repair, WriterStoppedByItsFileSizeLimit) {
  TempDir dir;
  Child child(dir.path(), "lim", "fsize");
  ASSERT_TRUE(child.Started());
  int written = -1;
  for (std::string l; !(l = child.Line()).empty();) written = std::stoi(l);
  const int status = child.Wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  // The .vid ends in a frame cut at the limit.
  EXPECT_EQ(std::filesystem::file_size(dir.File("lim.vid")), 400000u);
  CRecSet open;
  ASSERT_TRUE(open.Open(dir.File("lim.idx")));
  const int frames = CheckFrames(open);
  EXPECT_EQ(frames, written + 1);
  const auto results = CloseOpenSets(dir.path());
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].bytesCut, 400000u - open.VideoEnd() + (open.AudioSize() - open.AudioEnd()) +
                                     (open.IndexSize() - open.PairsEnd()));
  EXPECT_GT(results[0].bytesCut, 0u);
  CRecSet closed;
  ASSERT_TRUE(closed.Open(dir.File("lim.idx")));
  EXPECT_TRUE(closed.Closed());
  EXPECT_EQ(CheckFrames(closed), frames);
}

// The disk fills while a set left open is closed at start: the closing
// writes fail, so the set is not reported closed. It keeps its open sign and
// says why; the next start, with room again, closes it whole.
TEST(Repair, ASetWhoseClosingWritesFailIsNotReportedClosed) {
  TempDir dir;
  {
    Child child(dir.path(), "full", "fsize");
    ASSERT_TRUE(child.Started());
    while (!child.Line().empty()) {
    }
    child.Wait();
  }
  CRecSet open;
  ASSERT_TRUE(open.Open(dir.File("full.idx")));
  ASSERT_FALSE(open.Closed());
  const int frames = CheckFrames(open);
  // Closed in a process of its own whose files may not grow past the last
  // whole frame: the first trailer no longer fits.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit lim{rlim_t(open.VideoEnd()), rlim_t(open.VideoEnd())};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    const auto results = CloseOpenSets(dir.path());
    RepairResult r;
    const bool closedAgain = CloseOpenSet(dir.File("full.idx"), &r);
    const bool reported = results.size() == 1 && results[0].failed && results[0].error == EFBIG;
    ::_exit((reported ? 1 : 0) | (closedAgain ? 2 : 0) | (r.failed ? 4 : 0));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1 | 4) << "reported failed, and not closed when asked again";
  CRecSet still;
  ASSERT_TRUE(still.Open(dir.File("full.idx")));
  EXPECT_FALSE(still.Closed());
  EXPECT_NE(GetBe(ReadFile(dir.File("full.idx")), 20), 0u) << "the open sign stays";
  // The report says it, with the system's reason.
  RepairResult failed;
  failed.name = "full";
  failed.failed = true;
  failed.error = EFBIG;
  const auto lines = RepairReportLines({failed}, [](uint32_t id) { return id == 5970 ? "not closed" : "?"; },
                                       [](uint32_t) { return std::string("t"); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], std::string("full: not closed (") + std::strerror(EFBIG) + ")");
  // With room again the next start closes it whole.
  const auto results = CloseOpenSets(dir.path());
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].failed);
  CRecSet closed;
  ASSERT_TRUE(closed.Open(dir.File("full.idx")));
  EXPECT_TRUE(closed.Closed());
  EXPECT_EQ(CheckFrames(closed), frames);
}

TEST(Repair, WriterThatSeesItsWritesFailClosesTheSetItself) {
  TempDir dir;
  Child child(dir.path(), "big", "efbig");
  ASSERT_TRUE(child.Started());
  std::string last;
  for (std::string l; !(l = child.Line()).empty();) last = l;
  const int status = child.Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  int err = 0, closedFlag = 0;
  unsigned wholeTo = 0;
  ASSERT_EQ(std::sscanf(last.c_str(), "failed %d %u %d", &err, &wholeTo, &closedFlag), 3) << last;
  EXPECT_EQ(err, EFBIG);
  EXPECT_EQ(closedFlag, 1);
  CRecSet set;
  ASSERT_TRUE(set.Open(dir.File("big.idx")));
  EXPECT_TRUE(set.Closed());
  EXPECT_EQ(set.LastFrameTime(), wholeTo);
  CheckFrames(set);
  EXPECT_TRUE(CloseOpenSets(dir.path()).empty());
}

TEST(Repair, LockedSetsAndForeignFilesAreLeftAlone) {
  TempDir dir;
  TestFs fs;
  RecWriterSetup s;
  s.folder = dir.path();
  s.baseName = "busy";
  s.fs = &fs;
  CRecSetWriter w(s);
  auto f = QueuedFrame(FrameRecord("kestra16d", 5, 1, 0, 100, 1));
  ASSERT_EQ(w.Put(f), RecPut::kWritten);
  const Bytes before = ReadFile(dir.File("busy.vid"));
  // Not ours: a text file named .idx, and an index of another program.
  WriteFile(dir.File("notes.idx"), Bytes{'h', 'i'});
  Bytes other(300000, 0x5A);
  WriteFile(dir.File("other.idx"), other);
  WriteFile(dir.File("other.vid"), other);
  EXPECT_TRUE(CloseOpenSets(dir.path()).empty());
  EXPECT_EQ(ReadFile(dir.File("busy.vid")), before);
  EXPECT_EQ(ReadFile(dir.File("notes.idx")), (Bytes{'h', 'i'}));
  EXPECT_EQ(ReadFile(dir.File("other.idx")), other);
  w.Close();
  EXPECT_TRUE(CloseOpenSets(dir.path()).empty());  // closed by its writer
}

TEST(Repair, RemainsWithoutAWholeFrameAreRemoved) {
  TempDir dir;
  // Killed at once: empty files.
  WriteFile(dir.File("a.idx"), {});
  WriteFile(dir.File("a.vid"), {});
  // Killed inside the first frame: laid-out index, no pair, a cut frame.
  {
    TestFs fs;
    RecWriterSetup s;
    s.folder = dir.path();
    s.baseName = "b";
    s.fs = &fs;
    CRecSetWriter w(s);
    auto f = QueuedFrame(FrameRecord("kestra16d", 5, 1, 0, 100, 1));
    ASSERT_EQ(w.Put(f), RecPut::kWritten);
    std::filesystem::copy_file(dir.File("b.idx"), dir.File("c.idx"));
    std::filesystem::copy_file(dir.File("b.aud"), dir.File("c.aud"));
    Bytes vid = ReadFile(dir.File("b.vid"));
    vid.resize(64 + 150);
    WriteFile(dir.File("c.vid"), vid);
    w.Close();
  }
  const auto results = CloseOpenSets(dir.path());
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].name, "a");
  EXPECT_TRUE(results[0].removed);
  EXPECT_EQ(results[1].name, "c");
  EXPECT_TRUE(results[1].removed);
  EXPECT_GT(results[1].bytesCut, 262336u);
  EXPECT_FALSE(Exists(dir.File("a.idx")));
  EXPECT_FALSE(Exists(dir.File("c.vid")));
  EXPECT_TRUE(Exists(dir.File("b.idx")));
}

// The writer's file system with a process death at one write: the writes
// before it are made, the one at it puts down `partial` bytes of its own,
// every later write, cut and removal is lost (the writer does not notice);
// closing a file still lets its lock go. Without a death it logs every write.
class DyingFs : public IRecFileSystem {
 public:
  struct Write {
    char ext = 0;  // 'i', 'v' or 'a'
    uint64_t offset = 0;
    size_t size = 0;
    int record = -1;  // the record being put (-1: the close)
  };
  DyingFs(size_t dieAt, size_t partial) : m_dieAt(dieAt), m_partial(partial) {}
  bool MakeFolder(const std::string& path) override { return m_real.MakeFolder(path); }
  int CreateNew(const std::string& path) override {
    const int fd = m_real.CreateNew(path);
    if (fd >= 0) m_ext[fd] = path.back() == 'x' ? 'i' : path.back() == 'd' ? 'v' : 'a';
    return fd;
  }
  bool TryLock(int fd) override { return m_real.TryLock(fd); }
  bool WriteAt(int fd, uint64_t offset, const uint8_t* a, size_t na, const uint8_t* b, size_t nb) override {
    const size_t at = writes.size();
    writes.push_back({m_ext[fd], offset, na + nb, record});
    if (at > m_dieAt) return true;
    Bytes all(a, a + na);
    if (nb) all.insert(all.end(), b, b + nb);
    if (at == m_dieAt) all.resize(std::min(all.size(), m_partial));
    return all.empty() || m_real.WriteAt(fd, offset, all.data(), all.size());
  }
  bool Truncate(int fd, uint64_t size) override { return Dead() || m_real.Truncate(fd, size); }
  bool Sync(int) override { return true; }
  void Close(int fd) override { m_real.Close(fd); }
  bool Remove(const std::string& path) override { return Dead() || m_real.Remove(path); }
  uint32_t Now() override { return 0x5F000000; }

  std::vector<Write> writes;
  int record = -1;

 private:
  bool Dead() const { return writes.size() > m_dieAt; }
  size_t m_dieAt, m_partial;
  std::map<int, char> m_ext;
  IRecFileSystem& m_real = RealRecFileSystem();
};

struct WriterRecord {
  Bytes bytes;
  bool audio = false;
};

// Puts records and closes; returns the writes the file system saw.
std::vector<DyingFs::Write> RunWriter(const std::string& folder, RecWriterMode mode,
                                      const std::vector<WriterRecord>& recs, size_t dieAt, size_t partial) {
  DyingFs fs(dieAt, partial);
  RecWriterSetup s;
  s.folder = folder;
  s.baseName = "k";
  s.mode = mode;
  s.fs = &fs;
  {
    CRecSetWriter w(s);
    for (size_t i = 0; i < recs.size(); ++i) {
      fs.record = int(i);
      auto q = recs[i].audio ? QueuedAudio(recs[i].bytes) : QueuedFrame(recs[i].bytes);
      w.Put(q);
    }
    fs.record = -1;
    w.Close();
  }
  return fs.writes;
}

// Whether a record's own bytes (its frame or audio record) were put down
// whole before the death.
bool WholeBefore(const std::vector<DyingFs::Write>& log, int record, size_t dieAt, size_t partial) {
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].record == record && log[i].ext != 'i' && log[i].offset >= 64)
      return i < dieAt || (i == dieAt && partial >= log[i].size);
  return false;
}

// A writer killed at every write it makes (and halfway into each record it
// writes): the set closed at the next start equals, byte for byte, the set
// the writer closes after the records that were whole. Between a frame and
// its pair, at a key change and a download's gap, with audio before a
// segment's first frame and after the last pair, and within the close.
TEST(Repair, AKilledWritersSetIsClosedAsTheWriterWouldHaveClosedIt) {
  auto frame = [](uint32_t time, uint32_t key, int ch, uint8_t fill) {
    return WriterRecord{FrameRecord("kestra16d", time, key, ch, 60 + fill % 7, fill, 0x100u + fill, fill), false};
  };
  auto audio = [](uint32_t time, uint32_t mask, uint8_t fill) { return WriterRecord{AudioRecord(time, mask, fill), true}; };
  struct Case {
    const char* what;
    RecWriterMode mode;
    std::vector<WriterRecord> recs;
  };
  const Case cases[] = {
      {"live: two keys, audio between them and after the last pair",
       RecWriterMode::kLiveBackup,
       {audio(99, 0x1, 1), frame(100, 1, 0, 2), frame(100, 1, 1, 3), audio(100, 0x3, 4), frame(101, 1, 0, 5),
        frame(101, 1, 1, 6), audio(101, 0x3, 7), frame(102, 2, 0, 8), frame(102, 2, 1, 9), frame(103, 2, 0, 10),
        audio(103, 0x2, 11), frame(103, 2, 1, 12)}},
      {"download: a gap of two seconds in one key, per-channel counts",
       RecWriterMode::kDownload,
       {frame(200, 7, 0, 20), audio(200, 0x1, 21), frame(200, 7, 2, 22), frame(201, 7, 0, 23), audio(201, 0x5, 24),
        frame(203, 7, 2, 25), frame(203, 7, 0, 26), audio(203, 0x4, 27), frame(204, 7, 0, 28), audio(204, 0x1, 29)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir probe;
    const auto log = RunWriter(probe.path(), c.mode, c.recs, SIZE_MAX, 0);
    ASSERT_GT(log.size(), 20u);
    // Every write, and halfway into each record's own.
    std::vector<std::pair<size_t, size_t>> deaths;
    for (size_t i = 0; i <= log.size(); ++i) {
      deaths.push_back({i, 0});
      if (i < log.size() && log[i].record >= 0 && log[i].ext != 'i' && log[i].offset >= 64)
        deaths.push_back({i, log[i].size / 2});
    }
    for (const auto& [dieAt, partial] : deaths) {
      SCOPED_TRACE(testing::Message() << "killed at write " << dieAt << " (+" << partial << ")");
      TempDir killed, closed;
      RunWriter(killed.path(), c.mode, c.recs, dieAt, partial);
      std::vector<WriterRecord> whole;
      for (size_t r = 0; r < c.recs.size(); ++r)
        if (WholeBefore(log, int(r), dieAt, partial)) whole.push_back(c.recs[r]);
      RunWriter(closed.path(), c.mode, whole, SIZE_MAX, 0);
      CloseOpenSets(killed.path());
      for (const char* f : {"k.idx", "k.vid", "k.aud"}) {
        SCOPED_TRACE(f);
        ASSERT_EQ(Exists(killed.File(f)), Exists(closed.File(f)));
        if (!Exists(closed.File(f))) continue;
        const Bytes got = ReadFile(killed.File(f)), want = ReadFile(closed.File(f));
        ASSERT_EQ(got.size(), want.size());
        size_t diff = 0;
        while (diff < got.size() && got[diff] == want[diff]) ++diff;
        ASSERT_EQ(diff, got.size()) << "first difference at " << diff;
      }
      // Closed now: the next start leaves it, and it reads as whole.
      EXPECT_TRUE(CloseOpenSets(killed.path()).empty());
      CRecSet set;
      if (set.Open(killed.File("k.idx"))) EXPECT_FALSE(set.Damaged());
    }
  }
}

// A set closed by its writer and damaged later (cut short, a trailer gone)
// carries no open sign: the start leaves it byte for byte, and the reader
// still takes it to its last whole frame.
TEST(Repair, AClosedSetDamagedLaterIsLeftAsItIs) {
  TempDir dir;
  {
    RecWriterSetup s;
    s.folder = dir.path();
    s.baseName = "kept";
    CRecSetWriter w(s);
    for (uint32_t i = 0; i < 12; ++i) {
      auto f = QueuedFrame(FrameRecord("kestra16d", 300 + i / 3, 1, 0, 500, uint8_t(i)));
      ASSERT_EQ(w.Put(f), RecPut::kWritten);
      auto a = QueuedAudio(AudioRecord(300 + i / 3, 0x1, uint8_t(i)));
      ASSERT_EQ(w.Put(a), RecPut::kWritten);
    }
    w.Close();
  }
  EXPECT_EQ(GetBe(ReadFile(dir.File("kept.idx")), 20), 0u) << "closed: no open sign";
  // The .vid cut by 100 bytes (its trailer and part of the last frame), the
  // .aud's trailer gone.
  std::filesystem::resize_file(dir.File("kept.vid"), std::filesystem::file_size(dir.File("kept.vid")) - 100);
  std::filesystem::resize_file(dir.File("kept.aud"), std::filesystem::file_size(dir.File("kept.aud")) - 64);
  const Bytes idx = ReadFile(dir.File("kept.idx")), vid = ReadFile(dir.File("kept.vid")),
              aud = ReadFile(dir.File("kept.aud"));
  EXPECT_TRUE(CloseOpenSets(dir.path()).empty());
  EXPECT_EQ(ReadFile(dir.File("kept.idx")), idx);
  EXPECT_EQ(ReadFile(dir.File("kept.vid")), vid);
  EXPECT_EQ(ReadFile(dir.File("kept.aud")), aud);
  CRecSet set;
  ASSERT_TRUE(set.Open(dir.File("kept.idx")));
  EXPECT_FALSE(set.Closed());
  EXPECT_TRUE(set.Damaged());
  EXPECT_EQ(set.LastFrameTime(), 303u);  // the eleventh of twelve frames
}

TEST(Repair, ReportNamesEachSetInAtMostThreeLines) {
  auto text = [](uint32_t id) -> std::string {
    switch (id) {
      case 5950: return "Closed:";
      case 5951: return "whole to";
      case 5952: return "bytes cut";
      case 5953: return "removed";
      case 5954: return "more";
    }
    return "?";
  };
  auto time = [](uint32_t t) { return "T" + std::to_string(t); };
  EXPECT_TRUE(RepairReportLines({}, text, time).empty());
  auto one = RepairReportLines({{"cam", false, 100, 2048}}, text, time);
  EXPECT_EQ(one, (std::vector<std::string>{"Closed:", "cam: whole to T100, 2048 bytes cut"}));
  auto two = RepairReportLines({{"a", false, 1, 0}, {"b", true, 0, 9}}, text, time);
  EXPECT_EQ(two, (std::vector<std::string>{"Closed:", "a: whole to T1, 0 bytes cut; b: removed"}));
  std::vector<RepairResult> many;
  for (int i = 0; i < 40; ++i) many.push_back({"set" + std::to_string(i), false, uint32_t(i), uint64_t(i)});
  auto lines = RepairReportLines(many, text, time);
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& l : lines) EXPECT_LE(l.size(), 259u);
  EXPECT_NE(lines[2].find("more)"), std::string::npos);
  EXPECT_EQ(lines[1].rfind("set0: ", 0), 0u);
}

}  // namespace
