// Our whole H.264 decode path per frame against libavcodec alone, on the same
// D1 stream (720 x 576, 60 frames, a key frame every 30, made by libx264):
// items queued to a decoding thread, the decoder library, the frame buffer,
// the picture clean-up of the draw mode and the hand-over to the pane. The
// figure that counts is ratio_to_libavcodec (goal at most 1.10 in YUV mode).
//
// Times are the processor time of the whole process (all its threads), so
// that our two threads are counted in full and a machine busy with other
// work does not distort the ratio; the benchmark thread sleeps while it
// waits for the decoding thread.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include "media/screenwndcore.h"
#include "media/videodisplay.h"
#include "media/videothread.h"
#include "platform/library.h"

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


// libavcodec alone: one context, one thread, low delay, every picture taken.
void BM_LibavcodecAlone(benchmark::State& state) {
  const Stream& s = D1Stream();
  if (s.packets.empty()) {
    state.SkipWithError("libx264 is not available");
    return;
  }
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->thread_count = 1;
  c->flags |= AV_CODEC_FLAG_LOW_DELAY;
  avcodec_open2(c, codec, nullptr);
  AVPacket* p = av_packet_alloc();
  AVFrame* f = av_frame_alloc();
  int64_t frames = 0;
  for (auto _ : state) {
    const double start = ProcessCpuSeconds();
    for (const auto& d : s.packets) {
      p->data = const_cast<uint8_t*>(d.data());
      p->size = int(DataSize(d));
      avcodec_send_packet(c, p);
      while (avcodec_receive_frame(c, f) == 0) {
        benchmark::DoNotOptimize(f->data[0]);
        ++frames;
        av_frame_unref(f);
      }
    }
    state.SetIterationTime(ProcessCpuSeconds() - start);
  }
  state.counters["ns_per_frame"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate |
                                                                         benchmark::Counter::kInvert);
  av_frame_free(&f);
  av_packet_free(&p);
  avcodec_free_context(&c);
}

class Core : public CScreenCore {
 public:
  explicit Core(bool gpu) : m_gpu(gpu) {}

 protected:
  bool ProbeGpu() override { return m_gpu; }

 private:
  bool m_gpu;
};

class Host : public IVideoHost {
 public:
  explicit Host(IVideoDisplay* d) : m_display(d), m_h264(LoadLibrary("H264_D1.dll")) {}
  IVideoDisplay* Display() override { return m_display; }
  bool HasConnection() override { return true; }
  int ModelFamily() override { return 2; }
  bool IsLiveDropped(int) override { return false; }
  bool PlaybackClockTime(int, uint32_t*) override { return false; }
  void SetMainClockTime(uint32_t) override {}
  std::string OwnCameraName(int) override { return {}; }
  std::string RecorderCameraName(int) override { return "CAM 1"; }
  bool GetAudioFacts(int, AudioFacts*) override { return false; }
  int AudioChannelState(int, int) override { return 0; }
  uint8_t DeinterlaceSetting(int) override { return 1; }
  HMODULE Mpeg4Library() override { return nullptr; }
  HMODULE H264Library() override { return m_h264; }
  void PostPlainMessage(WPARAM) override {}
  bool HasLibrary() const { return m_h264 != nullptr; }

 private:
  IVideoDisplay* m_display;
  HMODULE m_h264;
};

// Everything from the producer's item to the picture handed to the pane.
void BM_OurDecodePath(benchmark::State& state) {
  const bool yuv = state.range(0) != 0;
  const Stream& s = D1Stream();
  if (s.packets.empty()) {
    state.SkipWithError("libx264 is not available");
    return;
  }
  Core core(yuv);
  core.CreateFrameBuffers(16);
  core.SetLayout(14);
  core.SetAvailableMask(0xFFFF, true);
  core.m_nDisplayMode = kModeLive;
  CScreenVideoDisplay display(&core);
  Host host(&display);
  if (!host.HasLibrary()) {
    state.SkipWithError("libH264_D1.so not beside the benchmark");
    return;
  }
  CVideoThread thread(&host, 0);
  uint32_t serial = 0;
  uint32_t expected = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    const double start = ProcessCpuSeconds();
    ++serial;  // each pass is a new stream that starts on its key frame
    for (size_t i = 0; i < s.packets.size(); ++i) {
      FrameInfo fi{};
      fi.channel = 0;
      fi.frameType = s.key[i] ? 0 : 1;
      fi.width = kW;
      fi.height = kH;
      fi.streamSerial = serial;
      fi.frameLength = uint32_t(DataSize(s.packets[i]));
      thread.Append(VideoQueueItem::Make(fi, nullptr, s.packets[i].data(), DataSize(s.packets[i])));
    }
    expected += uint32_t(s.packets.size());
    while (thread.Stats().decoded + thread.Stats().refused < expected)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    state.SetIterationTime(ProcessCpuSeconds() - start);
    frames += int64_t(s.packets.size());
  }
  if (thread.Stats().refused != 0) state.SkipWithError("pictures were refused");
  state.counters["ns_per_frame"] =
      benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The ratio is computed after both ran; see main.
BENCHMARK(BM_LibavcodecAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OurDecodePath)->Arg(1)->ArgName("yuv")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OurDecodePath)->Arg(0)->ArgName("yuv")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
