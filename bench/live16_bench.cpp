// Sixteen channels of D1 (704 x 480) H.264 at 30 frames per second from the
// simulated recorder over loopback TCP, through the whole client path: the
// connection's login and live request, reassembly of live data, the decoding
// threads with the H.264 decoder library (libH264_D1.so), and the display
// window's frame buffers and hand-over to the panes.
//
// The recorder runs as its own process (recorder-sim beside this program),
// so that the processor time of this process is the client's alone.
//
// Two displays:
//   display:0  the display core in its YUV mode, as with a working GPU (the
//              texture upload itself is not part of it); a frame is shown
//              when its decoding thread hands the picture over to its pane.
//   display:1  the real display window CScreenWnd (offscreen: RGB mode, since
//              OpenGL is not there), painted by Qt, which takes the newest
//              picture of a pane and prepares it when it paints; a frame is
//              shown when its pane is painted with it (a picture replaced
//              before a paint is not shown).
//
// Counters:
//   frames_recv_per_ch   frames taken whole from the socket per channel in the
//                        measured time (the recorder's frames; TCP loses none)
//   frames_shown_per_ch  of these, frames handed over (display:0) or painted
//                        (display:1); shown_ratio = shown / received (goal 1)
//   client_us_per_frame  processor time of this process (all its threads)
//                        per frame handed over (median of the rounds)
//   lavc_us_per_frame    libavcodec alone decoding the same bytes, one thread,
//                        the same settings as the decoder library, the
//                        sixteen streams interleaved as they arrive (median
//                        of the rounds)
//   cpu_ratio            client / libavcodec per frame, the median of the
//                        rounds' ratios (goal at most 1.10); cpu_ratio_min,
//                        _max and _iqr their spread, load_start and load_end
//                        the load average
//   lavc_seq_us_per_frame  libavcodec channel after channel (warm caches),
//                        before and after the rounds; cpu_ratio_seq the
//                        client's median against it
//   lat_*_ms             from a frame taken whole (its last fragment read) to
//                        its hand-over and, for the window, its paint: median
//                        and 95th percentile (goal: median under 33 ms)
//   paints_per_s         the window: panes painted with a new picture per
//                        second; ui_us_per_paint its interface thread's
//                        processor time per such paint (preparation and
//                        drawing), beside client_us_per_frame
//
// The measurement is cut into VIDARC_ROUNDS rounds (default 5;
// VIDARC_LIVE_ROUNDS for this program alone) after a warm-up of two
// seconds: each round the client's share of VIDARC_LIVE_SECONDS (default 10)
// then libavcodec's on as many frames, on a thread of its own while live
// video is paused (the decoders idle), so that both see the same load and
// neither competes with the other. Every round
// prints a line, the run a "summary" line. VIDARC_LIVE_FRAGMENT sets the
// recorder's fragment size and VIDARC_LIVE_DUMP=1 prints each channel's
// counts and each thread's processor time. The recorder's stream is
// lossless I_PCM/P-skip H.264: key frames of about 510 KB every 30 frames,
// P frames of a few KB between, so that decoding is cheap and the path's
// fixed cost per frame weighs more than with a camera's stream
// (bench_decode measures one of those).
// VIDARC_LIVE_CAMERA=1 has the recorder send camera-like H.264 instead
// (libx264, baseline, about 1.5 Mbit/s per channel).
//
//   bench_live16 [--benchmark_filter=Live16]   (from the build's bin folder)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "h264camera.h"
#include "h264pcm.h"
#include "media/decode/videohost.h"
#include "media/display/screenwnd.h"
#include "media/display/screenwndcore.h"
#include "net/netowner.h"
#include "net/screennet.h"
#include "platform/library.h"
#include "playbench.h"
#include "benchrig.h"
#include "tests/fakes/owners.h"


using namespace vidarc;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kW = 704, kH = 480, kFps = 30, kLoop = 60, kKeyEvery = 30;

// The recorder sends camera-like H.264 (VIDARC_LIVE_CAMERA=1).
bool CameraStream() {
  const char* v = std::getenv("VIDARC_LIVE_CAMERA");
  return v && *v && std::strcmp(v, "0") != 0;
}

int LiveSeconds() {
  const char* s = std::getenv("VIDARC_LIVE_SECONDS");
  const int v = s ? std::atoi(s) : 0;
  return v > 0 ? v : 10;
}

