// The local search window over a large Download folder: 1,000 sets of 200
// segments each (one frame a segment, a gap of three seconds between) and
// one 24-hour set (a frame a second), written once by the recording writer
// into VIDARC_LOCALSEARCH_DIR (default ./local-search-bench, kept for the
// next run), all in the current year.
//
// BM_LocalSearch takes VIDARC_LOCALSEARCH_ROUNDS turns (default 3) of, in
// this order:
//   reads      every .idx of the folder read from start to end with plain
//              read() calls, each file dropped from the page cache
//              (posix_fadvise DONTNEED) before it is read
//   scan       the calendar's opening cold: every file of the folder dropped
//              from the page cache, then a fresh summary cache scans the
//              folder and the calendar model opens on the current year
//   reopen     the same with the cache of the scan, nothing changed (warm)
//   play       WM_LOCAL_PLAY's list for 23:00 of the long set, built from
//              the whole folder right after the calendar (warm), as a
//              panel's Play does
//   idx_read   the long set's .idx read like `reads`, cold
//   position   the list for 23:00 of the long set in a folder holding that
//              set alone (its files hard-linked), cold: the cost of finding
//              the position, without the other sets' nodes (idx_read and
//              position in turns, nine times a round)
// Counters (medians in milliseconds): reads_ms, scan_ms, reopen_ms, play_ms,
// idx_read_ms, position_ms; scan_over_reads (goal at most 1.5),
// reopen_over_reads (goal at most 0.1), position_over_idx_read (goal at most
// 1.5); load_avg the machine's load over the last minute.
//
//   bench_local_search   (from the build's bin folder)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchrig.h"
#include "search/localpanels.h"
#include "recordings/localsearch.h"
#include "recordings/playlist.h"
#include "search/calendarmodel.h"
#include "tests/recordings/setwriter.h"
#include "util/calendar.h"

using namespace vidarc;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSets = 1000;
constexpr int kSegments = 200;
constexpr char kLongName[] = "day";
constexpr int kPositionTurns = 9;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

int ThisYear() { return WallFields(int64_t(std::time(nullptr))).year; }

int32_t LongDayStart(int year) { return int32_t(WallValue(year, 10, 28, 0, 0, 0)); }

void Drop(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

void DropFolder(const std::string& folder) {
  std::error_code ec;
  for (auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file()) Drop(e.path().string());
}

// Reads a file from start to end, dropped from the cache first; its bytes.
uint64_t ReadCold(const std::string& path, std::vector<char>& buf) {
  Drop(path);
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  uint64_t total = 0;
  for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;) total += uint64_t(n);
  ::close(fd);
  return total;
}

std::vector<std::string> IdxFiles(const std::string& folder) {
  std::vector<std::string> v;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".idx") v.push_back(e.path().string());
  return v;
}

