// Stopping decoding threads: how long a live stop takes for 16 idle workers
// (the channels of a full live view) and for one worker with a short queue to
// drain. The stop should cost about what the workers need to notice it, not
// a polling step.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "media/decode/threadholder.h"

namespace {

struct Item {
  int value = 0;
};

class Idle : public vidarc::ThreadHolder<Item> {
 public:
  Idle() { StartWorker(); }
  ~Idle() override { StopWorker(false); }

 protected:
  void Run() override {
    while (!StopRequested()) {
      if (!WaitForItem(kIdleWaitMs)) continue;
      auto item = TakeItem();
      if (item) benchmark::DoNotOptimize(item->value);
    }
  }
};

void BM_StopSixteenIdleWorkers(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::unique_ptr<Idle>> workers;
    for (int i = 0; i < 16; ++i) workers.push_back(std::make_unique<Idle>());
    state.ResumeTiming();
    for (auto& w : workers) w->StopWorker(true);
    state.PauseTiming();
    workers.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StopSixteenIdleWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrainAndStopOneWorker(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<Idle>();
    state.ResumeTiming();
    for (int i = 0; i < 8; ++i) w->Append(std::make_unique<Item>());
    w->StopWorker(true);
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DrainAndStopOneWorker)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
