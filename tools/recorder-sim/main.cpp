// The simulated recorder as a program: `recorder-sim [--port N]`.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "recorder_sim.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  int port = 2000;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--port N]\n", argv[0]);
      return 2;
    }
  }
  if (port < 0 || port > 65535) {
    std::fprintf(stderr, "recorder-sim: bad port %d\n", port);
    return 2;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  vidarc::sim::CRecorderSim sim;
  sim.SetVerbose(true);
  if (!sim.Start(uint16_t(port))) {
    std::fprintf(stderr, "recorder-sim: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  const vidarc::HelloInfo& h = sim.profile().hello;
  std::printf("recorder-sim: listening on 127.0.0.1:%u\n", sim.Port());
  std::printf("recorder-sim: Morvid recorder, product number %u, version %u.%u, %u channels\n", h.product_number,
              h.product_major_ver, h.product_minor_ver, h.channel_num);
  for (const auto& a : sim.profile().accounts)
    std::printf("recorder-sim: account \"%s\", password \"%s\"\n", a.id.c_str(), a.password.c_str());
  std::fflush(stdout);
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  sim.Stop();
  return 0;
}
