// A download of sixteen D1 (704 x 480) channels from the simulated recorder
// (in this process) over loopback TCP: the connection collects each
// TRANS_DATA message, builds its record and queues it to the download
// writer, which writes the set into VIDARC_DOWNLOAD_DIR (default
// ./download-bench, made and emptied).
//
// BM_DownloadPaced: the recorder paces its sending at R bytes a second
// (VIDARC_DOWNLOAD_RATE_MB, default 24 MB/s); the figure is the rate written
// over R (goal at least 0.95).
// BM_DownloadUnpaced: the recorder sends as fast as the socket takes; the
// same connection feeds, in turns, the download writer and a plain writer
// that write()s each message into one file on the receive thread,
// VIDARC_DOWNLOAD_PAIRS times (default 7); the figure is the median of the
// pairs' ratios of the download's written rate over the plain one (goal at
// least 0.95), with the load average of the machine.
//
// VIDARC_DOWNLOAD_SECONDS sets the recorded seconds asked for (default 12).
//
//   bench_download   (from the build's bin folder)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "archive_sim.h"
#include "benchrig.h"
#include "download_sim.h"
#include "net/screennet.h"
#include "recorder_sim.h"
#include "recordings/recwriters.h"
#include "tests/fakes/owners.h"
#include "util/bytes.h"

using namespace vidarc;
using Clock = std::chrono::steady_clock;

namespace {

int Seconds() { return benchrig::EnvPositive("VIDARC_DOWNLOAD_SECONDS", 12); }

int Pairs() { return benchrig::EnvPositive("VIDARC_DOWNLOAD_PAIRS", 7); }

uint64_t RateBytes() {
  const char* s = std::getenv("VIDARC_DOWNLOAD_RATE_MB");
  const int v = s ? std::atoi(s) : 0;
  return uint64_t(v > 0 ? v : 24) * 1048576;
}

std::string Folder() {
  const char* v = std::getenv("VIDARC_DOWNLOAD_DIR");
  return v && *v ? v : (std::filesystem::current_path() / "download-bench").string();
}

// The plain reference: every record written as it comes, on the receive
// thread, into one file.
class PlainWriter : public IDownloadWriter {
 public:
  explicit PlainWriter(const std::string& path)
      : m_fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {}
  ~PlainWriter() override {
    if (m_fd >= 0) ::close(m_fd);
  }
  size_t SeenQueueCount() const override { return 0; }
  bool Append(std::unique_ptr<uint8_t[]> record, size_t size) override {
    if (m_fd >= 0 && ::write(m_fd, record.get(), size) == ssize_t(size)) bytes += size;
    return true;
  }
  void Stop(TransferEnd) override {
    if (m_fd >= 0) ::fsync(m_fd);
  }
  std::atomic<uint64_t> bytes{0};

 private:
  int m_fd;
};


struct Rig {
  sim::CRecorderSim recorder;
  sim::CArchive archive;
  benchrig::QuietNetOwner owner;
  std::unique_ptr<CScreenNet> net;
  std::array<uint8_t, 24> body{};
  uint64_t streamBytes = 0;

  bool Start() {
    recorder.live().width = 704;
    recorder.live().height = 480;
    archive.Install(recorder);
    // Every channel recorded over the stretch asked for.
    const uint32_t from = sim::ArchiveTime(2026, 12, 1, 10);
    sim::ArchiveRecord r;
    r.channelMask = 0xFFFF;
    r.typeBits = 1;
    r.start = from;
    r.end = from + 3600;
    archive.AddStretch(r);
    PutBE32(body.data(), 0xFFFF);
    body[4] = 63;
    PutBE32(body.data() + 16, from);
    PutBE32(body.data() + 20, from + uint32_t(Seconds()));
    for (const auto& rec : archive.download()->Records(sim::ParseDownloadRange({body.begin(), body.end()})))
      streamBytes += rec.size();
    if (!recorder.Start()) return false;
    net = std::make_unique<CScreenNet>(&owner);
    net->Facts().SetLogin("127.0.0.1", recorder.Port(), "admin", "1234", "");
    return net->StartConnect() && benchrig::Wait([&] { return net->Session().IsLoggedIn(); }, 60000);
  }
  // Runs one download into `writer`; the seconds it took.
  double Run(std::unique_ptr<IDownloadWriter> writer) {
    const auto t0 = Clock::now();
    if (!net->Transfer().StartTransfer(std::move(writer), body.data(), body.size())) return 0;
    if (!benchrig::Wait([&] { return !net->Transfer().HasTransferWriter(); }, 600000)) return 0;
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }
  ~Rig() {
    if (net) net->DestroyWindow();
    recorder.Stop();
  }
};

std::unique_ptr<IDownloadWriter> MakeWriter(benchrig::WriterOwner* o, const std::string& folder, uint64_t bytes) {
  RecWriterSetup setup;
  setup.folder = folder;
  setup.baseName = "bench";
  return std::make_unique<CTransferThread>(o, setup, uint32_t(bytes >> 10), 0, 1);
}

uint64_t SetBytes(const std::string& folder) {
  uint64_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".vid" || e.path().extension() == ".aud") n += e.file_size();
  return n;
}

