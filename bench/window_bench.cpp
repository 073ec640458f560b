// The whole program showing live video, as the operator pays for it: the
// real main window (CMainDlg, offscreen by default; on a display such as
// Xvfb with QT_QPA_PLATFORM=xcb), logged in through its own login dialog to
// the simulated recorder (its own process), which streams camera-like D1
// (704 x 480) H.264 at 30 frames per second: sixteen channels in the
// sixteen-pane layout, or the one channel of the one-pane layout (the split
// buttons pressed), in either draw mode.
//
// Beside it, the reference an operator could have instead: libavcodec
// decoding the same access units (one thread, low delay, as the decoder
// library) and libswscale scaling each picture to the pane's size in 32-bit
// RGB (BGRA, bilinear: as cheap as a program may choose), the channels
// interleaved as they arrive. An odd pane width is taken one pixel
// narrower for the reference: libswscale takes a slower path at an odd
// output width, which would flatter the client by about a third.
//
// Benchmarks: BM_WholeProgram/yuv:Y/panes:N. A draw mode the display cannot
// use here is skipped (YUV needs OpenGL on a hardware renderer;
// VIDARC_YUV_ON_SOFTWARE_GL=1 lets it run on a software renderer to measure
// what it would cost there; the RGB runs then still start without it, as
// the program does there).
//
// Each run is cut into VIDARC_ROUNDS rounds (default 5; VIDARC_WINDOW_ROUNDS
// for this program alone) after a warm-up: each round the client's share of
// VIDARC_WINDOW_SECONDS (default 10), then live video paused (the decoders
// idle) for the reference's turn on as many frames on a thread of its own.
// Every round prints a line, the run a "summary" line. The client's
// threads run where the scheduler puts them and the reference's thread
// goes from processor to processor (bench/rounds.h), also when
// scripts/bench-decode.sh runs it; with VIDARC_ROUND_CPU=1 every thread of
// a round, client and reference, runs on one processor instead, the rounds
// going round the processors. Each round's line also gives the context switches per
// frame shown and the processor time per frame by kind of thread
// (interface, the decoding pool, the receive thread, Qt's pooled threads).
//
// Counters:
//   client_us_per_frame  processor time of this process (all its threads:
//                        receiving, decoding, the window's painting) per
//                        frame shown, median of the rounds
//   lavc_us_per_frame    the reference: decoding plus scaling per frame
//   cpu_ratio            client / reference, the median of the rounds'
//                        ratios (goal at most 1.0 in the mode the program
//                        chooses); _min, _max, _iqr their spread;
//                        load_start, load_end the load average
//   ref_decode_us, ref_scale_us  the reference's two parts per frame
//   cpu_ratio_decode     client / decoding alone (an aside)
//   shown_ratio          pictures painted in their panes / pictures handed
//                        over to shown panes in the round (goal 1: every
//                        frame shown; a picture replaced in its slot before
//                        a paint took it is lost), median; _min the lowest
//   handed_ratio         pictures handed over / frames received whole from
//                        the recorder (1 unless the decoders dropped some;
//                        frames in flight at a round's ends move it by a
//                        few thousandths)
//   switches_per_frame   context switches of the client's threads (they
//                        slept, or were put off the processor) per frame
//                        shown, median of the rounds
//   chosen_yuv           the mode the program chooses here with the YUV
//                        setting (1 YUV, 0 RGB), and yuv the mode measured
//   pane_w, pane_h       the size of the first pane
//
//   bench_window [--benchmark_filter=WholeProgram]   (from the build's bin folder)
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include "app/maindlg.h"
#include "app/mainskin.h"
#include "benchrig.h"
#include "resources/controlids.h"
#include "h264camera.h"
#include "h264pcm.h"
#include "media/display/screenwnd.h"
#include "net/connectdlg.h"
#include "net/screennet.h"
#include "platform/registry.h"
#include "ui/skinbutton.h"
#include "util/text.h"
#include "tests/app/mainaccess.h"

using namespace vidarc;

