// YuvToRgb24 against libswscale on the same D1 picture (the figure that
// counts is the ratio ours / libswscale, goal at most 1.0), and the cost of
// repainting a 16-pane display window in the RGB mode.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QImage>
#include <QPainter>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "benchmain.h"
#include "media/decode/pixel.h"
#include "media/display/screenwnd.h"
#include "tests/fakes/owners.h"

using namespace vidarc;

namespace {

constexpr int kW = 720, kH = 576;

// A 704 x 480 picture of one grey as the H.264 decoder writes it (planar
// in either draw mode).
VideoPicture Grey(int c, uint8_t level) {
  VideoPicture p;
  p.channel = c;
  p.width = 704;
  p.height = 480;
  p.order = PlaneOrder::kI420;
  p.buffer = NewPictureBuffer();
  std::memset(p.buffer.get(), level, 704 * 480);
  std::memset(p.buffer.get() + 704 * 480, 128, 704 * 480 / 2);
  return p;
}

// The window of the repaint benchmarks: 1280 x 1024 in the RGB draw mode,
// all sixteen channels available in the 16-pane layout.
void PlaceSixteenPanes(CScreenWnd& wnd) {
  wnd.CreateFrameBuffers(16);
  wnd.SetDrawMode(false);
  wnd.PlaceWindow(0, 0, 1280, 1024, 1, 0x969696);
  wnd.Layout().SetAvailableMask(0xFFFF, false);
  wnd.Layout().SetLayout(14);
}

struct D1 {
  std::vector<uint8_t> y, u, v, out;
  D1() : y(kW * kH), u(kW * kH / 4), v(kW * kH / 4), out(kW * kH * 3) {
    std::mt19937 rng(5);
    // A smooth picture with noise, like a camera's.
    for (int r = 0; r < kH; ++r)
      for (int c = 0; c < kW; ++c) y[size_t(r) * kW + c] = uint8_t(16 + (r + c) % 200 + rng() % 8);
    for (auto& b : u) b = uint8_t(100 + rng() % 50);
    for (auto& b : v) b = uint8_t(110 + rng() % 40);
  }
};

D1& Picture() {
  static D1 d;
  return d;
}

void BM_YuvToRgb24(benchmark::State& state) {
  D1& d = Picture();
  for (auto _ : state) {
    YuvToRgb24(d.out.data(), kW, d.y.data(), d.u.data(), d.v.data(), kW, kW / 2, kW, kH);
    benchmark::DoNotOptimize(d.out.data());
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_YuvToRgb24);

void BM_Swscale(benchmark::State& state) {
  D1& d = Picture();
  SwsContext* sws = sws_getContext(kW, kH, AV_PIX_FMT_YUV420P, kW, kH, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
  const uint8_t* src[3] = {d.y.data(), d.u.data(), d.v.data()};
  const int srcStride[3] = {kW, kW / 2, kW / 2};
  uint8_t* dst[1] = {d.out.data()};
  const int dstStride[1] = {kW * 3};
  for (auto _ : state) {
    sws_scale(sws, src, srcStride, 0, kH, dst, dstStride);
    benchmark::DoNotOptimize(d.out.data());
  }
  sws_freeContext(sws);
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_Swscale);

void BM_DeinterlaceLuma(benchmark::State& state) {
  InitImageFilters(0, 1, 73);
  std::vector<uint8_t> y = Picture().y;
  for (auto _ : state) {
    DeinterlaceLuma(kW, kH, y.data());
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_DeinterlaceLuma);

// One repaint of all 16 panes of a 1280 x 1024 window with 704 x 480
// pictures (RGB mode; each picture prepared once), and the hand-over a
// decoding thread does per picture with the take at paint time.
void BM_Repaint16Panes(benchmark::State& state) {
  fakes::ScreenOwner owner;
  CScreenWnd wnd(owner);
  PlaceSixteenPanes(wnd);
  for (int c = 0; c < 16; ++c) {
    VideoPicture p = Grey(c, uint8_t(40 + c * 10));
    wnd.Feed().Publish(p);
  }
  QImage target(1280, 1024, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter p(&target);
    wnd.PaintPanes(p, QRegion(target.rect()), false);
  }
  state.counters["panes_per_s"] = benchmark::Counter(double(state.iterations()) * 16, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Repaint16Panes)->Unit(benchmark::kMillisecond);

// The hand-over alone: a decoding thread's Publish and the display's take.
void BM_HandOver704x480(benchmark::State& state) {
  fakes::ScreenOwner owner;
  CScreenWnd wnd(owner);
  wnd.CreateFrameBuffers(16);
  wnd.SetDrawMode(false);
  wnd.Layout().SetAvailableMask(0xFFFF, false);
  wnd.Layout().SetLayout(14);
  VideoPicture p = Grey(3, 80);
  for (auto _ : state) {
    if (!p.buffer) p = Grey(3, 80);
    p.channel = 3;
    p.width = 704;
    p.height = 480;
    p.order = PlaneOrder::kBgr24TopDown;
    wnd.Feed().Publish(p);
    benchmark::DoNotOptimize(wnd.Pictures().Picture(3).serial);
    wnd.Feed().TakeChanged();
  }
}
BENCHMARK(BM_HandOver704x480)->Unit(benchmark::kMicrosecond);

// The RGB painter's preparation of one picture for its pane, scaled and
// converted in one pass: a sixteenth pane (202 x 145) and the one pane
// (816 x 590) of the main window, from a planar picture or a 24-bit one.
void BM_PrepareForRgbPainter(benchmark::State& state) {
  fakes::ScreenOwner owner;
  CScreenWnd wnd(owner);
  wnd.CreateFrameBuffers(16);
  wnd.Layout().SetAvailableMask(0xFFFF, false);
  const bool planar = state.range(0) != 0;
  const QSize pane = state.range(1) == 1 ? QSize(816, 590) : QSize(202, 145);
  const PlaneOrder order = planar ? PlaneOrder::kI420 : PlaneOrder::kBgr24TopDown;
  VideoPicture p;
  for (auto _ : state) {
    p.channel = 3;
    p.width = 704;
    p.height = 480;
    p.order = order;
    if (!p.buffer) p.buffer = NewPictureBuffer();
    wnd.Feed().Publish(p);
    benchmark::DoNotOptimize(wnd.Pictures().PaneImage(3, pane, RgbSourceRect(704, 480)).bits());
  }
}
BENCHMARK(BM_PrepareForRgbPainter)
    ->ArgNames({"planar", "panes"})
    ->Args({1, 16})
    ->Args({1, 1})
    ->Args({0, 16})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond);

// A new picture into its pane, as the RGB painter puts it into the
// window's pixels: written straight into them (straight:1), or scaled into
// the pane's image and that drawn with QPainter (straight:0), into a
// 1280 x 1024 window of 32-bit pixels; a sixteenth pane (202 x 145) and
// the one pane (816 x 590). Compare the two on a busy machine with
// --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true.
void BM_NewPictureIntoItsPane(benchmark::State& state) {
  fakes::ScreenOwner owner;
  CScreenWnd wnd(owner);
  wnd.CreateFrameBuffers(16);
  wnd.Layout().SetAvailableMask(0xFFFF, false);
  const bool straight = state.range(0) != 0;
  const QSize pane = state.range(1) == 1 ? QSize(816, 590) : QSize(202, 145);
  const SourceRect part = RgbSourceRect(704, 480);
  QImage window(1280, 1024, QImage::Format_RGB32);
  const QRect at(QPoint(33, 21), pane);
  uint32_t* origin = reinterpret_cast<uint32_t*>(window.bits()) + 21 * 1280 + 33;
  VideoPicture p = Grey(3, 80);
  for (auto _ : state) {
    if (!p.buffer) p = Grey(3, 80);
    wnd.Feed().Publish(p);
    if (straight) {
      wnd.Pictures().WritePane(3, pane, part, origin, 1280, PixelRect{0, 0, pane.width(), pane.height()});
    } else {
      QPainter painter(&window);
      painter.setClipRect(at);
      painter.drawImage(at, wnd.Pictures().PaneImage(3, pane, part));
    }
    benchmark::DoNotOptimize(window.constBits());
  }
}
BENCHMARK(BM_NewPictureIntoItsPane)
    ->ArgNames({"straight", "panes"})
    ->Args({1, 16})
    ->Args({0, 16})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond);

// Live video as it arrives: 16 decoding threads hand over a 704 x 480
// picture each at 30 frames per second while the interface thread runs its
// event loop with the window shown (and prepares each picture it paints).
// Reported: pane repaints per second (at most 16 x the screen refresh) and
// the interface thread's processor time per second of video.
void BM_Live16Channels30Fps(benchmark::State& state) {
  fakes::ScreenOwner owner;
  CScreenWnd wnd(owner);
  PlaceSixteenPanes(wnd);
  wnd.show();
  double paints = 0, uiCpu = 0, seconds = 0;
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int c = 0; c < 16; ++c)
      workers.emplace_back([&, c] {
        auto next = std::chrono::steady_clock::now();
        VideoPicture p = Grey(c, uint8_t(40 + c * 10));
        while (!stop) {
          if (!p.buffer) p = Grey(c, uint8_t(40 + c * 10));
          p.channel = c;
          p.width = 704;
          p.height = 480;
          p.order = PlaneOrder::kI420;
          wnd.Feed().Publish(p);
          next += std::chrono::microseconds(33333);
          std::this_thread::sleep_until(next);
        }
      });
    const uint64_t before = wnd.Painter().PanePaintCount();
    timespec t0, t1;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
    stop = true;
    for (auto& t : workers) t.join();
    paints += double(wnd.Painter().PanePaintCount() - before);
    uiCpu += double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) * 1e-9;
    seconds += double(wall.elapsed()) / 1000.0;
  }
  state.counters["pane_paints_per_s"] = paints / seconds;
  state.counters["ui_cpu_share"] = uiCpu / seconds;
}
BENCHMARK(BM_Live16Channels30Fps)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchmain::Run<QApplication>(argc, argv); }