void BM_DownloadPaced(benchmark::State& state) {
  const std::string folder = Folder();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  Rig rig;
  if (!rig.Start()) return state.SkipWithError("no login at the simulated recorder");
  rig.archive.download()->script().bytesPerSecond = RateBytes();
  benchrig::WriterOwner wo("download");
  double secs = 0;
  for (auto _ : state) {
    secs = rig.Run(MakeWriter(&wo, folder, rig.streamBytes));
    state.SetIterationTime(secs > 0 ? secs : 1);
  }
  const uint64_t written = SetBytes(folder);
  state.counters["stream_MB"] = double(rig.streamBytes) / 1048576.0;
  state.counters["written_MBps"] = secs > 0 ? double(written) / 1048576.0 / secs : 0;
  state.counters["rate_MBps"] = double(RateBytes()) / 1048576.0;
  state.counters["written_over_rate"] = secs > 0 ? (double(written) / secs) / double(RateBytes()) : 0;
  state.counters["load_avg"] = benchrig::LoadAverage();
}

// Ours and the plain writer take turns, each first in every other pair, so
// that both see the same load; the ratio is the median of the pairs' ratios.
void BM_DownloadUnpaced(benchmark::State& state) {
  const std::string folder = Folder();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  Rig rig;
  if (!rig.Start()) return state.SkipWithError("no login at the simulated recorder");
  benchrig::WriterOwner wo("download");
  const int pairs = Pairs();
  std::vector<double> ours, plain, ratios;
  for (auto _ : state) {
    double total = 0;
    for (int i = 0; i < pairs; ++i) {
      for (const auto& e : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(e.path());
      // Each goes first in every other pair.
      const bool plainFirst = i % 2 == 1;
      double secs = 0, plainSecs = 0;
      if (plainFirst) plainSecs = rig.Run(std::make_unique<PlainWriter>(folder + "/plain.bin"));
      secs = rig.Run(MakeWriter(&wo, folder, rig.streamBytes));
      if (!plainFirst) plainSecs = rig.Run(std::make_unique<PlainWriter>(folder + "/plain.bin"));
      const uint64_t written = SetBytes(folder);
      const uint64_t plainBytes = std::filesystem::file_size(folder + "/plain.bin");
      if (secs <= 0 || plainSecs <= 0) return state.SkipWithError("a download did not end");
      ours.push_back(double(written) / secs);
      plain.push_back(double(plainBytes) / plainSecs);
      ratios.push_back(ours.back() / plain.back());
      total += secs;
    }
    state.SetIterationTime(total);
  }
  state.counters["written_MBps"] = benchrig::Median(ours) / 1048576.0;
  state.counters["plain_MBps"] = benchrig::Median(plain) / 1048576.0;
  state.counters["download_over_plain"] = benchrig::Median(ratios);
  state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
  state.counters["pairs"] = pairs;
  state.counters["load_avg"] = benchrig::LoadAverage();
}

}  // namespace

BENCHMARK(BM_DownloadPaced)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_DownloadUnpaced)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) { return benchrig::RunBenchmarks<QCoreApplication>(argc, argv); }
