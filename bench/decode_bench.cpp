// Our whole H.264 decode path per frame against libavcodec alone, on the same
// D1 stream (720 x 576, 60 frames, a key frame every 30, made by libx264):
// items queued to a decoding thread, the decoder library, the thread's own
// picture buffers and the hand-over to the display.
//
// The figure that counts is BM_PairedRatio's cpu_ratio (goal at most 1.10 in
// YUV mode): the median over VIDARC_ROUNDS rounds (default 5;
// VIDARC_DECODE_ROUNDS for this program alone) of our processor time per
// frame over libavcodec's, each round our path then libavcodec on the same
// packets VIDARC_DECODE_PASSES times over the stream (default 20), every
// thread of a round on the same processor and the rounds on each in turn, with
// cpu_ratio_min, _max and _iqr for the spread and the load average at the
// start and the end; every round prints a line, the run a "summary" line.
// The other benchmarks run one after the other and print
// ratio_to_libavcodec against BM_LibavcodecAlone at the end: a single run
// each, for looking into the parts of the path.
//
// Times are the processor time of the whole process (all its threads), so
// that our two threads are counted in full and a machine busy with other
// work does not distort the ratio; the benchmark thread sleeps while it
// waits for the decoding thread.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include "media/decode/h264decoder.h"
#include "media/decode/pixel.h"
#include "media/decode/videothread.h"
#include "media/decode/workerthreads.h"
#include "media/display/screenwndcore.h"
#include "platform/library.h"
#include "rounds.h"
#include "tests/fakes/barecore.h"
#include "tests/fakes/owners.h"

using namespace vidarc;

namespace {

constexpr int kW = 720, kH = 576, kFrames = 60;

struct Stream {
  std::vector<std::vector<uint8_t>> packets;  // each with zeroed padding behind
  std::vector<bool> key;
};

// A camera-like picture: a textured background that pans, with noise.
void Fill(AVFrame* f, int n) {
  uint32_t seed = 1234u + uint32_t(n);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      seed = seed * 1664525u + 1013904223u;
      f->data[0][y * f->linesize[0] + x] =
          uint8_t(120 + 50 * std::sin((x + 4 * n) / 17.0) * std::cos(y / 11.0) + (seed >> 29));
    }
  for (int y = 0; y < kH / 2; ++y)
    for (int x = 0; x < kW / 2; ++x) {
      f->data[1][y * f->linesize[1] + x] = uint8_t(110 + (x + n) % 30);
      f->data[2][y * f->linesize[2] + x] = uint8_t(140 - y % 25);
    }
}

const Stream& D1Stream() {
  static Stream s = [] {
    Stream st;
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) return st;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = kW;
    c->height = kH;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, 30};
    c->gop_size = 30;
    c->max_b_frames = 0;
    c->bit_rate = 2000000;
    c->thread_count = 1;
    av_opt_set(c->priv_data, "preset", "veryfast", 0);
    av_opt_set(c->priv_data, "profile", "baseline", 0);
    av_opt_set(c->priv_data, "x264-params", "scenecut=0", 0);
    if (avcodec_open2(c, codec, nullptr) < 0) return st;
    AVFrame* f = av_frame_alloc();
    f->format = c->pix_fmt;
    f->width = kW;
    f->height = kH;
    av_frame_get_buffer(f, 0);
    AVPacket* p = av_packet_alloc();
    auto drain = [&] {
      while (avcodec_receive_packet(c, p) == 0) {
        std::vector<uint8_t> d(p->data, p->data + p->size);
        d.resize(size_t(p->size) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        st.packets.push_back(std::move(d));
        st.key.push_back(p->flags & AV_PKT_FLAG_KEY);
        av_packet_unref(p);
      }
    };
    for (int n = 0; n < kFrames; ++n) {
      av_frame_make_writable(f);
      Fill(f, n);
      f->pts = n;
      avcodec_send_frame(c, f);
      drain();
    }
    avcodec_send_frame(c, nullptr);
    drain();
    av_packet_free(&p);
    av_frame_free(&f);
    avcodec_free_context(&c);
    return st;
  }();
  return s;
}

double ProcessCpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

size_t DataSize(const std::vector<uint8_t>& padded) { return padded.size() - AV_INPUT_BUFFER_PADDING_SIZE; }

// Passes over the stream per side and round of the paired benchmark.
int EnvPassCount() {
  const char* v = std::getenv("VIDARC_DECODE_PASSES");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 20;
}


