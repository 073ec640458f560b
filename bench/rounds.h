#pragma once
// Interleaved rounds of a client and its reference, and what a shared
// machine needs reported beside them.
//
// A decode benchmark cuts its measurement into rounds; each round measures
// the client, then the reference on the same packets, so that both see the
// same load. A single ratio on a shared machine is noise: the figure to
// judge is the median of the rounds' ratios, with their spread (lowest,
// highest, quartiles) and the machine's load average (1, 5 and 15 minutes)
// at the start and the end of the run.
//
// VIDARC_ROUNDS sets the number of rounds of every decode benchmark
// (default 5); a benchmark's own variable, where it has one, comes first.
//
// Each round prints one line; the end prints the counters and one line
// beginning "summary " that scripts/bench-decode.sh collects.
//
// The processors of a shared machine differ in speed, so where a side runs
// is part of what it measures: RoundProcessor puts both sides of a round on
// one processor, CpuTour moves the reference over them all (below).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace benchrig {

// The load average over 1, 5 and 15 minutes (-1 where it cannot be read).
struct Loads {
  double one = -1, five = -1, fifteen = -1;
};

inline Loads LoadNow() {
  double l[3] = {-1, -1, -1};
  Loads out;
  const int n = getloadavg(l, 3);
  if (n >= 1) out.one = l[0];
  if (n >= 2) out.five = l[1];
  if (n >= 3) out.fifteen = l[2];
  return out;
}

// A set of figures by its order statistics: quartiles by linear
// interpolation between the closest ranks (the median of an even count is
// the mean of the middle two).
struct Spread {
  size_t n = 0;
  double min = 0, q1 = 0, median = 0, q3 = 0, max = 0;
  double Iqr() const { return q3 - q1; }
};

inline double Quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0;
  const double at = q * double(sorted.size() - 1);
  const size_t lo = size_t(std::floor(at));
  const size_t hi = std::min(sorted.size() - 1, lo + 1);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - double(lo));
}

inline Spread SpreadOf(std::vector<double> v) {
  Spread s;
  s.n = v.size();
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.min = v.front();
  s.max = v.back();
  s.q1 = Quantile(v, 0.25);
  s.median = Quantile(v, 0.5);
  s.q3 = Quantile(v, 0.75);
  return s;
}

// The processors to go round: those of this thread's set (kept in `saved`
// to be put back), none where there are fewer than two or VIDARC_REF_TOUR=0.
inline std::vector<int> ProcessorsToVisit(cpu_set_t* saved) {
  const char* off = std::getenv("VIDARC_REF_TOUR");
  std::vector<int> cpus;
  if ((off && std::atoi(off) == 0) || sched_getaffinity(0, sizeof *saved, saved) != 0) return cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, saved)) cpus.push_back(cpu);
  if (cpus.size() < 2) cpus.clear();
  return cpus;
}

inline cpu_set_t OneProcessor(int cpu) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  return one;
}

// The reference's thread in turn on every processor this process may use.
// On a shared machine (a virtual one above all) the processors differ in
// speed by a fifth or more, from one another and from minute to minute; a
// lone busy thread stays on one of them for its whole turn, while the
// client's threads spread over all of them. A reference left in one place
// measures that processor's luck, and the median of the rounds then favours
// the fast processors over the mean that the client pays. Step() is called
// once per packet decoded; every `every` steps the thread moves on to the
// next processor of the process's set. The set is put back at the end.
class CpuTour {
 public:
  explicit CpuTour(int every = 64) : m_every(every), m_cpus(ProcessorsToVisit(&m_saved)) {
    if (m_cpus.empty()) return;
    // Each tour starts one processor further on, so that the rounds do not
    // all begin on the same one.
    static int start = 0;
    m_at = size_t(start++) % m_cpus.size();
    MoveTo(m_cpus[m_at]);
  }
  ~CpuTour() {
    if (!m_cpus.empty()) sched_setaffinity(0, sizeof m_saved, &m_saved);
  }
  CpuTour(const CpuTour&) = delete;
  CpuTour& operator=(const CpuTour&) = delete;

  void Step() {
    if (m_cpus.empty() || ++m_steps % m_every != 0) return;
    m_at = (m_at + 1) % m_cpus.size();
    MoveTo(m_cpus[m_at]);
  }

 private:
  static void MoveTo(int cpu) {
    const cpu_set_t one = OneProcessor(cpu);
    sched_setaffinity(0, sizeof one, &one);
  }

  int m_every;
  int64_t m_steps = 0;
  size_t m_at = 0;
  cpu_set_t m_saved{};
  std::vector<int> m_cpus;
};

// Whether the sixteen-channel benchmarks run each round on one processor
// (VIDARC_ROUND_CPU=1; scripts/bench-decode.sh sets it). Their client's
// threads then share that processor; at normal speed they need about a
// third of it.
inline bool RoundCpuWanted() {
  const char* on = std::getenv("VIDARC_ROUND_CPU");
  return on && std::atoi(on) != 0;
}

