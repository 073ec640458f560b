// Local playback through the player engine, on recordings made by the
// recording writers.
//
// BM_LocalSeek/cold:0|1: a 24-hour recording of 16 channels, one frame a
// second per channel (each a key frame of 512 bytes), written once into
// VIDARC_SEEK_DIR (default ./localplay-seek-bench, kept for the next run).
// 200 seeks to random seconds (fixed seed) while paused, each timed from the
// slider's release (SeekTo, then the step that shows the landing) to the
// frame of the target second queued for its decoding thread. Cold: every
// file of the recording dropped from the page cache (posix_fadvise) before
// each seek; warm: the same seeks again. Beside each, a plain pread() of
// that frame record (its offset found beforehand), cold or warm alike.
// Counters: seek_med_ms, seek_p95_ms, pread_med_ms, pread_p95_ms (goal:
// seek under 50 ms), and the recording's frames, megabytes and sets.
//
// BM_LocalPlay16D1/step:1|6/back:0|3600: 16 channels of camera-like D1
// H.264 (libx264, 30 fps, a key frame a second) recorded into /tmp, played
// by the player through the local playback host's sixteen decoding threads
// (H264_D1) into the display core's YUV hand-over: step:1 at normal speed
// (VIDARC_PLAY_SECONDS recorded, default 10), step:6 at the fastest forward
// speed, six presses of forward (VIDARC_FAST_SECONDS recorded, default 120;
// it shows key frames only). back:3600 is a recorder clock set back an
// hour: VIDARC_PLAY_SECONDS recorded, as many again from an hour before
// (the same segment), then a second from where the time had been; played
// at normal speed, each stretch at its recorded pace (the step back
// re-bases the pacing, the step forward waits three seconds), and what is
// measured is the memory: peak_rss_MB (VmHWM of the process over each
// round, reset at its start; rss_start_MB before it) and held_peak (the
// most pictures decoded ahead and held at once, any round; the read-ahead
// keeps at most six frames a channel), beside the same counters at x1. The measurement is cut into VIDARC_ROUNDS
// rounds (default 5; VIDARC_PLAY_ROUNDS for this program alone), each the
// player over the whole recording, then libavcodec alone (one thread,
// channels interleaved as they are played, its sixteen decoders opened in
// the measured time as the player's are) on as many of the same packets:
// every frame at normal speed, the key frames in turn at the fastest. One
// such round goes before them unmeasured, as the live and remote benchmarks
// warm up: the process's first play pays for memory it touches the first
// time (a third more per picture than the rounds after it).
// Counters: cpu_ratio (processor time of this process per picture shown
// over libavcodec's per frame: the median of the rounds, goal at most 1.10;
// cpu_ratio_min, _max and _iqr the spread), client_us_per_frame and
// lavc_us_per_frame (medians), frames_shown_per_ch (pictures handed over to
// the panes); at normal speed all_shown (1: every recorded frame of every
// round was shown) and wall_over_recorded (the time from the first picture
// shown to the last over the recorded time between them: the pacing, goal
// within 1 % of 1; wall_min and _max the spread); load_start and load_end
// the load average. Every round prints a line, the run a "summary" line.
//
//   bench_localplay   (from the build's bin folder)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "recordings/localplayhost.h"
#include "benchmain.h"
#include "benchrig.h"
#include "media/display/screenwndcore.h"
#include "net/protocol.h"
#include "platform/library.h"
#include "playbench.h"
#include "recorder_sim.h"
#include "recordings/localplay.h"
#include "recordings/playlist.h"
#include "recordings/playwalk.h"
#include "recordings/recscan.h"
#include "recordings/recset.h"
#include "recordings/recwriter.h"
#include "net/transrecord.h"
#include "tests/fakes/owners.h"
#include "util/bytes.h"

using namespace vidarc;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint32_t kDayStart = 1700000000u;
constexpr uint32_t kDaySeconds = 86400;
constexpr size_t kSeekFrameBytes = 512;
constexpr int kSeeks = 200;

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

