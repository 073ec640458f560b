#pragma once
// What the benchmarks against the simulated recorder share: the recorder as
// a process of its own beside the benchmark (so that the processor time of
// the benchmark's process is the client's alone), the quiet owners of an
// in-process connection and of a recording writer, a wait that keeps the
// event queue moving, and the figures a shared machine needs beside each
// result (the load average, the median of paired runs).
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "benchmain.h"
#include "media/display/screenwndcore.h"
#include "recordings/recwriters.h"
#include "rounds.h"
#include "tests/fakes/owners.h"

extern char** environ;

namespace benchrig {

// The machine's load over the last minute, reported beside each figure.
inline double LoadAverage() {
  double l[1] = {0};
  return getloadavg(l, 1) == 1 ? l[0] : -1;
}

inline double Median(std::vector<double> v) { return SpreadOf(std::move(v)).median; }

// The folder of the running benchmark (recorder-sim is built beside it).
inline std::string SelfFolder() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, size_t(n));
  return p.substr(0, p.rfind('/'));
}

inline uint16_t FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// The simulated recorder as its own process, on a free loopback port, with
// the options given; stopped (SIGTERM) when this goes.
class RecorderProcess {
 public:
  // `tag` names its log in /tmp; `options` follow --port.
  bool Start(const std::string& tag, const std::vector<std::string>& options) {
    m_port = FreePort();
    m_log = "/tmp/vidarc-" + tag + "-recorder-" + std::to_string(getpid()) + ".log";
    const std::string exe = SelfFolder() + "/recorder-sim";
    std::vector<std::string> args = {exe, "--port", std::to_string(m_port)};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&m_pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
      m_pid = -1;
      return false;
    }
    // Listening once it says so.
    for (int i = 0; i < 500; ++i) {
      std::ifstream f(m_log);
      std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      if (text.find("listening on") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  ~RecorderProcess() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      int status = 0;
      waitpid(m_pid, &status, 0);
    }
    if (!m_log.empty()) std::remove(m_log.c_str());
  }
  uint16_t Port() const { return m_port; }
  pid_t Pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
  uint16_t m_port = 0;
  std::string m_log;
};

// The window a connection without a display posts to; nothing is shown.
class QuietNetOwner : public fakes::NetOwner {
 public:
  QuietNetOwner() : m_port([](vidarc::UINT, vidarc::WPARAM, vidarc::LPARAM) -> vidarc::LRESULT { return 0; }) {
    window = m_port.GetSafeHwnd();
  }

 private:
  vidarc::CMsgPort m_port;
};

// The connection's owner with a display: the display changes on the
// user-interface thread, as the main window makes them; the playback mode
// at once (before the decoding threads start).
class DisplayNetOwner : public fakes::NetOwner {
 public:
  explicit DisplayNetOwner(vidarc::CScreenCore* core)
      : m_core(core), m_port([](vidarc::UINT, vidarc::WPARAM, vidarc::LPARAM) -> vidarc::LRESULT { return 0; }) {
    window = m_port.GetSafeHwnd();
  }
  vidarc::IVideoDisplay* LiveDisplay() override { return &m_core->Feed(); }
  uint16_t ShownChannelMask() const override { return m_core->Layout().GetShownMask(); }
  void LiveStarting(int) override {
    OnUi([this] {
      m_core->Layout().SetAvailableMask(0, true);
      m_core->m_nDisplayMode = vidarc::kDisplayLive;
      m_core->Layout().SetLayout(14);
    });
  }
  void LiveChannels(uint16_t mask) override {
    OnUi([this, mask] { m_core->Layout().SetAvailableMask(mask, false); });
  }
  void LiveEnded() override {
    OnUi([this] {
      m_core->Layout().SetAvailableMask(0, true);
      m_core->m_nDisplayMode = vidarc::kDisplayIdle;
    });
  }
  void PlaybackStarting(int) override {
    m_core->m_nDisplayMode = vidarc::kDisplayRemotePlay;
    OnUi([this] {
      m_core->Layout().SetAvailableMask(0, true);
      m_core->Layout().SetLayout(14);
    });
  }
  void PlaybackEnded() override {
    OnUi([this] { m_core->m_nDisplayMode = vidarc::kDisplayIdle; });
  }

 private:
  template <class F>
  void OnUi(F f) {
    QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection);
  }
  vidarc::CScreenCore* m_core;
  vidarc::CMsgPort m_port;
};