namespace {

constexpr int kW = 704, kH = 480, kFps = 30, kLoop = 60, kKeyEvery = 30;

double CpuSeconds(clockid_t id) {
  timespec ts;
  clock_gettime(id, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// ---- The reference ----

struct ChannelStream {
  std::vector<std::vector<uint8_t>> frames;  // each with zeroed padding behind
  std::vector<uint8_t> parameterSets;
};

// The camera-like streams, made as the simulated recorder makes them.
const std::vector<ChannelStream>& Streams() {
  static const std::vector<ChannelStream> streams = [] {
    std::vector<ChannelStream> all(16);
    for (int c = 0; c < 16; ++c) {
      all[c].parameterSets = streamgen::H264PcmWriter(kW, kH).ParameterSets();
      if (auto loop = streamgen::CameraH264Loop(c, kW, kH, kLoop, kKeyEvery))
        for (auto f : loop->packets) {
          f.resize(f.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
          all[c].frames.push_back(std::move(f));
        }
    }
    return all;
  }();
  return streams;
}

struct Reference {
  double decodeSeconds = 0, scaleSeconds = 0;
  int64_t frames = 0;
};

// libavcodec decoding channels 0 .. channels - 1 interleaved, `passes` times
// over their loops, and libswscale scaling each picture to paneW x paneH in
// BGRA; the processor time of each part on this thread. With `tour` the
// thread goes round the processors as it works (benchrig::CpuTour).
Reference RunReference(int channels, int passes, int paneW, int paneH, bool tour) {
  const auto& streams = Streams();
  std::unique_ptr<benchrig::CpuTour> cpus;
  if (tour) cpus = std::make_unique<benchrig::CpuTour>();
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<AVCodecContext*> ctx(static_cast<size_t>(channels));
  std::vector<std::vector<uint8_t>> first(static_cast<size_t>(channels));
  for (int c = 0; c < channels; ++c) {
    ctx[c] = avcodec_alloc_context3(codec);
    ctx[c]->thread_count = 1;
    ctx[c]->flags |= AV_CODEC_FLAG_LOW_DELAY;
    avcodec_open2(ctx[c], codec, nullptr);
    first[c] = streams[c].parameterSets;
    first[c].insert(first[c].end(), streams[c].frames[0].begin(), streams[c].frames[0].end());
  }
  std::vector<uint8_t> rgb(size_t(paneW) * size_t(paneH) * 4);
  SwsContext* sws = nullptr;
  Reference r;
  for (int pass = 0; pass < passes; ++pass)
    for (size_t i = 0; i < size_t(kLoop); ++i)
      for (int c = 0; c < channels; ++c) {
        if (i >= streams[c].frames.size()) continue;
        const auto& d = (pass == 0 && i == 0) ? first[c] : streams[c].frames[i];
        packet->data = const_cast<uint8_t*>(d.data());
        packet->size = int(d.size() - AV_INPUT_BUFFER_PADDING_SIZE);
        const double t0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        if (cpus) cpus->Step();
        avcodec_send_packet(ctx[c], packet);
        const bool got = avcodec_receive_frame(ctx[c], frame) == 0;
        const double t1 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        r.decodeSeconds += t1 - t0;
        if (!got) continue;
        sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), paneW, paneH,
                                   AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        uint8_t* dst[1] = {rgb.data()};
        const int dstStride[1] = {paneW * 4};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
        benchmark::DoNotOptimize(rgb.data());
        r.scaleSeconds += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t1;
        ++r.frames;
        av_frame_unref(frame);
      }
  sws_freeContext(sws);
  for (auto& c : ctx) avcodec_free_context(&c);
  av_frame_free(&frame);
  av_packet_free(&packet);
  return r;
}

// ---- The program ----

// Which pictures of a round are painted. A picture is known by its channel
// and serial (the channel's hand-overs counted): the round takes those
// handed over to a shown pane between its start and its end, and counts
// each of them once, at its first paint, whenever that comes. A picture
// replaced in its slot before a paint took it is never painted.
struct PaintCount {
  std::atomic<uint64_t> handed[16] = {};  // newest serial handed over (decoding threads)
  // The round's serials: (from, to]; `to` is open until the round ends.
  uint64_t from[16] = {}, to[16] = {};
  uint64_t lastPainted[16] = {};
  int64_t painted = 0;
  static void OnPane(void* ctx, int channel, int event, uint64_t serial, uint32_t) {
    auto* p = static_cast<PaintCount*>(ctx);
    if (channel < 0 || channel > 15) return;
    if (event == CScreenPictures::kPaneHandedOver) {
      p->handed[channel].store(serial);
      return;
    }
    if (event != CScreenPictures::kPanePainted || serial == p->lastPainted[channel]) return;
    p->lastPainted[channel] = serial;
    if (serial > p->from[channel] && serial <= p->to[channel]) ++p->painted;
  }
  // User-interface thread.
  void Open() {
    painted = 0;
    for (int c = 0; c < 16; ++c) from[c] = handed[c].load(), to[c] = UINT64_MAX;
  }
  // Closes the round; returns the pictures handed over in it.
  int64_t Close() {
    int64_t n = 0;
    for (int c = 0; c < 16; ++c) {
      to[c] = handed[c].load();
      n += int64_t(to[c] - from[c]);
    }
    return n;
  }
};

// A round of the client by kind of thread: context switches per frame
// shown (the thread slept, waiting for something, or was put off the
// processor) and processor time per frame shown.
struct ClientCost {
  double switchesPerFrame = 0;
  std::string text;
};

ClientCost DescribeCost(const std::map<std::string, benchrig::ThreadCost>& byName, double frames) {
  struct Kind {
    const char* label;
    double cpu = 0, slept = 0, preempted = 0;
  };
  Kind kinds[] = {{"interface"}, {"decoding"}, {"receive"}, {"Qt pool"}, {"other"}};
  auto kindOf = [](const std::string& name) {
    if (name == "interface") return 0;
    if (name == "vidarc-turns") return 1;
    if (name == "vidarc-receive") return 2;
    if (name == "Thread (pooled)") return 3;
    return 4;
  };
  for (const auto& [name, cost] : byName) {
    Kind& k = kinds[kindOf(name)];
    k.cpu += cost.cpu;
    k.slept += double(cost.voluntary);
    k.preempted += double(cost.involuntary);
  }
  ClientCost out;
  const double per = frames > 0 ? 1 / frames : 0;
  std::string switches, cpu;
  char part[96];
  for (const Kind& k : kinds) {
    out.switchesPerFrame += (k.slept + k.preempted) * per;
    if (k.cpu <= 0 && k.slept + k.preempted <= 0) continue;
    std::snprintf(part, sizeof part, "%s%s %.2f+%.2f", switches.empty() ? "" : ", ", k.label, k.slept * per,
                  k.preempted * per);
    switches += part;
    std::snprintf(part, sizeof part, "%s%s %.0f", cpu.empty() ? "" : ", ", k.label, k.cpu * per * 1e6);
    cpu += part;
  }
  std::snprintf(part, sizeof part, "switches/frame %.2f (slept+preempted: ", out.switchesPerFrame);
  out.text = part + switches + "); us/frame (" + cpu + ")";
  return out;
}

template <class T>
T* Control(QWidget* w, int id) {
  for (T* c : w->findChildren<T*>())
    if (GetDlgCtrlID(c) == id) return c;
  return nullptr;
}

// Connect pressed, the login dialog filled in and confirmed, as an operator does.
bool LogIn(CMainDlg& dlg, uint16_t port) {
  bool filled = false;
  QTimer::singleShot(50, [&] {
    QWidget* login = QApplication::activeModalWidget();
    if (!qobject_cast<CConnectDlg*>(login)) return;
    Control<QAbstractButton>(login, IDC_CONNECT_MODIFY)->click();
    Control<QLineEdit>(login, IDC_CONNECT_ADDRESS)->setText("127.0.0.1");
    Control<QLineEdit>(login, IDC_CONNECT_PORT)->setText(QString::number(port));
    Control<QLineEdit>(login, IDC_CONNECT_ID)->setText("admin");
    Control<QLineEdit>(login, IDC_CONNECT_PASSWORD)->setText("1234");
    Control<QAbstractButton>(login, IDOK)->click();
    filled = true;
  });
  PartsOf(dlg).Skin().Button(IDC_BTN_CONNECT)->click();
  return filled && dlg.Connection();
}

void BM_WholeProgram(benchmark::State& state) {
  const bool yuv = state.range(0) != 0;
  const int panes = int(state.range(1));
  const int channels = panes == 1 ? 1 : 16;
  const int seconds = benchrig::EnvPositive("VIDARC_WINDOW_SECONDS", 10);
  const int rounds = benchrig::RoundCount("VIDARC_WINDOW_ROUNDS");
  const GpuProbe& gpu = CScreenWnd::OpenGlProbe();
  const bool chosenYuv = YuvDrawingAvailable(gpu);
  if (yuv && !CScreenWnd::OpenGlAvailable()) {
    state.SkipWithError(gpu.works ? ("YUV drawing not used on this renderer (" + gpu.renderer + ")").c_str()
                                  : "no OpenGL here: YUV drawing is not available");
    return;
  }
  if (Streams()[0].frames.empty()) {
    state.SkipWithError("no camera-like streams (libx264 missing)");
    return;
  }

  // The RGB runs measure the program as it runs where YUV drawing is not to
  // be had, with no OpenGL view made at the start (a window that once had
  // one composes through OpenGL for the rest of its life).
  const char* allowSoftware = std::getenv("VIDARC_YUV_ON_SOFTWARE_GL");
  const std::string allowed = allowSoftware ? allowSoftware : "";
  if (!yuv && allowSoftware && !chosenYuv) unsetenv("VIDARC_YUV_ON_SOFTWARE_GL");
  struct PutBack {
    std::string value;
    bool had;
    ~PutBack() {
      if (had) setenv("VIDARC_YUV_ON_SOFTWARE_GL", value.c_str(), 1);
    }
  } putBack{allowed, allowSoftware != nullptr};

  // A data folder and settings of its own.
  QTemporaryDir home;
  setenv("VIDARC_HOME", TextToBytes(home.path()).c_str(), 1);
  SetRegistryFile(TextToBytes(home.path()) + "/reg.conf");

  benchrig::RecorderProcess recorder;
  if (!recorder.Start("window", {"--size", std::to_string(kW) + "x" + std::to_string(kH), "--fps",
                                 std::to_string(kFps), "--camera-h264"})) {
    state.SkipWithError("recorder-sim could not be started beside the benchmark");
    return;
  }

  auto dlg = std::make_unique<CMainDlg>();
  dlg->SetConnectAtStart(false);
  dlg->OnInitDialog();
  dlg->show();
  CScreenWnd* display = dlg->Display();
  const bool modeSet = display->SetDrawMode(yuv);
  PaintCount count;
  display->Pictures().m_pPaneObserverContext = &count;
  display->Pictures().m_pPaneObserver = &PaintCount::OnPane;
  auto finish = [&] {
    display->Pictures().m_pPaneObserver = nullptr;
    dlg->DestroyWindow();
    dlg.reset();
    unsetenv("VIDARC_HOME");
  };
  if (!modeSet || display->IsYuvMode() != yuv) {
    finish();
    state.SkipWithError("the display did not take the draw mode");
    return;
  }
  // The recorder makes its camera-like streams at the live request: long on
  // a loaded machine.
  auto net = [&] { return dlg->Connection(); };
  if (!LogIn(*dlg, recorder.Port()) ||
      !benchrig::WaitEvents([&] { return net() && net()->Session().IsLiveOn() && net()->Live().Counts().LiveFrames() > 32; },
                            180000)) {
    finish();
    state.SkipWithError("no live video from the recorder");
    return;
  }
  if (panes == 1) {
    PartsOf(*dlg).Skin().Button(IDC_SPLIT_FIRST)->click();
  } else {
    PartsOf(*dlg).Skin().Button(IDC_SPLIT_16)->click();
  }
  benchrig::RunEvents(4000);  // warm-up: the new live request answered, first key frames decoded
  const PaneRect pane = display->Layout().Geometry().PositionRect(0);
  const int paneW = std::max(2, pane.Width()), paneH = std::max(2, pane.Height());
  const int refW = paneW & ~1;  // libswscale's even-width path

  benchrig::Rounds log(std::string("window yuv:") + (yuv ? "1" : "0") + " panes:" + std::to_string(panes));
  benchrig::Rounds decodeOnly(std::string("window-decode yuv:") + (yuv ? "1" : "0") + " panes:" + std::to_string(panes));
  std::vector<double> shown, handedOver, refDecode, refScale, switches;
  // Passes over the loops per round: as many frames as the client's share brings.
  const int passes = std::max(1, seconds * kFps / kLoop);
  const bool roundCpu = benchrig::RoundCpuWanted();
  benchrig::RoundProcessor processor(roundCpu);
  double wall = 0;
  for (auto _ : state) {
    for (int round = 0; round < rounds && net(); ++round) {
      if (processor.Next()) benchrig::RunEvents(500);
      const uint64_t recv0 = net()->Live().Counts().LiveFrames();
      const auto census = benchrig::ThreadCensus();
      const double c0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
      const auto w0 = std::chrono::steady_clock::now();
      count.Open();
      benchrig::RunEvents(seconds * 1000);
      const double handed = double(count.Close());
      const double clientCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - c0;
      const auto cost = benchrig::CostSince(census);
      wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
      if (!net()) break;
      const double received = double(net()->Live().Counts().LiveFrames() - recv0);
      benchrig::RunEvents(200);  // the paint of the round's last pictures
      const double painted = double(count.painted);
      shown.push_back(handed > 0 ? painted / handed : 0);
      handedOver.push_back(received > 0 ? handed / received : 0);
      // The reference's turn on a thread of its own, live video paused so
      // that the decoders do not compete with it, the events moving.
      const bool paused = net()->Live().ToggleLivePause();
      Reference ref;
      std::atomic<bool> done{false};
      std::thread t([&] {
        ref = RunReference(channels, passes, refW, paneH, !roundCpu);
        done = true;
      });
      benchrig::WaitEvents([&] { return done.load(); }, 600000);
      t.join();
      if (paused && net()) net()->Live().ToggleLivePause();
      benchrig::RunEvents(2500);  // the decoders start again at a key frame
      const ClientCost client = DescribeCost(cost, painted);
      switches.push_back(client.switchesPerFrame);
      char note[160];
      std::snprintf(note, sizeof note, "shown %.0f of %.0f handed over (%.3f), %.0f received; ", painted, handed,
                    shown.back(), received);
      log.Add(clientCpu, painted, ref.decodeSeconds + ref.scaleSeconds, double(ref.frames), note + client.text);
      decodeOnly.Add(clientCpu, painted, ref.decodeSeconds, double(ref.frames));
      if (ref.frames > 0) {
        refDecode.push_back(ref.decodeSeconds / double(ref.frames));
        refScale.push_back(ref.scaleSeconds / double(ref.frames));
      }
    }
    state.SetIterationTime(wall > 0 ? wall : 1e-3);
  }
  finish();

  state.counters["yuv"] = yuv ? 1 : 0;
  state.counters["chosen_yuv"] = chosenYuv ? 1 : 0;
  state.counters["panes"] = panes;
  state.counters["pane_w"] = paneW;
  state.counters["pane_h"] = paneH;
  state.counters["shown_ratio"] = benchrig::Median(shown);
  state.counters["shown_ratio_min"] = shown.empty() ? 0 : *std::min_element(shown.begin(), shown.end());
  state.counters["handed_ratio"] = benchrig::Median(handedOver);
  state.counters["switches_per_frame"] = benchrig::Median(switches);
  state.counters["ref_decode_us"] = benchrig::Median(refDecode) * 1e6;
  state.counters["ref_scale_us"] = benchrig::Median(refScale) * 1e6;
  state.counters["cpu_ratio_decode"] = decodeOnly.Ratio().median;
  char extra[320];
  std::snprintf(extra, sizeof extra,
                "shown %.3f of handed over (min %.3f); %.2f switches/frame; reference decode %.0f + scale %.0f us "
                "(%dx%d); client / decode alone %.3f; %s mode, the program chooses %s here (%s); rounds %s",
                benchrig::Median(shown), shown.empty() ? 0 : *std::min_element(shown.begin(), shown.end()),
                benchrig::Median(switches), benchrig::Median(refDecode) * 1e6, benchrig::Median(refScale) * 1e6, refW,
                paneH, decodeOnly.Ratio().median, yuv ? "YUV" : "RGB", chosenYuv ? "YUV" : "RGB",
                gpu.works ? gpu.renderer.c_str() : "no OpenGL",
                roundCpu ? "each on one processor" : "free, the reference touring the processors");
  log.Report(state, extra);
}
BENCHMARK(BM_WholeProgram)
    ->ArgNames({"yuv", "panes"})
    ->Args({0, 16})
    ->Args({1, 16})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return benchrig::RunBenchmarks<QApplication>(argc, argv); }
