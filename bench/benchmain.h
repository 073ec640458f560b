#pragma once
// A benchmark program's main: offscreen unless told otherwise, the Qt
// application `App` the measured code needs (QCoreApplication,
// QGuiApplication or QApplication), then every benchmark asked for. The
// programs against the simulated recorder take it through the shared rig
// (benchrig.h), which ignores SIGPIPE first.
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace benchmain {

template <class App>
int Run(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  App app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchmain
