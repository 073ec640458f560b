// The live backup writer fed from memory against the disk's own pace: the
// same number of bytes written by the writer (frame records through its
// queue and engine, their pairs and index blocks, audio records, the close
// with its flush to the disk) and by `dd bs=1M conv=fdatasync` into the same
// folder, in one run, alternating. A plain write() of the same record bytes
// into one file (then fdatasync) shows the writer's own processor cost.
//
// Counters (medians of the rounds):
//   writer_MBps, dd_MBps, write_MBps   megabytes (10^6 bytes) per second
//   writer_vs_dd                       writer / dd (goal 0.8 or more)
//   writer_cpu_us_per_frame            processor time of this process per
//                                      frame record while the writer runs
//   write_cpu_us_per_frame             the same for the plain write()
//
// The stream: 16 channels of camera-like D1 H.264 at 30 frames per second
// (a key frame of 64 KB every 30 frames, 8 KB between) with an audio record
// of four channels every eighth frame. VIDARC_REC_MB sets the size of one
// write (default 512), VIDARC_REC_DIR the folder (default ./recwriter-bench,
// made and emptied), VIDARC_REC_ROUNDS the rounds (default 3).
//
//   bench_recwriter   (from the build's bin folder)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "net/protocol.h"
#include "recordings/recwriters.h"
#include "util/bytes.h"

using namespace vidarc;