// A recording writer's owner that only says when a write failed.
class WriterOwner : public vidarc::IRecWriterOwner {
 public:
  explicit WriterOwner(const char* what) : m_what(what) {}
  vidarc::HWND RecWriterWindow() const override { return vidarc::kNoWindow; }
  void RecWriterFailed(const vidarc::RecWriteFailure& f) override {
    std::fprintf(stderr, "%s failed: %s error %d\n", m_what, f.setName.c_str(), f.error);
  }

 private:
  const char* m_what;
};

// Waits until `done`, the posted events handled meanwhile; false after
// `limitMs`.
inline bool Wait(const std::function<bool()>& done, int limitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A positive whole number from the environment, else `fallback`.
inline int EnvPositive(const char* name, int fallback) {
  const char* s = std::getenv(name);
  const int v = s ? std::atoi(s) : 0;
  return v > 0 ? v : fallback;
}

// A benchmark program's main: offscreen unless told otherwise, SIGPIPE
// ignored (a recorder that goes away must not end the program), the Qt
// application `App`, then every benchmark asked for.
template <class App>
int RunBenchmarks(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  return benchmain::Run<App>(argc, argv);
}

// Runs the event loop for `ms` (precise timer).
inline void RunEvents(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// Waits until `done`, running the event loop 10 ms at a time; false after
// `limitMs`.
inline bool WaitEvents(const std::function<bool()>& done, int limitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    RunEvents(10);
  }
  return true;
}

// The processor seconds (user + system) of one /proc/.../stat file; none
// when it cannot be read.
inline std::optional<double> StatCpuSeconds(const std::string& statPath) {
  std::ifstream f(statPath);
  std::string line;
  if (!std::getline(f, line)) return std::nullopt;
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream in(line.substr(close + 2));
  std::string field;
  unsigned long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) utime = std::stoul(field);
    if (i == 15) stime = std::stoul(field);
  }
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// What each thread of this process has cost so far: processor seconds (to
// the nanosecond where the kernel keeps scheduler statistics, else in clock
// ticks) and context switches (voluntary: it slept, waiting for something;
// involuntary: the scheduler took the processor from it), read from
// /proc/self/task.
// Threads are told apart by the names the program gives them (the decoding
// pool's, the receive thread's), Qt's pooled threads by Qt's, and the
// process's first thread is the user-interface thread.
struct ThreadCost {
  std::string name;
  double cpu = 0;
  uint64_t voluntary = 0, involuntary = 0;
};

inline std::map<int, ThreadCost> ThreadCensus() {
  std::map<int, ThreadCost> out;
  DIR* d = opendir("/proc/self/task");
  if (!d) return out;
  while (const dirent* e = readdir(d)) {
    const int tid = std::atoi(e->d_name);
    if (tid <= 0) continue;
    const std::string dir = "/proc/self/task/" + std::to_string(tid);
    ThreadCost t;
    std::ifstream sched(dir + "/schedstat");
    unsigned long long ranNs = 0;
    if (sched >> ranNs) t.cpu = double(ranNs) * 1e-9;
    else t.cpu = StatCpuSeconds(dir + "/stat").value_or(0);
    std::ifstream status(dir + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("Name:", 0) == 0) t.name = line.substr(line.find_first_not_of(" \t", 5));
      else if (line.rfind("voluntary_ctxt_switches:", 0) == 0) t.voluntary = std::stoull(line.substr(24));
      else if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) t.involuntary = std::stoull(line.substr(27));
    }
    if (tid == getpid()) t.name = "interface";
    out[tid] = t;
  }
  closedir(d);
  return out;
}

// The cost of a stretch of time by kind of thread: what each thread that
// lived at its end spent since the census `before` (a thread started since
// counts from nothing), summed by name.
inline std::map<std::string, ThreadCost> CostSince(const std::map<int, ThreadCost>& before) {
  std::map<std::string, ThreadCost> by;
  for (const auto& [tid, now] : ThreadCensus()) {
    ThreadCost was;
    if (auto it = before.find(tid); it != before.end()) was = it->second;
    ThreadCost& sum = by[now.name];
    sum.name = now.name;
    sum.cpu += now.cpu - was.cpu;
    sum.voluntary += now.voluntary - was.voluntary;
    sum.involuntary += now.involuntary - was.involuntary;
  }
  return by;
}

}  // namespace benchrig