// One frame record as the connection hands it to a writer.
std::vector<uint8_t> FrameRecord(int ch, uint32_t sec, uint32_t usec, bool key, int w, int h, const uint8_t* data,
                                 size_t n) {
  std::vector<uint8_t> r(192 + n, 0);
  PutBE32(r.data() + 16, 0x20061123);
  PutBE32(r.data() + 24, sec);
  PutBE32(r.data() + 28, uint32_t(n));
  PutBE32(r.data() + 36, 0xFFFF);
  PutBE32(r.data() + 40, 1);
  PutBE32(r.data() + 44, 0xFFFF);
  PutBE32(r.data() + 80, sec);
  sim::BuildFrameDescriptor(ch, key ? 0 : 1, w, h, uint32_t(n), sec, usec, r.data() + 128, false);
  std::memcpy(r.data() + 192, data, n);
  return r;
}

// Writes records into a set (and its continuations) of `base` in `folder`;
// the names of the sets written.
class SetWriter {
 public:
  SetWriter(const std::string& folder, const std::string& base) {
    RecWriterSetup s;
    s.folder = folder;
    s.baseName = base;
    s.mode = RecWriterMode::kLiveBackup;
    s.codec = RecCodec::kH264;
    m_writer = std::make_unique<CRecSetWriter>(s);
  }
  bool Put(const std::vector<uint8_t>& record) {
    const uint32_t words[4] = {0, 0, 0, 0};
    TransRecord t;
    t.bytes = MakeTransRecord(words, TRANS_DATA, kTransKindFrame, record.data(), record.size(), nullptr, 0, &t.size);
    return m_writer->Put(t) == RecPut::kWritten;
  }
  std::vector<std::string> Close() {
    m_writer->Close();
    return m_writer->SetsWritten();
  }

 private:
  std::unique_ptr<CRecSetWriter> m_writer;
};

uint64_t FolderBytes(const std::string& folder, int* files) {
  uint64_t bytes = 0;
  *files = 0;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(folder, ec)) {
    if (!e.is_regular_file()) continue;
    bytes += e.file_size();
    ++*files;
  }
  return bytes;
}

void DropFromCache(const std::string& folder) {
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const int fd = ::open(e.path().c_str(), O_RDONLY);
    if (fd < 0) continue;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

// The day's recording, written once (a marker file says it is whole).
std::string DayRecording(int* sets) {
  const char* v = std::getenv("VIDARC_SEEK_DIR");
  const std::string folder = v && *v ? v : (std::filesystem::current_path() / "localplay-seek-bench").string();
  const std::string marker = folder + "/whole.txt";
  if (std::filesystem::exists(marker)) {
    std::ifstream f(marker);
    f >> *sets;
    return folder;
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder, ec);
  std::fprintf(stderr, "writing the 24-hour recording into %s ...\n", folder.c_str());
  SetWriter w(folder, "day");
  std::vector<uint8_t> data(kSeekFrameBytes);
  for (uint32_t s = 0; s < kDaySeconds; ++s)
    for (int ch = 0; ch < 16; ++ch) {
      for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(s * 31 + uint32_t(ch) * 7 + i);
      if (!w.Put(FrameRecord(ch, kDayStart + s, 0, true, 704, 480, data.data(), data.size()))) {
        std::fprintf(stderr, "the writer refused a record at second %u\n", s);
        return {};
      }
    }
  *sets = int(w.Close().size());
  ::sync();
  std::ofstream(marker) << *sets << "\n";
  return folder;
}

// The player's output: the frames queued, with when.
class SeekSink : public ILocalPlaySink {
 public:
  void QueueFrame(const FrameInfo& fi, const uint8_t*, size_t, RecCodec) override {
    std::lock_guard<std::mutex> l(m_lock);
    if (!m_firstAt && int32_t(fi.timeSec) == m_target) m_firstAt = Clock::now();
    m_cv.notify_all();
  }
  int QueuedFrames(int) override { return 0; }
  uint16_t ShownMask() override { return 0xFFFF; }
  void PlayTime(int32_t) override {}
  void SliderRange(int32_t r) override { m_range = r; }
  void SliderPos(int32_t) override {}
  void NodeOpened(uint16_t) override {}
  void WatermarkMark(int, int) override {}
  bool WatermarkOn() override { return false; }
  void PlayerState(int, int) override {}
  void ReaderPaused() override {
    std::lock_guard<std::mutex> l(m_lock);
    ++m_pauses;
    m_cv.notify_all();
  }
  void ReaderEnded() override {}
  std::unique_ptr<ILiveAudioSink> MakeAudioOutput() override { return nullptr; }
  int AudioChannel() override { return -1; }
  void SetAudioChannel(int) override {}

  void Expect(int32_t target) {
    std::lock_guard<std::mutex> l(m_lock);
    m_target = target;
    m_firstAt.reset();
  }
  // Waits for the target's frame and the pause after the step.
  bool Wait(int pauses, Clock::time_point* at) {
    std::unique_lock<std::mutex> l(m_lock);
    const bool ok = m_cv.wait_for(l, std::chrono::seconds(30), [&] { return m_firstAt && m_pauses >= pauses; });
    if (ok) *at = *m_firstAt;
    return ok;
  }
  int Pauses() {
    std::lock_guard<std::mutex> l(m_lock);
    return m_pauses;
  }
  std::atomic<int32_t> m_range{-1};

 private:
  std::mutex m_lock;
  std::condition_variable m_cv;
  int32_t m_target = 0;
  std::optional<Clock::time_point> m_firstAt;
  int m_pauses = 0;
};

// Where the frame record of second t lies (its .vid path and offset).
struct Landing {
  std::string vid;
  uint32_t offset = 0;
};
std::vector<Landing> Landings(const std::string& folder, const std::vector<int32_t>& targets) {
  std::vector<Landing> out(targets.size());
  for (const auto& e : ScanRecordingSets(folder)) {
    CRecSet set;
    if (!set.Open(e.idxPath)) continue;
    for (const auto& s : set.Segments())
      for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i] >= s.start && targets[i] <= s.end && out[i].vid.empty())
          out[i] = {CompanionPath(e.idxPath, "vid"), SeekLanding(set, s, targets[i])};
  }
  return out;
}

