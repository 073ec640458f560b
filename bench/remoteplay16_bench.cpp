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
//                        channels interleaved; cpu_ratio = client / lavc per
//                        frame (goal at most 1.10)
//   wall_over_recorded   at speed 1: the measured wall time over the recorded
//                        time the shown frames cover (goal 0.99-1.01)
//
// The measured time is cut into VIDARC_ROUNDS rounds (default 5;
// VIDARC_PLAY_ROUNDS for this program alone), each the client's share
// (VIDARC_PLAY_SECONDS) then libavcodec's on as many frames, on a thread of
// its own while playback is paused (then resumed at the speed, two seconds
// to settle), so that both see the same load and neither competes with the
// other. The figures are the medians of the rounds; cpu_ratio_min, _max and
// _iqr and wall_min and _max give the spread, load_start and load_end the
// machine's load. Every round prints a line, the run a "summary" line.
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
constexpr uint32_t kPlayFrom = 600;             // where playback starts in it (seconds)

// The archive's length for a run: at its end the recorder ends the playback
// (PLAY_ON_DONE) and no press of play shows a picture again, so it must
// outlast the run. The fastest speed paces at most 256 recorded seconds a
// wall second; a round is its measured seconds and, at most, three resumes
// of some 40 s each and the two seconds to settle.
int64_t ArchiveSeconds(int seconds, int rounds) {
  const int64_t wall = 2 + int64_t(rounds) * (seconds + 3 * 40 + 2);
  return std::min<int64_t>(kPlayFrom + wall * 256 + 3600, 100000000);  // the recorder's limit
}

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
  const int rounds = benchrig::RoundCount("VIDARC_PLAY_ROUNDS");
  benchrig::Rounds log("remoteplay16 step:" + std::to_string(step));
  HMODULE h264 = LoadLibrary("H264_D1.dll");
  if (!h264) {
    state.SkipWithError("libH264_D1.so not beside the benchmark");
    return;
  }
  benchrig::RecorderProcess recorder;
  const std::string fps = std::to_string(kFps);
  const int64_t archiveSeconds = ArchiveSeconds(seconds, rounds);
  if (!recorder.Start("play16", {"--size", std::to_string(kW) + "x" + std::to_string(kH), "--fps", fps, "--play-fps",
                                 fps, "--play-seconds", std::to_string(archiveSeconds), "--camera-h264"})) {
    state.SkipWithError("recorder-sim could not be started beside the benchmark");
    return;
  }
  fakes::ScreenOwner screenOwner;
  YuvCore core(screenOwner);
  ShowSixteenPanes(core);
  benchrig::DisplayNetOwner owner(&core);
  Shown shown;
  core.Pictures().m_pPaneObserverContext = &shown;
  core.Pictures().m_pPaneObserver = &Shown::OnPane;
  auto net = std::make_unique<CScreenNet>(&owner);
  screenOwner.session = &net->Session();
  DecoderSettings settings;
  settings.h264 = h264;
  net->Streams().Decoders().SetDecoderSettings(settings);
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
  else if (!net->SearchLink().StartRemotePlay(0xFFFF, kArchiveStart + kPlayFrom))
    failed = "the play request could not be sent";
  else if (!WaitEvents([&] { return net->Session().IsRemotePlayOn() && net->Player().FramesQueued() > 32; }, 120000))
    failed = "no playback from the recorder";
  if (failed) {
    finish();
    state.SkipWithError(failed);
    return;
  }
  // Forward pressed until the speed is reached (from a pause the first press
  // resumes at normal speed).
  auto pressUpTo = [&](int from) {
    for (int press = from; press < step; ++press) {
      net->Player().Control(kPlayForward);
      RunEvents(200);
    }
    return step == 1 || WaitEvents([&] { return net->Player().Progress().SpeedStep() == step; }, 20000);
  };
  // Out of the pause: resumed once pictures are shown again at the speed. A
  // resume that shows nothing for 15 s is paused and asked again (at most
  // three times); `tries` counts the requests.
  int tries = 0;
  auto resume = [&] {
    for (int attempt = 0; attempt < 3; ++attempt) {
      ++tries;
      if (attempt > 0) {
        net->Player().Control(kPlayPause);
        RunEvents(500);
      }
      net->Player().Control(kPlayForward);
      RunEvents(200);
      if (!pressUpTo(1)) continue;
      const uint64_t h0 = shown.handed.load();
      shown.counting = true;
      const bool flowing = WaitEvents([&] { return shown.handed.load() >= h0 + 64; }, 15000);
      shown.counting = false;
      if (flowing) return true;
    }
    return false;
  };
  if (step > 1 && !pressUpTo(1)) {
    finish();
    state.SkipWithError("the recorder did not take the speed");
    return;
  }
  RunEvents(2000);  // warm-up: every thread running, first key frames decoded

  std::vector<double> walls;
  uint64_t received = 0, handedAll = 0;
  double wallAll = 0;
  benchrig::RoundProcessor processor(benchrig::RoundCpuWanted());
  for (auto _ : state) {
    for (int round = 0; round < rounds && !failed; ++round) {
      if (processor.Next()) RunEvents(500);  // the threads settle on their processor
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
      // that thread's), with playback paused (the decoders idle, so that
      // neither competes with the other); the events keep moving meanwhile.
      net->Player().Control(kPlayPause);
      double lavc = 0;
      std::atomic<bool> done{false};
      const int refFrames = seconds * kFps;
      std::thread ref([&] {
        lavc = LibavcodecPerFrame(refFrames, false);
        done = true;
      });
      WaitEvents([&] { return done.load(); }, 600000);
      ref.join();
      // Out of the pause at normal speed, each further press the next speed;
      // playback settles again before the next round is measured.
      if (!resume()) {
        // (Told apart: past the archive's end nothing resumes.)
        const bool ended = int64_t(net->Session().PlayTime()) - kArchiveStart >= archiveSeconds - 2;
        failed = ended ? "the archive ended before the rounds did" : "playback did not resume after the pause";
        break;
      }
      RunEvents(2000);
      // The pictures shown cover handed / 16 / fps seconds of the recording.
      const double recorded = double(handed) / 16.0 / kFps;
      walls.push_back(recorded > 0 ? wall / recorded : 0);
      char note[96] = "";
      if (step == 1) std::snprintf(note, sizeof note, "wall over recorded %.3f", walls.back());
      if (tries > round + 1)
        std::snprintf(note + std::strlen(note), sizeof note - std::strlen(note), "%sresume asked %d times so far",
                      step == 1 ? ", " : "", tries);
      log.Add(clientCpu, double(handed), lavc * 16.0 * refFrames, 16.0 * refFrames, note);
    }
    state.SetIterationTime(wallAll);
  }
  finish();
  if (failed) {
    state.SkipWithError(failed);
    return;
  }
  const double handed = double(handedAll);
  state.counters["frames_recv_per_ch"] = double(received) / 16.0;
  state.counters["frames_shown_per_ch"] = handed / 16.0;
  state.counters["shown_ratio"] = received ? handed / double(received) : 0;
  char shownText[64];
  std::snprintf(shownText, sizeof shownText, "shown %.3f of received", received ? handed / double(received) : 0);
  std::string extra = shownText;
  if (step == 1) {
    const benchrig::Spread w = benchrig::SpreadOf(walls);
    state.counters["wall_over_recorded"] = w.median;
    state.counters["wall_min"] = w.min;
    state.counters["wall_max"] = w.max;
    char text[96];
    std::snprintf(text, sizeof text, "; wall over recorded median %.3f (%.3f-%.3f)", w.median, w.min, w.max);
    extra += text;
  }
  log.Report(state, extra);
}
BENCHMARK(BM_RemotePlay16D1)->ArgName("step")->Arg(1)->Arg(6)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return benchrig::RunBenchmarks<QApplication>(argc, argv); }
