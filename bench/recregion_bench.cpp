// The motion region page's timer cycle at 704 x 480: the newest picture of
// the channel taken from the display's hand-over slot (its lock), turned into
// the grid's still (colour conversion, top 8 lines dropped), given to the
// grid (plain and tinted copies) and the grid painted offscreen with half its
// cells on. Beside it, in the same run, a plain scaled QPainter draw of the
// same picture onto a surface of the grid's size: the goal is a cycle of at
// most 2 x the plain draw. A decoding thread posts a new picture every frame
// period (30 frames a second) meanwhile; the lock's hold time (the slot's
// swap, measured around Take) is reported as median and p95 against that
// period.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "app/stillpicture.h"
#include "benchmain.h"
#include "media/picturemailbox.h"
#include "setup/record/gridctrl.h"

using namespace vidarc;

namespace {

constexpr int kW = 704, kH = 480;
constexpr auto kFramePeriod = std::chrono::microseconds(33333);

// A camera-like planar picture: a gradient with noise.
VideoPicture Camera(uint32_t seed) {
  VideoPicture p;
  p.channel = 0;
  p.width = kW;
  p.height = kH;
  p.order = PlaneOrder::kI420;
  p.buffer = NewPictureBuffer();
  std::mt19937 rng(seed);
  uint8_t* y = p.buffer.get();
  for (int r = 0; r < kH; ++r)
    for (int c = 0; c < kW; ++c) y[size_t(r) * kW + size_t(c)] = uint8_t(16 + (r + c + int(seed)) % 200 + rng() % 8);
  uint8_t* uv = y + size_t(kW) * kH;
  for (size_t i = 0; i < size_t(kW) * kH / 2; ++i) uv[i] = uint8_t(100 + rng() % 50);
  return p;
}

// The page's grid: 11 x 8 cells of 33 x 36 (NTSC), every other one on.
struct Grid {
  CMotionAreaCtrl ctrl;
  Grid() {
    ctrl.resize(363, 288);
    for (int r = 0; r < 8; ++r)
      for (int k = 0; k < 11; ++k) ctrl.AddCell(k * 33, r * 36, k * 33 + 33, r * 36 + 36);
    int i = 0;
    for (int r = 0; r < 8; ++r)
      for (int k = 0; k < 11; ++k)
        if (i++ % 2 == 0) ctrl.SetCellByRect(CellRect{k * 33, r * 36, k * 33 + 33, r * 36 + 36});
  }
};

// Posts a fresh picture into channel 0's slot every frame period.
class Decoder {
 public:
  explicit Decoder(CPictureMailbox& box) : m_box(box) {
    m_thread = std::thread([this] {
      VideoPicture spare[2] = {Camera(1), Camera(2)};
      int n = 0;
      auto next = std::chrono::steady_clock::now();
      while (!m_stop.load()) {
        VideoPicture p = spare[n % 2].buffer ? std::move(spare[n % 2]) : Camera(uint32_t(n));
        p.channel = 0;
        p.width = kW;
        p.height = kH;
        p.order = PlaneOrder::kI420;
        m_box.Post(p);
        spare[n % 2] = std::move(p);  // the buffer that came back
        ++n;
        next += kFramePeriod;
        std::this_thread::sleep_until(next);
      }
    });
  }
  ~Decoder() {
    m_stop = true;
    m_thread.join();
  }

 private:
  CPictureMailbox& m_box;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

// One timer cycle and one plain draw per iteration, timed apart.
void BM_RegionCycleBesidePlainDraw(benchmark::State& state) {
  CPictureMailbox box;
  VideoPicture first = Camera(7);
  box.Post(first);
  Decoder decoder(box);
  VideoPicture shown;
  Grid grid;
  QImage surface(363, 288, QImage::Format_RGB32);
  // The plain draw's picture: the same still, as a top-down image.
  box.Take(0, shown);
  const StillPicture still0 = MakeStillPicture(shown);
  const QImage plain =
      QImage(still0.pixels.data(), still0.width, still0.height, still0.width * 3, QImage::Format_BGR888).mirrored();

  using clock = std::chrono::steady_clock;
  std::vector<double> holdNs, cycleUs, plainUs;
  for (auto _ : state) {
    const auto t0 = clock::now();
    box.Take(0, shown);
    const auto t1 = clock::now();
    const StillPicture still = MakeStillPicture(shown);
    grid.ctrl.m_bPictureReady = 0;
    if (grid.ctrl.SetPicture(still.pixels.data(), 0, still.width, still.height)) grid.ctrl.m_bPictureReady = 1;
    grid.ctrl.render(&surface);
    const auto t2 = clock::now();
    {
      QPainter p(&surface);
      p.drawImage(QRect(0, 0, 363, 288), plain);
    }
    const auto t3 = clock::now();
    benchmark::DoNotOptimize(surface.constBits());
    holdNs.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
    cycleUs.push_back(std::chrono::duration<double, std::micro>(t2 - t0).count());
    plainUs.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
  }
  const double cycle = Percentile(cycleUs, 0.5), draw = Percentile(plainUs, 0.5);
  state.counters["cycle_us_median"] = cycle;
  state.counters["plain_draw_us_median"] = draw;
  state.counters["cycle_over_plain"] = draw > 0 ? cycle / draw : 0;
  state.counters["lock_hold_ns_median"] = Percentile(holdNs, 0.5);
  state.counters["lock_hold_ns_p95"] = Percentile(holdNs, 0.95);
  state.counters["frame_period_ns"] = double(std::chrono::nanoseconds(kFramePeriod).count());
}
BENCHMARK(BM_RegionCycleBesidePlainDraw)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) { return benchmain::Run<QApplication>(argc, argv); }