void BM_LocalSeek(benchmark::State& state) {
  const bool cold = state.range(0) != 0;
  int sets = 0;
  const std::string folder = DayRecording(&sets);
  if (folder.empty()) {
    state.SkipWithError("the recording could not be written");
    return;
  }
  std::mt19937 rng(21);
  std::vector<int32_t> targets;
  for (int i = 0; i < kSeeks; ++i) targets.push_back(int32_t(kDayStart + rng() % kDaySeconds));
  const std::vector<Landing> landings = Landings(folder, targets);

  CPlayList list;
  RecordingEntry entry;
  entry.playFrom = int32_t(kDayStart);
  if (!BuildPlayList(folder, entry, &list)) {
    state.SkipWithError("no play list");
    return;
  }
  SeekSink sink;
  CLocalPlayThread player(nullptr);
  player.SetPlayList(&list);
  player.SetSink(&sink);
  player.Start();
  while (sink.m_range < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  player.Control(LPLAY_PAUSE);

  std::vector<double> seek, pread;
  std::vector<uint8_t> buf(192 + kSeekFrameBytes);
  for (auto _ : state) {
    for (size_t i = 0; i < targets.size(); ++i) {
      if (cold) DropFromCache(folder);
      const int pauses = sink.Pauses() + 1;
      sink.Expect(targets[i]);
      const auto t0 = Clock::now();
      player.SeekTo(targets[i]);
      player.Control(LPLAY_STEP_FORWARD);
      Clock::time_point at;
      if (!sink.Wait(pauses, &at)) {
        state.SkipWithError("a seek did not land on its second");
        break;
      }
      seek.push_back(std::chrono::duration<double, std::milli>(at - t0).count());
      // The plain read of the same record.
      if (cold) DropFromCache(folder);
      const int fd = ::open(landings[i].vid.c_str(), O_RDONLY);
      const auto p0 = Clock::now();
      const ssize_t n = ::pread(fd, buf.data(), buf.size(), off_t(landings[i].offset));
      pread.push_back(std::chrono::duration<double, std::milli>(Clock::now() - p0).count());
      benchmark::DoNotOptimize(n);
      ::close(fd);
    }
  }
  player.Stop(false);
  int files = 0;
  const uint64_t bytes = FolderBytes(folder, &files);
  state.counters["seek_med_ms"] = Percentile(seek, 0.5);
  state.counters["seek_p95_ms"] = Percentile(seek, 0.95);
  state.counters["pread_med_ms"] = Percentile(pread, 0.5);
  state.counters["pread_p95_ms"] = Percentile(pread, 0.95);
  state.counters["rec_frames"] = double(kDaySeconds) * 16;
  state.counters["rec_MB"] = double(bytes) / 1e6;
  state.counters["rec_sets"] = sets;
  state.counters["rec_fps_per_ch"] = 1;
}
BENCHMARK(BM_LocalSeek)->ArgName("cold")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- 16 x D1 camera-like H.264 at normal and the fastest forward speed ----

using namespace playbench;

// Pictures handed over to the panes while counting: how many, and when the
// first and the last were.
struct Shown {
  std::atomic<bool> counting{false};
  std::atomic<uint64_t> handed{0};
  std::mutex lock;
  std::optional<Clock::time_point> first;
  Clock::time_point last;
  static void OnPane(void* ctx, int, int event, uint64_t, uint32_t) {
    auto* s = static_cast<Shown*>(ctx);
    if (event != CScreenPictures::kPaneHandedOver || !s->counting.load()) return;
    const auto now = Clock::now();
    std::lock_guard<std::mutex> g(s->lock);
    ++s->handed;
    if (!s->first) s->first = now;
    s->last = now;
  }
  void Reset() {
    std::lock_guard<std::mutex> g(lock);
    handed = 0;
    first.reset();
  }
  // Seconds from the first picture to the last.
  double Span() {
    std::lock_guard<std::mutex> g(lock);
    return first ? std::chrono::duration<double>(last - *first).count() : 0;
  }
};

// The times of each channel's frames: `seconds` from the day's start; with
// a step back of `back` seconds, `seconds` more from there, then a second
// from where the time had been (the clock put right again, which keeps the
// segment's end after its start).
std::vector<std::pair<uint32_t, uint32_t>> RecordedTimes(int seconds, uint32_t back) {
  std::vector<std::pair<uint32_t, uint32_t>> t;
  auto add = [&](uint32_t from, int n) {
    for (int i = 0; i < n * kFps; ++i) t.push_back({from + uint32_t(i / kFps), uint32_t(i % kFps) * (1000000u / kFps)});
  };
  add(kDayStart, seconds);
  if (back) {
    add(kDayStart + uint32_t(seconds) - back, seconds);
    add(kDayStart + uint32_t(seconds), 1);
  }
  return t;
}

// The sixteen channels' loops at those times, recorded into a set in a new
// folder of /tmp; empty if it could not be written.
std::string WriteCameraRecording(const std::vector<std::pair<uint32_t, uint32_t>>& times) {
  const auto& loops = CameraLoops();
  char tmpl[] = "/tmp/vidarc-localplay-XXXXXX";
  if (!::mkdtemp(tmpl)) return {};
  const std::string folder = tmpl;
  SetWriter w(folder, "d1");
  for (size_t i = 0; i < times.size(); ++i)
    for (int c = 0; c < 16; ++c) {
      const auto& p = loops[size_t(c)];
      const auto& f = p.frames[i % kLoop];
      if (!w.Put(FrameRecord(c, times[i].first, times[i].second, p.key[i % kLoop], kW, kH, f.data(),
                             f.size() - AV_INPUT_BUFFER_PADDING_SIZE))) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        return {};
      }
    }
  w.Close();
  return folder;
}

