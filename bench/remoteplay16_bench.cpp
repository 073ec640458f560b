// Remote playback of 16 channels of camera-like D1 H.264 (libx264, 30 fps, a
// key frame a second) from the simulated recorder's archive over loopback
// TCP, through the whole client path: the play request, PLAY_DATA
// reassembly, the remote player's pacing and credits, the sixteen decoding
// threads (H264_D1) and the display core's YUV hand-over. The recorder runs
// as its own process (recorder-sim beside this program), so that the
// processor time of this process is the client's alone.
//
// Arg speed: 1 normal forward speed; 6 the fastest forward code (five more
// presses of forward). Each measures VIDARC_PLAY_SECONDS (default 10) after
// a warm-up of two seconds.
//
// Counters:
//   frames_recv_per_ch   frames taken whole from the socket per channel
//   frames_shown_per_ch  of these, pictures handed over to their panes;
//                        shown_ratio = shown / received (goal 1)
//   client_us_per_frame  processor time of this process per picture shown
//   lavc_us_per_frame    libavcodec alone on the same bytes, one thread, the
//                        channels interleaved; cpu_ratio = client / lavc
//                        (goal at most 1.10)
//   wall_over_recorded   at speed 1: the measured wall time over the recorded
//                        time the shown frames cover (goal 0.99-1.01)
//
// The measured time is cut into VIDARC_PLAY_ROUNDS rounds (default 3), each
// the client's share (VIDARC_PLAY_SECONDS) then libavcodec's on a thread of
// its own while playback goes on unmeasured (then two seconds to settle),
// so that both see the same load. The figures are the medians of the rounds; cpu_ratio_min and _max
// and wall_min and _max give the spread, load_avg the machine's load.
//
//   bench_remoteplay16   (from the build's bin folder)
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
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "benchrig.h"
#include "media/display/screenwndcore.h"
#include "net/netowner.h"
#include "net/playrules.h"
#include "net/screennet.h"
#include "platform/library.h"
#include "playbench.h"
#include "tests/fakes/owners.h"


using namespace vidarc;
using Clock = std::chrono::steady_clock;