namespace {

using Clock = std::chrono::steady_clock;

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

std::string Folder() {
  const char* v = std::getenv("VIDARC_REC_DIR");
  return v && *v ? v : (std::filesystem::current_path() / "recwriter-bench").string();
}

double CpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Record {
  std::vector<uint8_t> bytes;  // as it goes to the file
  bool frame;
};

// The stream, made once: records of `totalBytes` in all.
std::vector<Record> MakeStream(uint64_t totalBytes, size_t* frames) {
  std::vector<Record> out;
  uint64_t bytes = 0;
  *frames = 0;
  for (uint32_t i = 0; bytes < totalBytes; ++i) {
    const int ch = int(i % 16);
    const uint32_t index = i / 16;
    const uint32_t t = 1700000000u + index / 30;
    const bool key = index % 30 == 0;
    const size_t n = key ? 65536 : 8192;
    std::vector<uint8_t> r(192 + n, uint8_t(i));
    std::memset(r.data(), 0, 192);
    std::memcpy(r.data(), "kestra16d", 9);
    PutBE32(r.data() + 16, 0x20061123);
    PutBE32(r.data() + 24, t);
    PutBE32(r.data() + 28, uint32_t(n));
    PutBE32(r.data() + 40, 1);
    r[128 + 36] = uint8_t(ch);
    bytes += r.size();
    out.push_back({std::move(r), true});
    ++*frames;
    if (i % 8 == 7) {
      std::vector<uint8_t> a(64 + 4 * 48, uint8_t(i));
      std::memset(a.data(), 0, 64);
      PutBE32(a.data() + 16, 0x2518F049);
      PutBE32(a.data() + 24, t);
      PutBE32(a.data() + 28, 4 * 48);
      PutBE32(a.data() + 36, 0xF);
      PutBE32(a.data() + 48, 0xF);
      bytes += a.size();
      out.push_back({std::move(a), false});
    }
  }
  return out;
}

class NoOwner : public IRecWriterOwner {
 public:
  HWND RecWriterWindow() const override { return kNoWindow; }
  void RecWriterFailed(const RecWriteFailure& f) override {
    std::fprintf(stderr, "writer failed: %s error %d\n", f.setName.c_str(), f.error);
  }
};

void Clear(const std::string& folder) {
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove(e.path(), ec);
}

// Seconds and processor seconds of the writer taking the whole stream.
std::pair<double, double> RunWriter(const std::vector<Record>& stream, const std::string& folder) {
  Clear(folder);
  // The records are copied into their queued form before the clock starts:
  // the producer's copy belongs to the connection, not to the writer.
  std::vector<std::pair<std::unique_ptr<uint8_t[]>, size_t>> queued;
  queued.reserve(stream.size());
  const uint32_t words[4] = {0, 0, 0, 0};
  for (const Record& r : stream) {
    size_t size = 0;
    auto q = MakeTransRecord(words, TRANS_DATA, r.frame ? kTransKindFrame : kTransKindAudio, r.bytes.data(),
                             r.bytes.size(), nullptr, 0, &size);
    queued.emplace_back(std::move(q), size);
  }
  NoOwner owner;
  RecWriterSetup s;
  s.folder = folder;
  s.baseName = "bench";
  const double cpu0 = CpuSeconds();
  const auto t0 = Clock::now();
  CLiveBackupThread w(&owner, s);
  for (auto& q : queued) w.Append(std::move(q.first), q.second);
  w.Stop();
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  const double cpu = CpuSeconds() - cpu0;
  if (w.Failed()) std::fprintf(stderr, "the writer failed\n");
  return {wall, cpu};
}

// Seconds and processor seconds of one write() per record into one file,
// then fdatasync.
std::pair<double, double> RunPlainWrite(const std::vector<Record>& stream, const std::string& folder) {
  Clear(folder);
  const std::string path = folder + "/plain.bin";
  const double cpu0 = CpuSeconds();
  const auto t0 = Clock::now();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  for (const Record& r : stream)
    if (::write(fd, r.bytes.data(), r.bytes.size()) != ssize_t(r.bytes.size())) std::fprintf(stderr, "write failed\n");
  ::fdatasync(fd);
  ::close(fd);
  return {std::chrono::duration<double>(Clock::now() - t0).count(), CpuSeconds() - cpu0};
}

double RunDd(uint64_t megabytes, const std::string& folder) {
  Clear(folder);
  const std::string cmd = "dd if=/dev/zero of='" + folder + "/dd.bin' bs=1M count=" + std::to_string(megabytes) +
                          " conv=fdatasync status=none";
  const auto t0 = Clock::now();
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "dd failed\n");
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_WriterFromMemory(benchmark::State& state) {
  const std::string folder = Folder();
  std::filesystem::create_directories(folder);
  const int mb = EnvInt("VIDARC_REC_MB", 512);
  const int rounds = std::max(1, EnvInt("VIDARC_REC_ROUNDS", 3));
  size_t frames = 0;
  const auto stream = MakeStream(uint64_t(mb) * 1024 * 1024, &frames);
  uint64_t bytes = 0;
  for (const auto& r : stream) bytes += r.bytes.size();
  const uint64_t ddMegabytes = (bytes + (1 << 20) - 1) >> 20;
  std::vector<double> writer, dd, plain, writerCpu, plainCpu;
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r) {
      const double d = RunDd(ddMegabytes, folder);
      dd.push_back(double(ddMegabytes << 20) / d / 1e6);
      const auto w = RunWriter(stream, folder);
      writer.push_back(double(bytes) / w.first / 1e6);
      writerCpu.push_back(w.second / double(frames) * 1e6);
      const auto p = RunPlainWrite(stream, folder);
      plain.push_back(double(bytes) / p.first / 1e6);
      plainCpu.push_back(p.second / double(frames) * 1e6);
      state.SetIterationTime(w.first);
    }
  }
  Clear(folder);
  state.counters["writer_MBps"] = Median(writer);
  state.counters["dd_MBps"] = Median(dd);
  state.counters["write_MBps"] = Median(plain);
  state.counters["writer_vs_dd"] = Median(writer) / Median(dd);
  state.counters["writer_cpu_us_per_frame"] = Median(writerCpu);
  state.counters["write_cpu_us_per_frame"] = Median(plainCpu);
  state.counters["frames"] = double(frames);
  state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_WriterFromMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