int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

double CpuSeconds(clockid_t id) {
  timespec ts;
  clock_gettime(id, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Processor time of another process (user + system), in seconds.
double ProcessCpuOf(pid_t pid) {
  return benchrig::StatCpuSeconds("/proc/" + std::to_string(pid) + "/stat").value_or(0);
}

// Processor time of every thread of this process (user + system), seconds.
std::unordered_map<int, double> ThreadCpu() {
  std::unordered_map<int, double> out;
  DIR* d = opendir("/proc/self/task");
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    const int tid = std::atoi(e->d_name);
    if (tid <= 0) continue;
    if (const auto cpu = benchrig::StatCpuSeconds("/proc/self/task/" + std::to_string(tid) + "/stat")) out[tid] = *cpu;
  }
  closedir(d);
  return out;
}

// ---- The same bytes for libavcodec alone ----

struct ChannelStream {
  std::vector<std::vector<uint8_t>> frames;  // each with zeroed padding behind
  std::vector<uint8_t> parameterSets;
};

// Made as the simulated recorder makes its live streams.
const std::vector<ChannelStream>& Streams() {
  static const std::vector<ChannelStream> streams = [] {
    std::vector<ChannelStream> all(16);
    for (int c = 0; c < 16; ++c) {
      streamgen::H264PcmWriter writer(kW, kH);
      all[c].parameterSets = writer.ParameterSets();
      if (CameraStream()) {
        for (auto f : streamgen::CameraH264Loop(c, kW, kH, kLoop, kKeyEvery)->packets) {
          f.resize(f.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
          all[c].frames.push_back(std::move(f));
        }
        continue;
      }
      std::vector<uint8_t> prev, pic;
      for (int i = 0; i < kLoop; ++i) {
        streamgen::DrawTestPicture(c, i, kW, kH, pic);
        std::vector<uint8_t> f = i % kKeyEvery == 0 ? writer.KeyFrame(pic.data()) : writer.PFrame(pic.data(), prev.data());
        f.resize(f.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        all[c].frames.push_back(std::move(f));
        prev.swap(pic);
      }
    }
    return all;
  }();
  return streams;
}

// libavcodec alone over every channel's loop `passes` times, on this thread
// touring the processors (benchrig::CpuTour), with the settings of the
// decoder library (one thread, low delay): processor seconds per frame.
// Interleaved: frame i of every channel, then frame i + 1, as the sixteen
// streams arrive (each picture's references are then out of the caches, as
// in the client); else channel after channel.
double LibavcodecPerFrame(int passes, bool interleaved, int64_t* framesOut = nullptr) {
  const auto& streams = Streams();
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<AVCodecContext*> ctx(16);
  std::vector<std::vector<uint8_t>> first(16);
  for (int c = 0; c < 16; ++c) {
    ctx[c] = avcodec_alloc_context3(codec);
    ctx[c]->thread_count = 1;
    ctx[c]->flags |= AV_CODEC_FLAG_LOW_DELAY;
    avcodec_open2(ctx[c], codec, nullptr);
    first[c] = streams[c].parameterSets;
    first[c].insert(first[c].end(), streams[c].frames[0].begin(), streams[c].frames[0].end());
  }
  int64_t frames = 0;
  benchrig::CpuTour tour;
  auto decode = [&](int c, int pass, size_t i) {
    const auto& d = (pass == 0 && i == 0) ? first[c] : streams[c].frames[i];
    packet->data = const_cast<uint8_t*>(d.data());
    packet->size = int(d.size() - AV_INPUT_BUFFER_PADDING_SIZE);
    avcodec_send_packet(ctx[c], packet);
    while (avcodec_receive_frame(ctx[c], frame) == 0) {
      benchmark::DoNotOptimize(frame->data[0]);
      ++frames;
      av_frame_unref(frame);
    }
    tour.Step();
  };
  const double t0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  if (interleaved) {
    for (int pass = 0; pass < passes; ++pass)
      for (size_t i = 0; i < size_t(kLoop); ++i)
        for (int c = 0; c < 16; ++c) decode(c, pass, i);
  } else {
    for (int c = 0; c < 16; ++c)
      for (int pass = 0; pass < passes; ++pass)
        for (size_t i = 0; i < size_t(kLoop); ++i) decode(c, pass, i);
  }
  const double seconds = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0;
  for (auto& c : ctx) avcodec_free_context(&c);
  av_frame_free(&frame);
  av_packet_free(&packet);
  if (framesOut) *framesOut = frames;
  return frames ? seconds / double(frames) : 0;
}

// ---- The client ----

using playbench::YuvCore;

// The connection's owner: applies the live view changes on the user-interface
// thread, as the main window does; the decoding threads' pictures go to the
// display.

// What the observers saw. A channel's frames reach its pane in the order
// they came; each hand-over is matched with the oldest frame taken whole
// that carries its frame time (word 3 of the header, which the display keeps
// as the pane's time), and older frames with another time count as not
// shown. Only frames taken whole while counting are counted.
class Probe {
 public:
  explicit Probe(CScreenCore* core) : m_core(core) {}

  void Start() { m_counting = true; }
  void Stop() { m_counting = false; }

  static void OnFrame(void* ctx, int channel, uint32_t frameTime) {
    auto* p = static_cast<Probe*>(ctx);
    Chan& c = p->m_chan[channel & 15];
    const int64_t now = NowNs();
    const bool counted = p->m_counting;
    std::lock_guard<std::mutex> g(c.m);
    c.pending.push_back({frameTime, now, counted});
    if (counted) ++c.received;
  }
  static void OnPane(void* ctx, int channel, int event, uint64_t serial, uint32_t frameTime) {
    auto* p = static_cast<Probe*>(ctx);
    const int64_t now = NowNs();
    Chan& c = p->m_chan[channel & 15];
    std::lock_guard<std::mutex> g(c.m);
    if (event == CScreenPictures::kPaneHandedOver) {
      const uint32_t t = frameTime;
      while (!c.pending.empty() && c.pending.front().time != t) c.pending.pop_front();
      if (c.pending.empty()) return;
      const Pending f = c.pending.front();
      c.pending.pop_front();
      if (!f.counted) return;
      c.handedLatency.push_back(double(now - f.at) * 1e-6);
      c.serialRecv[serial] = f.at;
    } else {
      auto it = c.serialRecv.find(serial);
      if (it == c.serialRecv.end()) return;
      c.paintLatency.push_back(double(now - it->second) * 1e-6);
      c.serialRecv.erase(it);  // the first paint of a picture counts
    }
  }

  void Dump(FILE* f) {
    for (int i = 0; i < 16; ++i) {
      Chan& c = m_chan[i];
      std::lock_guard<std::mutex> g(c.m);
      std::fprintf(f, "ch%d recv %zu handed %zu painted %zu serial %llu\n", i, c.received, c.handedLatency.size(),
                   c.paintLatency.size(), (unsigned long long)m_core->Pictures().Picture(i).serial);
    }
  }
  struct Totals {
    size_t received = 0, handed = 0, painted = 0;
    std::vector<double> handedLatency, paintLatency;
  };
  Totals Collect() {
    Totals t;
    for (Chan& c : m_chan) {
      std::lock_guard<std::mutex> g(c.m);
      t.received += c.received;
      t.handed += c.handedLatency.size();
      t.painted += c.paintLatency.size();
      t.handedLatency.insert(t.handedLatency.end(), c.handedLatency.begin(), c.handedLatency.end());
      t.paintLatency.insert(t.paintLatency.end(), c.paintLatency.begin(), c.paintLatency.end());
    }
    return t;
  }

 private:
  struct Pending {
    uint32_t time;
    int64_t at;  // when taken whole
    bool counted;
  };
  struct Chan {
    std::mutex m;
    std::deque<Pending> pending;  // taken whole, not yet handed over
    size_t received = 0;           // counted frames taken whole
    std::unordered_map<uint64_t, int64_t> serialRecv;  // picture serial -> when its frame was taken whole
    std::vector<double> handedLatency, paintLatency;
  };
  CScreenCore* m_core;
  std::atomic<bool> m_counting{false};
  Chan m_chan[16];
};

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5));
  return v[i];
}