namespace {

using namespace playbench;

constexpr uint32_t kArchiveStart = 1236384000;  // the simulated archive's first second

using benchrig::EnvPositive;


// Pictures handed over to the panes, and the frame times they span.
struct Shown {
  std::atomic<bool> counting{false};
  std::atomic<uint64_t> handed{0};
  std::mutex lock;
  uint32_t firstTime = 0, lastTime = 0;
  static void OnPane(void* ctx, int, int event, uint64_t, uint32_t frameTime) {
    auto* s = static_cast<Shown*>(ctx);
    if (event != CScreenPictures::kPaneHandedOver || !s->counting.load()) return;
    ++s->handed;
    std::lock_guard<std::mutex> g(s->lock);
    if (s->firstTime == 0) s->firstTime = frameTime;
    s->lastTime = std::max(s->lastTime, frameTime);
  }
};

using benchrig::RunEvents;
using benchrig::WaitEvents;

void BM_RemotePlay16D1(benchmark::State& state) {
  const int step = int(state.range(0));
  const int seconds = EnvPositive("VIDARC_PLAY_SECONDS", 10);
  const int rounds = EnvPositive("VIDARC_PLAY_ROUNDS", 3);
  HMODULE h264 = LoadLibrary("H264_D1.dll");
  if (!h264) {
    state.SkipWithError("libH264_D1.so not beside the benchmark");
    return;
  }
  benchrig::RecorderProcess recorder;
  const std::string fps = std::to_string(kFps);
  if (!recorder.Start("play16", {"--size", std::to_string(kW) + "x" + std::to_string(kH), "--fps", fps, "--play-fps",
                                 fps, "--camera-h264"})) {
    state.SkipWithError("recorder-sim could not be started beside the benchmark");
    return;
  }
  fakes::ScreenOwner screenOwner;
  YuvCore core(screenOwner);
  core.CreateFrameBuffers(16);
  core.SetDrawMode(true);
  core.SetLayout(14);
  benchrig::DisplayNetOwner owner(&core);
  Shown shown;
  core.Pictures().m_pPaneObserverContext = &shown;
  core.Pictures().m_pPaneObserver = &Shown::OnPane;
  auto net = std::make_unique<CScreenNet>(&owner);
  screenOwner.session = &net->Session();
  DecoderSettings settings;
  settings.h264 = h264;
  net->Live().SetDecoderSettings(settings);
  net->Facts().SetLogin("127.0.0.1", recorder.Port(), "admin", "1234", "");
  auto finish = [&] {
    net->DestroyWindow();
    screenOwner.session = nullptr;
    core.Pictures().m_pPaneObserver = nullptr;
    net.reset();
  };
  // (The recorder codes its camera-like loops first: slow on a busy machine.)
  const char* failed = nullptr;
  if (!net->StartConnect() || !WaitEvents([&] { return net->Session().IsLiveOn(); }, 120000))
    failed = "no live video from the recorder";
  else if (!net->SearchLink().StartRemotePlay(0xFFFF, kArchiveStart + 600))
    failed = "the play request could not be sent";
  else if (!WaitEvents([&] { return net->Session().IsRemotePlayOn() && net->Player().FramesQueued() > 32; }, 120000))
    failed = "no playback from the recorder";
  if (failed) {
    finish();
    state.SkipWithError(failed);
    return;
  }
  for (int press = 1; press < step; ++press) {
    net->Player().Control(kPlayForward);
    RunEvents(200);
  }
  if (step > 1 && !WaitEvents([&] { return net->Player().SpeedStep() == step; }, 20000)) {
    finish();
    state.SkipWithError("the recorder did not take the speed");
    return;
  }
  RunEvents(2000);  // warm-up: every thread running, first key frames decoded

  std::vector<double> clients, lavcs, ratios, walls;
  uint64_t received = 0, handedAll = 0;
  double wallAll = 0;
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      const uint64_t r0 = net->Player().FramesReceived();
      const uint64_t h0 = shown.handed.load();
      const double c0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
      const auto w0 = Clock::now();
      shown.counting = true;
      RunEvents(seconds * 1000);
      shown.counting = false;
      const double wall = std::chrono::duration<double>(Clock::now() - w0).count();
      const double clientCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - c0;
      received += net->Player().FramesReceived() - r0;
      const uint64_t handed = shown.handed.load() - h0;
      handedAll += handed;
      wallAll += wall;
      // libavcodec's turn, on a thread of its own (its processor time is
      // that thread's); the events keep moving meanwhile.
      double lavc = 0;
      std::atomic<bool> done{false};
      std::thread ref([&] {
        lavc = LibavcodecPerFrame(seconds * kFps, false);
        done = true;
      });
      WaitEvents([&] { return done.load(); }, 600000);
      ref.join();
      // Playback settles again before the next round is measured (frames
      // held up meanwhile are shown late, in a burst).
      RunEvents(2000);
      const double client = handed > 0 ? clientCpu / double(handed) : 0;
      clients.push_back(client);
      lavcs.push_back(lavc);
      ratios.push_back(lavc > 0 ? client / lavc : 0);
      // The pictures shown cover handed / 16 / fps seconds of the recording.
      const double recorded = double(handed) / 16.0 / kFps;
      walls.push_back(recorded > 0 ? wall / recorded : 0);
    }
    state.SetIterationTime(wallAll);
  }
  finish();
  const double handed = double(handedAll);
  state.counters["frames_recv_per_ch"] = double(received) / 16.0;
  state.counters["frames_shown_per_ch"] = handed / 16.0;
  state.counters["shown_ratio"] = received ? handed / double(received) : 0;
  state.counters["client_us_per_frame"] = benchrig::Median(clients) * 1e6;
  state.counters["lavc_us_per_frame"] = benchrig::Median(lavcs) * 1e6;
  state.counters["cpu_ratio"] = benchrig::Median(ratios);
  state.counters["cpu_ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["cpu_ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
  state.counters["load_avg"] = benchrig::LoadAverage();
  if (step == 1) {
    state.counters["wall_over_recorded"] = benchrig::Median(walls);
    state.counters["wall_min"] = *std::min_element(walls.begin(), walls.end());
    state.counters["wall_max"] = *std::max_element(walls.begin(), walls.end());
  }
}
BENCHMARK(BM_RemotePlay16D1)->ArgName("step")->Arg(1)->Arg(6)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return benchrig::RunBenchmarks<QApplication>(argc, argv); }