// The folder and, beside it, the long set alone; written once (a marker
// file says they are whole and for which year).
bool Folders(int year, std::string* all, std::string* alone) {
  const char* v = std::getenv("VIDARC_LOCALSEARCH_DIR");
  const fs::path root = v && *v ? fs::path(v) : fs::current_path() / "local-search-bench";
  *all = (root / "Download").string();
  *alone = (root / "alone").string();
  const std::string marker = (root / "whole.txt").string();
  {
    std::ifstream f(marker);
    int y = 0;
    if (f >> y && y == year) return true;
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(*all, ec);
  fs::create_directories(*alone, ec);
  std::fprintf(stderr, "writing %d sets and a 24-hour set into %s ...\n", kSets, all->c_str());
  const int32_t yearStart = int32_t(WallValue(year, 0, 1, 0, 0, 0));
  for (int i = 0; i < kSets; ++i) {
    std::vector<rectest::SegSpec> segs;
    const int32_t from = yearStart + (i % 300) * 86400 + 8 * 3600 + (i / 300) * 1000;
    for (int k = 0; k < kSegments; ++k) {
      const int32_t t = from + k * 4;
      segs.push_back({t, t, uint16_t(1u << (k % 16)), uint8_t(k % 6), k % 3 ? 0u : 1u << (k % 16)});
    }
    char name[32];
    std::snprintf(name, sizeof name, "set%04d", i);
    if (rectest::WriteSet(*all, name, segs).size() != 1) {
      std::fprintf(stderr, "set %s rolled over\n", name);
      return false;
    }
  }
  const int32_t day = LongDayStart(year);
  const auto names = rectest::WriteSet(*all, kLongName, {{day, day + 86399, 0x1, 1, 0x1}});
  if (names.size() != 1) {
    std::fprintf(stderr, "the 24-hour set rolled over\n");
    return false;
  }
  for (const char* ext : {".idx", ".vid", ".aud"})
    if (fs::exists(*all + "/" + kLongName + ext))
      fs::create_hard_link(*all + "/" + kLongName + ext, *alone + "/" + kLongName + ext, ec);
  ::sync();
  std::ofstream(marker) << year << "\n";
  return true;
}

bool OpenCalendar(CSetSummaryCache& cache, const std::string& folder, int year) {
  const auto sets = cache.Scan(folder);
  LocalYearMarks marks;
  CalendarModel model([&](int y) {
    MarkYear(sets, y, &marks);
    return CalendarMarks(marks);
  });
  return model.Open(year) && model.ShownYear() == year;
}

bool Play(const std::string& folder, int year) {
  PlayRequest req;
  std::snprintf(req.baseName, sizeof req.baseName, "%s", kLongName);
  req.playFrom = LongDayStart(year) + 23 * 3600;
  CPlayList list;
  return BuildPlayList(folder, req, &list) && list.m_pPlayHead && list.m_pPlayHead->playFrom == req.playFrom;
}

void BM_LocalSearch(benchmark::State& state) {
  const int year = ThisYear();
  std::string all, alone;
  if (!Folders(year, &all, &alone)) {
    state.SkipWithError("the folder could not be written");
    return;
  }
  const char* r = std::getenv("VIDARC_LOCALSEARCH_ROUNDS");
  const int rounds = r && *r ? std::max(1, std::atoi(r)) : 3;
  const std::vector<std::string> idx = IdxFiles(all);
  const std::string longIdx = alone + "/" + kLongName + ".idx";
  std::vector<char> buf(1 << 20);
  std::vector<double> reads, scan, reopen, play, idxRead, position;
  uint64_t idxBytes = 0, longBytes = 0;
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      auto t0 = Clock::now();
      idxBytes = 0;
      for (const std::string& p : idx) idxBytes += ReadCold(p, buf);
      auto t1 = Clock::now();
      reads.push_back(Ms(t0, t1));

      DropFolder(all);
      CSetSummaryCache cache;
      t0 = Clock::now();
      const bool opened = OpenCalendar(cache, all, year);
      t1 = Clock::now();
      scan.push_back(Ms(t0, t1));
      t0 = Clock::now();
      const bool reopened = OpenCalendar(cache, all, year) && cache.LastReads() == 0;
      t1 = Clock::now();
      reopen.push_back(Ms(t0, t1));
      t0 = Clock::now();
      const bool played = Play(all, year);
      t1 = Clock::now();
      play.push_back(Ms(t0, t1));

      // Short and alone: taken in turns several times a round.
      bool positioned = true;
      for (int k = 0; k < kPositionTurns; ++k) {
        t0 = Clock::now();
        longBytes = ReadCold(longIdx, buf);
        t1 = Clock::now();
        idxRead.push_back(Ms(t0, t1));
        DropFolder(alone);
        t0 = Clock::now();
        positioned = Play(alone, year) && positioned;
        t1 = Clock::now();
        position.push_back(Ms(t0, t1));
      }
      if (!opened || !reopened || !played || !positioned) {
        state.SkipWithError("the calendar or the play list failed");
        return;
      }
    }
  }
  const double readsMs = benchrig::Median(reads), idxMs = benchrig::Median(idxRead);
  state.counters["reads_ms"] = readsMs;
  state.counters["scan_ms"] = benchrig::Median(scan);
  state.counters["reopen_ms"] = benchrig::Median(reopen);
  state.counters["play_ms"] = benchrig::Median(play);
  state.counters["idx_read_ms"] = idxMs;
  state.counters["position_ms"] = benchrig::Median(position);
  state.counters["scan_over_reads"] = benchrig::Median(scan) / readsMs;
  state.counters["reopen_over_reads"] = benchrig::Median(reopen) / readsMs;
  state.counters["position_over_idx_read"] = benchrig::Median(position) / idxMs;
  state.counters["idx_MB"] = double(idxBytes) / 1e6;
  state.counters["long_idx_MB"] = double(longBytes) / 1e6;
  state.counters["sets"] = double(idx.size());
  state.counters["load_avg"] = benchrig::LoadAverage();
}
BENCHMARK(BM_LocalSearch)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