using benchrig::RunEvents;
using benchrig::WaitEvents;

void BM_Live16D1(benchmark::State& state) {
  const bool window = state.range(0) != 0;
  const int seconds = LiveSeconds();
  HMODULE h264 = LoadLibrary("H264_D1.dll");
  if (!h264) {
    state.SkipWithError("libH264_D1.so not beside the benchmark");
    return;
  }

  // libavcodec channel after channel, before the client runs and again
  // after it (an aside: the rounds' reference is interleaved).
  const double lavcSeqBefore = LibavcodecPerFrame(2, false);
  const int rounds = benchrig::RoundCount("VIDARC_LIVE_ROUNDS");
  // The reference's passes over the loops per round: as many frames as the
  // client's share of a round brings.
  const int passes = std::max(1, seconds * kFps / kLoop);
  benchrig::Rounds log(std::string("live16 window:") + (window ? "1" : "0") + (CameraStream() ? " camera" : ""));

  benchrig::RecorderProcess recorder;
  std::vector<std::string> options = {"--size", std::to_string(kW) + "x" + std::to_string(kH), "--fps",
                                      std::to_string(kFps)};
  if (const char* frag = std::getenv("VIDARC_LIVE_FRAGMENT")) options.insert(options.end(), {"--fragment", frag});
  if (CameraStream()) options.push_back("--camera-h264");
  if (!recorder.Start("live16", options)) {
    state.SkipWithError("recorder-sim could not be started beside the benchmark");
    return;
  }

  fakes::ScreenOwner screenOwner;
  std::unique_ptr<YuvCore> yuvCore;
  std::unique_ptr<CScreenWnd> wnd;
  CScreenCore* core = nullptr;
  if (window) {
    wnd = std::make_unique<CScreenWnd>(screenOwner);
    wnd->CreateFrameBuffers(16);
    wnd->SetDrawMode(false);
    wnd->PlaceWindow(0, 0, 1280, 960, 1, 0x969696);
    core = wnd.get();
  } else {
    yuvCore = std::make_unique<YuvCore>(screenOwner);
    yuvCore->CreateFrameBuffers(16);
    yuvCore->SetDrawMode(true);
    core = yuvCore.get();
  }
  core->Layout().SetLayout(14);
  benchrig::DisplayNetOwner owner(core);
  Probe probe(core);
  core->Pictures().m_pPaneObserverContext = &probe;
  core->Pictures().m_pPaneObserver = &Probe::OnPane;

  auto net = std::make_unique<CScreenNet>(&owner);
  screenOwner.session = &net->Session();
  DecoderSettings settings;
  settings.h264 = h264;  // and the local settings' default: deinterlace interlaced pictures
  net->Streams().Decoders().SetDecoderSettings(settings);
  net->Live().SetFrameObserver(&Probe::OnFrame, &probe);
  net->Facts().SetLogin("127.0.0.1", recorder.Port(), "admin", "1234", "");
  // The recorder makes its camera-like streams at the live request: long on a loaded machine.
  if (!net->StartConnect() ||
      !WaitEvents([&] { return net->Session().IsLiveOn() && net->Live().Counts().LiveFrames() > 32; }, 120000)) {
    net->DestroyWindow();
    screenOwner.session = nullptr;
    core->Pictures().m_pPaneObserver = nullptr;
    state.SkipWithError("no live video from the recorder");
    return;
  }
  RunEvents(2000);  // warm-up: every thread running, first key frames decoded

  double clientCpuAll = 0, recorderCpu = 0, wall = 0, uiCpu = 0;
  benchrig::RoundProcessor processor(benchrig::RoundCpuWanted());
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      if (processor.Next()) RunEvents(500);  // the threads settle on their processor
      const size_t handed0 = probe.Collect().handed;
      const double r0 = ProcessCpuOf(recorder.Pid());
      const auto w0 = Clock::now();
      const double c0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
      const double u0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
      if (std::getenv("VIDARC_LIVE_DUMP")) std::fprintf(stderr, "live: measuring for %d s\n", seconds);
      const auto threads0 = ThreadCpu();
      probe.Start();
      RunEvents(seconds * 1000);
      probe.Stop();
      const double c1 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
      uiCpu += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - u0;
      if (std::getenv("VIDARC_LIVE_DUMP")) {
        // Per thread, to see where the time goes (the first is this thread).
        std::vector<std::pair<double, int>> by;
        for (const auto& [tid, cpu] : ThreadCpu()) {
          auto it = threads0.find(tid);
          by.emplace_back(cpu - (it == threads0.end() ? 0 : it->second), tid);
        }
        std::sort(by.rbegin(), by.rend());
        for (const auto& [cpu, tid] : by)
          std::fprintf(stderr, "thread %d%s: %.3f s\n", tid, tid == getpid() ? " (user interface)" : "", cpu);
      }
      const auto w1 = Clock::now();
      const double clientCpu = c1 - c0;
      clientCpuAll += clientCpu;
      recorderCpu += ProcessCpuOf(recorder.Pid()) - r0;
      wall += std::chrono::duration<double>(w1 - w0).count();
      // The frames taken whole at the end of the client's share are handed
      // over; then live video is paused (the Pause button: the decoders get
      // nothing, so that they do not compete with the reference) for
      // libavcodec's turn on the same bytes, on a thread of its own (its
      // processor time is that thread's), the events moving meanwhile.
      RunEvents(300);
      const size_t handed = probe.Collect().handed - handed0;
      const bool paused = net->Live().ToggleLivePause();
      int64_t refFrames = 0;
      double refPerFrame = 0;
      std::atomic<bool> done{false};
      std::thread ref([&] {
        refPerFrame = LibavcodecPerFrame(passes, true, &refFrames);
        done = true;
      });
      WaitEvents([&] { return done.load(); }, 600000);
      ref.join();
      if (paused) net->Live().ToggleLivePause();
      // The decoders start again at a key frame (one a second) and settle
      // before the next share is measured.
      RunEvents(2500);
      log.Add(clientCpu, double(handed), refPerFrame * double(refFrames), double(refFrames));
    }
    state.SetIterationTime(wall);
  }
  const Probe::Totals t = probe.Collect();
  if (std::getenv("VIDARC_LIVE_DUMP")) probe.Dump(stderr);
  net->DestroyWindow();
  screenOwner.session = nullptr;
  core->Pictures().m_pPaneObserver = nullptr;
  net.reset();

  const double lavcSeqPerFrame = (lavcSeqBefore + LibavcodecPerFrame(2, false)) / 2;
  const double shown = double(window ? t.painted : t.handed);
  state.counters["frames_expected_per_ch"] = wall * kFps;
  state.counters["frames_recv_per_ch"] = double(t.received) / 16.0;
  state.counters["frames_handed_per_ch"] = double(t.handed) / 16.0;
  state.counters["frames_shown_per_ch"] = shown / 16.0;
  state.counters["shown_ratio"] = t.received ? shown / double(t.received) : 0;
  const double clientPerFrame = log.Client().median;
  state.counters["lavc_seq_us_per_frame"] = lavcSeqPerFrame * 1e6;
  state.counters["cpu_ratio_seq"] = lavcSeqPerFrame > 0 ? clientPerFrame / lavcSeqPerFrame : 0;
  state.counters["client_cpu_share"] = wall > 0 ? clientCpuAll / wall : 0;     // cores busy
  state.counters["recorder_cpu_share"] = wall > 0 ? recorderCpu / wall : 0;    // not counted above
  state.counters["lat_hand_med_ms"] = Percentile(t.handedLatency, 0.5);
  state.counters["lat_hand_p95_ms"] = Percentile(t.handedLatency, 0.95);
  if (window) {
    state.counters["lat_paint_med_ms"] = Percentile(t.paintLatency, 0.5);
    state.counters["lat_paint_p95_ms"] = Percentile(t.paintLatency, 0.95);
    state.counters["paints_per_s"] = wall > 0 ? double(t.painted) / wall : 0;
    state.counters["ui_us_per_paint"] = t.painted ? uiCpu / double(t.painted) * 1e6 : 0;
  }
  char extra[96];
  std::snprintf(extra, sizeof extra, "shown %.3f of received", t.received ? shown / double(t.received) : 0);
  log.Report(state, extra);
}
BENCHMARK(BM_Live16D1)->ArgName("window")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// libavcodec alone on the recorder's bytes (all sixteen channels' loops).
void BM_LibavcodecSameBytes(benchmark::State& state) {
  int64_t frames = 0;
  double perFrame = 0;
  for (auto _ : state) {
    perFrame = LibavcodecPerFrame(1, state.range(0) != 0, &frames);
    state.SetIterationTime(perFrame * double(frames));
  }
  state.counters["us_per_frame"] = perFrame * 1e6;
}
BENCHMARK(BM_LibavcodecSameBytes)->ArgName("interleaved")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) { return benchrig::RunBenchmarks<QApplication>(argc, argv); }