// A field of /proc/self/status in megabytes (VmRSS, VmHWM); writing 5 to
// clear_refs starts the peak (VmHWM) again from the present size.
double StatusMb(const char* field) {
  std::ifstream f("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(f, line))
    if (line.compare(0, key.size(), key) == 0) return std::atof(line.c_str() + key.size()) / 1024.0;
  return 0;
}
bool ResetPeakRss() {
  std::ofstream f("/proc/self/clear_refs");
  f << "5";
  f.flush();
  return bool(f);
}

void BM_LocalPlay16D1(benchmark::State& state) {
  const int step = int(state.range(0));  // forward presses: 1 normal speed, 6 the fastest
  const uint32_t back = uint32_t(state.range(1));  // seconds the recording's time steps back (0: none)
  HMODULE h264 = LoadLibrary("H264_D1.dll");
  if (!h264) {
    state.SkipWithError("libH264_D1.so not beside the benchmark");
    return;
  }
  const auto& loops = CameraLoops();
  if (loops[0].frames.empty()) {
    state.SkipWithError("libx264 is not there to make camera-like streams");
    return;
  }
  const int seconds = step == 1 ? EnvInt("VIDARC_PLAY_SECONDS", 10) : EnvInt("VIDARC_FAST_SECONDS", 120);
  const auto times = RecordedTimes(seconds, back);
  const int frames = int(times.size());
  const std::string folder = WriteCameraRecording(times);
  if (folder.empty()) {
    state.SkipWithError("the recording could not be written");
    return;
  }
  fakes::ScreenOwner screenOwner;
  YuvCore core(screenOwner);
  ShowSixteenPanes(core);
  core.Layout().SetAvailableMask(0xFFFF, false);
  core.m_nDisplayMode = kDisplayLocalPlay;
  Shown shown;
  core.Pictures().m_pPaneObserverContext = &shown;
  core.Pictures().m_pPaneObserver = &Shown::OnPane;
  // Rounds of the player then libavcodec alone on the packets it showed,
  // so that both see the same load.
  const int rounds = benchrig::RoundCount("VIDARC_PLAY_ROUNDS");
  benchrig::Rounds log("localplay16 " + std::string(step == 1 ? "x1" : "fastest") +
                       (back ? " back " + std::to_string(back) + " s" : std::string()));
  std::vector<double> walls, shownPerCh, peakRss, rssAtStart;
  size_t heldPeak = 0;
  const char* failed = nullptr;
  for (auto _ : state) {
    double totalWall = 0;
    // Round -1 warms up.
    benchrig::RoundProcessor processor(benchrig::RoundCpuWanted());
    for (int round = -1; round < rounds && !failed; ++round) {
      processor.Next();  // the player's threads start on it
      LocalPlayHostSetup hs;
      hs.display = &core.Feed();
      hs.h264 = h264;
      auto host = std::make_unique<CLocalPlayHost>(std::move(hs));
      host->SetShownMask(0xFFFF);
      CPlayList list;
      RecordingEntry entry;
      entry.playFrom = int32_t(kDayStart);
      if (!BuildPlayList(folder, entry, &list)) {
        failed = "no play list";
        break;
      }
      CLocalPlayThread player(nullptr);
      player.SetPlayList(&list);
      player.SetSink(host.get());
      player.SetAheadSink(host.get());
      shown.Reset();
      shown.counting = true;
      const double rss0 = StatusMb("VmRSS");
      const bool peakReset = ResetPeakRss();
      const double c0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
      const auto w0 = Clock::now();
      player.Start();
      for (int press = 0; press < step; ++press) player.Control(LPLAY_FORWARD);
      // It pauses by itself at the end of the recording.
      const auto limit = w0 + std::chrono::seconds(3 * seconds + 120);
      while (player.State() != LPLAY_PAUSE && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (player.State() != LPLAY_PAUSE) failed = "the player did not reach the end of the recording";
      // Then the decoders finish what was queued: at normal speed every
      // frame; off it, until the queues are empty and no picture came for
      // a tenth of a second.
      const uint64_t expected = uint64_t(frames) * 16;
      uint64_t seen = shown.handed.load();
      auto quietSince = Clock::now();
      while (!failed && Clock::now() < limit) {
        const uint64_t n = shown.handed.load();
        if (step == 1 && n >= expected) break;
        if (n != seen) {
          seen = n;
          quietSince = Clock::now();
        }
        bool empty = true;
        for (int c = 0; c < 16; ++c) empty = empty && host->QueuedFrames(c) == 0;
        if (empty && Clock::now() - quietSince > std::chrono::milliseconds(step == 1 ? 2000 : 100)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      const double wall = std::chrono::duration<double>(Clock::now() - w0).count();
      const double clientCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - c0;
      shown.counting = false;
      const uint64_t handed = shown.handed.load();
      // The pacing: the pictures shown span the recorded time between the
      // first frame and the last.
      const double span = shown.Span();
      const double rssPeak = peakReset ? StatusMb("VmHWM") : 0;
      const size_t held = host->PeakHeld();
      player.Stop(false);
      host.reset();
      if (round >= 0) {
        totalWall += wall;
        shownPerCh.push_back(double(handed) / 16.0);
        peakRss.push_back(rssPeak);
        rssAtStart.push_back(rss0);
        heldPeak = std::max(heldPeak, held);
      }
      // libavcodec alone on as many of the same packets: every frame at
      // normal speed, the key frames in turn off it; its sixteen decoders
      // opened in the measured time, as the player's are.
      const int refPerCh = std::max(1, int((handed + 15) / 16));
      const double lavc = LibavcodecPerFrame(refPerCh, true, step != 1);
      if (round < 0) continue;
      const double refFrames = 16.0 * refPerCh;
      char note[160] = "";
      if (step == 1 && back) {
        std::snprintf(note, sizeof note, "shown %llu of %llu in %.2f s, peak RSS %.0f MB (%.0f MB at start), held %zu",
                      (unsigned long long)handed, (unsigned long long)expected, wall, rssPeak, rss0, held);
      } else if (step == 1) {
        walls.push_back(frames > 1 ? span / (double(frames - 1) / kFps) : 0);
        std::snprintf(note, sizeof note, "shown %llu of %llu, wall over recorded %.4f, peak RSS %.0f MB, held %zu",
                      (unsigned long long)handed, (unsigned long long)expected, walls.back(), rssPeak, held);
      } else {
        std::snprintf(note, sizeof note, "shown %.1f per channel in %.2f s", double(handed) / 16.0, wall);
      }
      log.Add(clientCpu, double(handed), lavc * refFrames, refFrames, note);
    }
    state.SetIterationTime(totalWall);
  }
  core.Pictures().m_pPaneObserver = nullptr;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  if (failed) {
    state.SkipWithError(failed);
    return;
  }
  const benchrig::Spread sp = benchrig::SpreadOf(shownPerCh);
  state.counters["frames_recorded_per_ch"] = frames;
  state.counters["frames_shown_per_ch"] = sp.median;
  state.counters["frames_shown_min_per_ch"] = sp.min;
  const benchrig::Spread rss = benchrig::SpreadOf(peakRss);
  state.counters["peak_rss_MB"] = rss.median;
  state.counters["peak_rss_max_MB"] = rss.max;
  state.counters["rss_start_MB"] = benchrig::SpreadOf(rssAtStart).median;
  state.counters["held_peak"] = double(heldPeak);
  char extra[256];
  if (step == 1 && back) {
    state.counters["all_shown"] = sp.min >= frames ? 1 : 0;
    std::snprintf(extra, sizeof extra,
                  "time back %u s: shown per channel %.0f-%.0f of %d%s; peak RSS median %.0f MB (max %.0f); "
                  "pictures held at most %zu",
                  back, sp.min, sp.max, frames, sp.min >= frames ? " (all)" : " (NOT all)", rss.median, rss.max,
                  heldPeak);
  } else if (step == 1) {
    const benchrig::Spread w = benchrig::SpreadOf(walls);
    state.counters["all_shown"] = sp.min >= frames ? 1 : 0;
    state.counters["wall_over_recorded"] = w.median;
    state.counters["wall_min"] = w.min;
    state.counters["wall_max"] = w.max;
    std::snprintf(extra, sizeof extra,
                  "shown per channel %.0f-%.0f of %d%s; wall over recorded median %.4f (%.4f-%.4f); peak RSS median "
                  "%.0f MB; pictures held at most %zu",
                  sp.min, sp.max, frames, sp.min >= frames ? " (all)" : " (NOT all)", w.median, w.min, w.max, rss.median,
                  heldPeak);
  } else {
    std::snprintf(extra, sizeof extra, "shown per channel median %.1f (%.0f-%.0f) of %d recorded", sp.median, sp.min,
                  sp.max, frames);
  }
  log.Report(state, extra);
}
BENCHMARK(BM_LocalPlay16D1)
    ->ArgNames({"step", "back"})
    ->Args({1, 0})
    ->Args({1, 3600})
    ->Args({6, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return benchmain::Run<QCoreApplication>(argc, argv); }