// Each round puts every thread of the process on one processor of its set,
// the next round on the next, so that both sides of a round run on the same
// processor under the same load and the rounds visit all of them. Threads
// started later inherit it. Off with VIDARC_REF_TOUR=0, as the tour; the
// set is put back at the end.
class RoundProcessor {
 public:
  // `wanted` false: nothing is moved.
  explicit RoundProcessor(bool wanted = true) {
    if (wanted) m_cpus = ProcessorsToVisit(&m_saved);
  }
  ~RoundProcessor() {
    if (!m_cpus.empty()) SetAll(m_saved);
  }
  RoundProcessor(const RoundProcessor&) = delete;
  RoundProcessor& operator=(const RoundProcessor&) = delete;

  // Called at the start of each round; false where nothing moves.
  bool Next() {
    if (m_cpus.empty()) return false;
    SetAll(OneProcessor(m_cpus[m_round++ % m_cpus.size()]));
    return true;
  }

 private:
  static void SetAll(const cpu_set_t& set) {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return;
    while (const dirent* e = readdir(tasks)) {
      const int tid = std::atoi(e->d_name);
      if (tid > 0) sched_setaffinity(tid, sizeof set, &set);
    }
    closedir(tasks);
  }

  size_t m_round = 0;
  cpu_set_t m_saved{};
  std::vector<int> m_cpus;
};

// The number of rounds: `own` (a benchmark's variable) if set, else
// VIDARC_ROUNDS, else five.
inline int RoundCount(const char* own = nullptr) {
  for (const char* name : {own, "VIDARC_ROUNDS"}) {
    if (!name) continue;
    const char* s = std::getenv(name);
    const int v = s ? std::atoi(s) : 0;
    if (v > 0) return v;
  }
  return 5;
}

// The rounds of one benchmark run: the client's and the reference's
// processor time per frame, round by round.
class Rounds {
 public:
  // `name` heads every line printed (for instance "live16 window:0").
  explicit Rounds(std::string name) : m_name(std::move(name)), m_start(LoadNow()) {}

  // One round: processor seconds and frames of each side (per frame is
  // seconds over frames). `note` is printed at the end of the round's line.
  void Add(double clientSeconds, double clientFrames, double refSeconds, double refFrames,
           const std::string& note = {}) {
    const double client = clientFrames > 0 ? clientSeconds / clientFrames : 0;
    const double ref = refFrames > 0 ? refSeconds / refFrames : 0;
    const double ratio = ref > 0 && client > 0 ? client / ref : 0;
    if (ratio <= 0) {
      // A round without frames on either side has no ratio: it is told,
      // and left out of the figures.
      ++m_empty;
      std::printf("round %zu %s: no ratio (client %.0f frames, libavcodec %.0f frames)%s%s\n",
                  m_ratio.size() + m_empty, m_name.c_str(), clientFrames, refFrames, note.empty() ? "" : ", ",
                  note.c_str());
      std::fflush(stdout);
      return;
    }
    m_client.push_back(client);
    m_ref.push_back(ref);
    m_ratio.push_back(ratio);
    std::printf("round %zu %s: client %.1f us/frame (%.0f frames), libavcodec %.1f us/frame (%.0f frames), "
                "ratio %.3f, load %.2f%s%s\n",
                m_ratio.size() + m_empty, m_name.c_str(), client * 1e6, clientFrames, ref * 1e6, refFrames, ratio,
                LoadNow().one, note.empty() ? "" : ", ", note.c_str());
    std::fflush(stdout);
  }

  Spread Ratio() const { return SpreadOf(m_ratio); }
  Spread Client() const { return SpreadOf(m_client); }
  Spread Reference() const { return SpreadOf(m_ref); }

  // The counters (cpu_ratio the median of the rounds' ratios, its spread,
  // the medians per frame, the load average at the start and the end) and
  // the summary line; `extra` is appended to that line.
  void Report(benchmark::State& state, const std::string& extra = {}) const {
    const Loads end = LoadNow();
    const Spread r = Ratio(), c = Client(), f = Reference();
    state.counters["rounds"] = double(r.n);
    if (m_empty) state.counters["rounds_without_frames"] = double(m_empty);
    state.counters["cpu_ratio"] = r.median;
    state.counters["cpu_ratio_min"] = r.min;
    state.counters["cpu_ratio_max"] = r.max;
    state.counters["cpu_ratio_iqr"] = r.Iqr();
    state.counters["client_us_per_frame"] = c.median * 1e6;
    state.counters["lavc_us_per_frame"] = f.median * 1e6;
    state.counters["load_start"] = m_start.one;
    state.counters["load_end"] = end.one;
    std::printf("summary %s: ratio median %.3f min %.3f q1 %.3f q3 %.3f max %.3f iqr %.3f over %zu rounds; "
                "client %.1f us/frame, libavcodec %.1f us/frame; load %.2f %.2f %.2f -> %.2f %.2f %.2f%s%s%s\n",
                m_name.c_str(), r.median, r.min, r.q1, r.q3, r.max, r.Iqr(), r.n, c.median * 1e6, f.median * 1e6,
                m_start.one, m_start.five, m_start.fifteen, end.one, end.five, end.fifteen,
                m_empty ? ("; " + std::to_string(m_empty) + " rounds without frames left out").c_str() : "",
                extra.empty() ? "" : "; ", extra.c_str());
    std::fflush(stdout);
  }

 private:
  std::string m_name;
  Loads m_start;
  std::vector<double> m_client, m_ref, m_ratio;
  size_t m_empty = 0;
};

}  // namespace benchrig