// libavcodec alone: one context, one thread, low delay, every picture taken.
class Reference {
 public:
  Reference() {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    m_ctx = avcodec_alloc_context3(codec);
    m_ctx->thread_count = 1;
    m_ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    avcodec_open2(m_ctx, codec, nullptr);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
  }
  ~Reference() {
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_ctx);
  }
  // One packet; returns the pictures it gave.
  int64_t One(const std::vector<uint8_t>& d) {
    m_packet->data = const_cast<uint8_t*>(d.data());
    m_packet->size = int(DataSize(d));
    avcodec_send_packet(m_ctx, m_packet);
    int64_t frames = 0;
    while (avcodec_receive_frame(m_ctx, m_frame) == 0) {
      benchmark::DoNotOptimize(m_frame->data[0]);
      ++frames;
      av_frame_unref(m_frame);
    }
    return frames;
  }
  // One pass over the stream; returns the pictures it gave.
  int64_t Pass(const Stream& s) {
    int64_t frames = 0;
    for (const auto& d : s.packets) frames += One(d);
    return frames;
  }


 private:
  AVCodecContext* m_ctx = nullptr;
  AVPacket* m_packet = nullptr;
  AVFrame* m_frame = nullptr;
};

void BM_LibavcodecAlone(benchmark::State& state) {
  const Stream& s = D1Stream();
  if (s.packets.empty()) {
    state.SkipWithError("libx264 is not available");
    return;
  }
  Reference ref;
  int64_t frames = 0;
  for (auto _ : state) {
    const double start = ProcessCpuSeconds();
    frames += ref.Pass(s);
    state.SetIterationTime(ProcessCpuSeconds() - start);
  }
  state.counters["ns_per_frame"] =
      benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The decoder library alone, called on this thread into one frame buffer
// (the part of our path that is not the thread, the queue or the display).
// One pass of the stream through the decoder as the decoding thread feeds
// it (the stream header in front of the first packet); `picture` gets each
// decoded picture's plane order. Returns the number of pictures.
template <class F>
int64_t DecodePass(CH264Decoder& dec, const Stream& s, std::vector<uint8_t>& buf, std::vector<uint8_t>& frame,
                   F picture) {
  int64_t frames = 0;
  for (size_t i = 0; i < s.packets.size(); ++i) {
    size_t n = 0;
    if (i == 0) n = dec.StreamHeader(kW, kH, nullptr, 0, buf.data(), 32);
    std::memcpy(buf.data() + n, s.packets[i].data(), DataSize(s.packets[i]));
    n += DataSize(s.packets[i]);
    PlaneOrder order;
    if (!dec.Decode(buf.data(), n, kW, kH, frame.data(), &order)) continue;
    picture(order);
    ++frames;
  }
  return frames;
}

void BM_LibraryAlone(benchmark::State& state) {
  const Stream& s = D1Stream();
  HMODULE lib = LoadLibrary("H264_D1.dll");
  if (s.packets.empty() || !lib) {
    state.SkipWithError("libx264 or libH264_D1.so missing");
    return;
  }
  CH264Decoder dec(lib, state.range(0) == 0);
  dec.Open();
  std::vector<uint8_t> frame(kFrameBufferBytes);
  std::vector<uint8_t> buf(kFrameBufferBytes + kDecodePadding);
  int64_t frames = 0;
  for (auto _ : state) {
    const double start = ProcessCpuSeconds();
    frames += DecodePass(dec, s, buf, frame, [](PlaneOrder) {});
    state.SetIterationTime(ProcessCpuSeconds() - start);
  }
  state.counters["ns_per_frame"] =
      benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The picture's way out of the library, on this thread, I420: view:0 the
// library copies it into the frame buffer, view:1 it lends its planes and
// the decoder copies them; field:1 the lines of the interlaced picture are
// doubled too (by the decoder as it copies where it can, else afterwards as
// the decoding thread does). On a busy machine run it with
// --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true and
// compare the medians.
void BM_CopyOut(benchmark::State& state) {
  const Stream& s = D1Stream();
  HMODULE lib = LoadLibrary("H264_D1.dll");
  if (s.packets.empty() || !lib) {
    state.SkipWithError("libx264 or libH264_D1.so missing");
    return;
  }
  const bool view = state.range(0) != 0, field = state.range(1) != 0;
  CH264Decoder::Functions f = CH264Decoder::Lookup(lib);
  if (!view) f.getOneFrameView = nullptr;
  if (view && !f.getOneFrameView) {
    state.SkipWithError("the library has no view");
    return;
  }
  CH264Decoder dec(f, false);
  dec.Open();
  const bool byDecoder = dec.DoubleLinesOnOutput(field);
  std::vector<uint8_t> frame(kFrameBufferBytes);
  std::vector<uint8_t> buf(kFrameBufferBytes + kDecodePadding);
  int64_t frames = 0;
  for (auto _ : state) {
    const double start = ProcessCpuSeconds();
    frames += DecodePass(dec, s, buf, frame, [&](PlaneOrder order) {
      if (field && !byDecoder) DoubleLines(frame.data(), order, kW, kH);
    });
    state.SetIterationTime(ProcessCpuSeconds() - start);
  }
  state.counters["ns_per_frame"] =
      benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

using Core = fakes::BareCore;

class Host : public IVideoHost {
 public:
  Host() : m_h264(LoadLibrary("H264_D1.dll")) {}
  bool IsDropped(int) override { return false; }
  bool PlaybackTime(uint32_t*) override { return false; }
  uint8_t DeinterlaceSetting(int) override { return 1; }
  HMODULE Mpeg4Library() override { return nullptr; }
  HMODULE H264Library() override { return m_h264; }
  void PostPlainMessage(WPARAM) override {}
  bool HasLibrary() const { return m_h264 != nullptr; }

 private:
  HMODULE m_h264;
};

// Everything from the producer's item to the picture handed to the pane.
class OurPath {
 public:
  explicit OurPath(bool yuv) : m_core(m_owner, yuv) {
    m_core.CreateFrameBuffers(16);
    m_core.Layout().SetLayout(14);
    m_core.Layout().SetAvailableMask(0xFFFF, true);
    m_core.m_nDisplayMode = kDisplayLive;
    if (m_host.HasLibrary())
      m_thread = std::make_unique<CVideoThread>(&m_host, &m_core.Feed(), 0, kDisplayLive, kDecoderH264);
  }
  bool Ok() const { return m_thread != nullptr; }
  bool Refused() const { return m_thread->Stats().refused != 0; }
  // One pass over the stream as a new stream (it starts on its key frame).
  int64_t Pass(const Stream& s) {
    ++m_serial;
    for (size_t i = 0; i < s.packets.size(); ++i) {
      FrameInfo fi{};
      fi.channel = 0;
      fi.frameType = s.key[i] ? 0 : 1;
      fi.width = kW;
      fi.height = kH;
      fi.streamSerial = m_serial;
      fi.frameLength = uint32_t(DataSize(s.packets[i]));
      m_thread->Append(VideoQueueItem::Make(fi, 0, s.packets[i].data(), DataSize(s.packets[i])));
    }
    m_expected += uint32_t(s.packets.size());
    // Looks seldom: every wake-up of this thread is processor time that the
    // decoding path itself does not spend.
    while (m_thread->Stats().decoded + m_thread->Stats().refused < m_expected)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return int64_t(s.packets.size());
  }

 private:
  fakes::ScreenOwner m_owner;
  Core m_core;
  Host m_host;
  std::unique_ptr<CVideoThread> m_thread;
  uint32_t m_serial = 0;
  uint32_t m_expected = 0;
};

void BM_OurDecodePath(benchmark::State& state) {
  const Stream& s = D1Stream();
  if (s.packets.empty()) {
    state.SkipWithError("libx264 is not available");
    return;
  }
  OurPath ours(state.range(0) != 0);
  if (!ours.Ok()) {
    state.SkipWithError("libH264_D1.so not beside the benchmark");
    return;
  }
  int64_t frames = 0;
  for (auto _ : state) {
    const double start = ProcessCpuSeconds();
    frames += ours.Pass(s);
    state.SetIterationTime(ProcessCpuSeconds() - start);
  }
  if (ours.Refused()) state.SkipWithError("pictures were refused");
  state.counters["ns_per_frame"] =
      benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Both paths in rounds: each round our path over the stream VIDARC_DECODE_PASSES
// times (default 20), then libavcodec alone over the same packets as often,
// so that a machine whose load changes while the benchmark runs affects
// both alike. The figure is the median of the rounds' ratios of processor
// time per frame (ours / libavcodec), with its spread and the load average;
// the iteration time is ours.
void BM_PairedRatio(benchmark::State& state) {
  const Stream& s = D1Stream();
  if (s.packets.empty()) {
    state.SkipWithError("libx264 is not available");
    return;
  }
  const bool yuv = state.range(0) != 0;
  Reference ref;
  OurPath ours(yuv);
  if (!ours.Ok()) {
    state.SkipWithError("libH264_D1.so not beside the benchmark");
    return;
  }
  const int passes = EnvPassCount();
  const int rounds = benchrig::RoundCount("VIDARC_DECODE_ROUNDS");
  benchrig::Rounds log(std::string("decode yuv:") + (yuv ? "1" : "0"));
  // Our decoding thread and libavcodec's each stay on one processor for as
  // long as they run; on a shared machine processors differ in speed, so
  // each round has both on the same one, and the rounds go round them.
  benchrig::RoundProcessor processor;
  for (auto _ : state) {
    double ourAll = 0;
    for (int round = 0; round < rounds; ++round) {
      processor.Next();
      int64_t ourFrames = 0, refFrames = 0;
      const double t0 = ProcessCpuSeconds();
      for (int p = 0; p < passes; ++p) ourFrames += ours.Pass(s);
      const double t1 = ProcessCpuSeconds();
      for (int p = 0; p < passes; ++p) refFrames += ref.Pass(s);
      const double t2 = ProcessCpuSeconds();
      ourAll += t1 - t0;
      log.Add(t1 - t0, double(ourFrames), t2 - t1, double(refFrames));
    }
    state.SetIterationTime(ourAll);
  }
  if (ours.Refused()) {
    state.SkipWithError("pictures were refused");
    return;
  }
  log.Report(state);
  state.counters["ratio"] = log.Ratio().median;
}

// ---- Paced: one picture every 33 ms, as a live channel comes ----

double ThreadCpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// libavcodec on a thread of its own that sleeps until a packet comes: the
// wake-up per picture a paced decoder cannot avoid, and nothing else.
class PacedReference {
 public:
  PacedReference() : m_thread([this] { Loop(); }) {}
  ~PacedReference() {
    {
      std::lock_guard<std::mutex> g(m_lock);
      m_quit = true;
    }
    m_wake.notify_one();
    m_thread.join();
  }
  void Give(const std::vector<uint8_t>* packet) {
    {
      std::lock_guard<std::mutex> g(m_lock);
      m_packet = packet;
    }
    m_wake.notify_one();
  }
  // Waits until every packet given is decoded; the thread's processor
  // seconds and pictures so far.
  std::pair<double, int64_t> Totals() {
    std::unique_lock<std::mutex> g(m_lock);
    m_done.wait(g, [&] { return !m_packet; });
    return {m_cpu, m_frames};
  }

 private:
  void Loop() {
    Reference ref;
    std::unique_lock<std::mutex> g(m_lock);
    for (;;) {
      m_wake.wait(g, [&] { return m_quit || m_packet; });
      if (m_quit) return;
      const std::vector<uint8_t>* packet = m_packet;
      g.unlock();
      const int64_t frames = ref.One(*packet);
      g.lock();
      m_frames += frames;
      m_cpu = ThreadCpuSeconds();
      m_packet = nullptr;
      m_done.notify_all();
    }
  }
  std::mutex m_lock;
  std::condition_variable m_wake, m_done;
  const std::vector<uint8_t>* m_packet = nullptr;
  double m_cpu = 0;
  int64_t m_frames = 0;
  bool m_quit = false;
  std::thread m_thread;
};

// Our path paced as live video comes: a decoding thread in turns on a pool
// as a connection runs it, one picture queued every 33 ms, handed to the
// display core. Against libavcodec fed the same packets at the same pace
// on a thread that sleeps between them (PacedReference), and the same
// libavcodec back to back, each round on one processor: cpu_ratio is ours
// / libavcodec paced (goal at most 1.10), pace_cost libavcodec paced /
// back to back (the machine's price of decoding one picture at a time
// between sleeps, which no decoder avoids). VIDARC_PACED_FRAMES pictures
// a side and round (default 90).
void BM_PacedRatio(benchmark::State& state) {
  const Stream& s = D1Stream();
  if (s.packets.empty()) {
    state.SkipWithError("libx264 is not available");
    return;
  }
  Host host;
  if (!host.HasLibrary()) {
    state.SkipWithError("libH264_D1.so not beside the benchmark");
    return;
  }
  fakes::ScreenOwner owner;
  Core core(owner, true);
  core.CreateFrameBuffers(16);
  core.Layout().SetLayout(14);
  core.Layout().SetAvailableMask(0xFFFF, true);
  core.m_nDisplayMode = kDisplayLive;
  CTurnThreads pool;
  CVideoThread thread(&host, &core.Feed(), 0, kDisplayLive, kDecoderH264, CVideoThread::DecoderFactory{}, pool);
  PacedReference paced;
  Reference backToBack;
  const char* framesVar = std::getenv("VIDARC_PACED_FRAMES");
  const int frames = framesVar && std::atoi(framesVar) > 0 ? std::atoi(framesVar) : 90;
  const int rounds = benchrig::RoundCount("VIDARC_DECODE_ROUNDS");
  benchrig::Rounds log("decode paced"), pace("libavcodec paced / back to back");
  benchrig::RoundProcessor processor;
  uint32_t serial = 0, expected = 0;
  const auto period = std::chrono::microseconds(33333);
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      processor.Next();
      // Ours: a new stream each round, so that it starts on a key frame.
      ++serial;
      const double p0 = ProcessCpuSeconds(), f0 = ThreadCpuSeconds();
      auto next = std::chrono::steady_clock::now();
      for (int i = 0; i < frames; ++i) {
        const size_t k = size_t(i) % s.packets.size();
        FrameInfo fi{};
        fi.channel = 0;
        fi.frameType = s.key[k] ? 0 : 1;
        fi.width = kW;
        fi.height = kH;
        fi.streamSerial = serial;
        fi.frameLength = uint32_t(DataSize(s.packets[k]));
        thread.Append(thread.MakeItem(fi, 0u, s.packets[k].data(), DataSize(s.packets[k])));
        next += period;
        std::this_thread::sleep_until(next);
      }
      expected += uint32_t(frames);
      while (thread.Stats().decoded + thread.Stats().refused < expected)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const double ours = (ProcessCpuSeconds() - p0) - (ThreadCpuSeconds() - f0);
      // libavcodec at the same pace.
      const double r0 = paced.Totals().first;
      next = std::chrono::steady_clock::now();
      for (int i = 0; i < frames; ++i) {
        paced.Give(&s.packets[size_t(i) % s.packets.size()]);
        next += period;
        std::this_thread::sleep_until(next);
      }
      const auto [r1, refFrames] = paced.Totals();
      // And back to back.
      const double b0 = ThreadCpuSeconds();
      int64_t b2bFrames = 0;
      for (int i = 0; i < frames; ++i) b2bFrames += backToBack.One(s.packets[size_t(i) % s.packets.size()]);
      const double b2b = ThreadCpuSeconds() - b0;
      log.Add(ours, double(frames), r1 - r0, double(frames));
      pace.Add(r1 - r0, double(frames), b2b, double(b2bFrames));
      (void)refFrames;
    }
    state.SetIterationTime(1e-3);
  }
  if (thread.Stats().refused) state.SkipWithError("pictures were refused");
  thread.DestroyWindow();
  pace.Report(state);
  log.Report(state);
  state.counters["pace_cost"] = pace.Ratio().median;
}
BENCHMARK(BM_PacedRatio)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The ratio is computed after both ran; see main.
BENCHMARK(BM_LibavcodecAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OurDecodePath)->Arg(1)->ArgName("yuv")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OurDecodePath)->Arg(0)->ArgName("yuv")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LibraryAlone)->Arg(1)->ArgName("yuv")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CopyOut)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"view", "field"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_PairedRatio)->Arg(1)->ArgName("yuv")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairedRatio)->Arg(0)->ArgName("yuv")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Prints every run as usual and then the ratio of each of our runs to the
// libavcodec run, per frame.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // Single runs, or the median of repetitions.
      if (r.error_occurred) continue;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      if (r.run_type == Run::RT_Iteration && r.repetitions > 1) continue;
      const double perPass = r.GetAdjustedRealTime();
      if (r.benchmark_name().find("LibavcodecAlone") != std::string::npos) m_reference = perPass;
      else if (r.benchmark_name().find("PairedRatio") != std::string::npos) continue;  // has its own
      else if (m_reference > 0)
        m_ratios.emplace_back(r.benchmark_name(), perPass / m_reference);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, ratio] : m_ratios)
      std::printf("%-40s ratio_to_libavcodec = %.3f\n", name.c_str(), ratio);
  }

 private:
  double m_reference = 0;
  std::vector<std::pair<std::string, double>> m_ratios;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication app(argc, argv);  // the display core measures caption text
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
