// Sets left open by a writer process that died (killed, or stopped by its
// file size limit): read to their last whole frame, then closed at start
// with a report of what was kept and cut; a set a running writer holds is
// left alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>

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
