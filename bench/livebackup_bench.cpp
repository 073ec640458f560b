// Live backup of sixteen channels of camera-like D1 (704 x 480) H.264 at 30
// frames per second with G.726 audio: the simulated recorder (in this
// process) sends over loopback TCP, the connection takes each message whole,
// builds its record and queues it, and the live backup writer writes the set
// into VIDARC_BACKUP_DIR (default ./livebackup-bench, made and emptied).
// No decoding threads: the path measured is the backup's alone.
//
// Counters:
//   frames_recv         frames the connection took whole while backing up
//   frames_written      of these, frames the writer wrote
//   frames_refused      recv - written, not below 0 (goal 0): refused by
//                       the queue's overflow rule
//   queue_max           the largest queue seen (entries with the two
//                       sentinels, polled every 5 ms; refusal starts above
//                       1000)
//   writer_cpu_us_per_frame   processor time of the writer's thread
//                       (vidarc-backup) up to the stop, per frame record
//                       written
//   write_cpu_us_per_frame    a plain write() per record of the same bytes
//                       into one file on this thread, per frame record
//   MBps                bytes written per second of the run
//
// VIDARC_BACKUP_SECONDS sets the time (default 30).
//
//   bench_livebackup   (from the build's bin folder)
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "benchrig.h"
#include "net/screennet.h"
#include "recorder_sim.h"
#include "recordings/recset.h"
#include "recordings/recwriters.h"
#include "tests/fakes/owners.h"

using namespace vidarc;
using Clock = std::chrono::steady_clock;

namespace {

int Seconds() { return benchrig::EnvPositive("VIDARC_BACKUP_SECONDS", 30); }

std::string Folder() {
  const char* v = std::getenv("VIDARC_BACKUP_DIR");
  return v && *v ? v : (std::filesystem::current_path() / "livebackup-bench").string();
}

// Processor seconds of this process's threads of that name.
double ThreadCpuNamed(const char* name) {
  double total = 0;
  DIR* d = opendir("/proc/self/task");
  if (!d) return 0;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const std::string task = std::string("/proc/self/task/") + e->d_name;
    std::ifstream comm(task + "/comm");
    std::string n;
    if (!std::getline(comm, n) || n != name) continue;
    if (const auto cpu = benchrig::StatCpuSeconds(task + "/stat")) total += *cpu;
  }
  closedir(d);
  return total;
}

double ThreadCpu() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void BM_LiveBackup16D1(benchmark::State& state) {
  const std::string folder = Folder();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  sim::CRecorderSim recorder;
  recorder.live().width = 704;
  recorder.live().height = 480;
  recorder.live().fps = 30;
  recorder.live().cameraH264 = true;
  recorder.live().audioMask = 0xFFFF;
  recorder.live().audioOn = true;
  if (!recorder.Start()) {
    state.SkipWithError("the simulated recorder did not start");
    return;
  }
  benchrig::QuietNetOwner owner;
  auto net = std::make_unique<CScreenNet>(&owner);
  net->Facts().SetLogin("127.0.0.1", recorder.Port(), "admin", "1234", "");
  if (!net->StartConnect() ||
      !benchrig::Wait([&] { return net->Session().IsLiveOn() && net->Live().Counts().LiveFrames() > 64; }, 120000)) {
    net->DestroyWindow();
    state.SkipWithError("no live video from the recorder");
    return;
  }
  benchrig::WriterOwner writerOwner("backup");
  RecWriterSetup setup;
  setup.folder = folder;
  setup.baseName = "bench";
  auto writer = std::make_unique<CLiveBackupThread>(&writerOwner, setup);
  CLiveBackupThread* w = writer.get();
  size_t queueMax = 0;
  uint32_t received = 0;
  double wall = 0, writerCpu = 0;
  for (auto _ : state) {
    const uint32_t f0 = net->Live().Counts().LiveFrames();
    const auto t0 = Clock::now();
    net->Live().SetLiveBackupWriter(std::move(writer));
    const auto until = t0 + std::chrono::seconds(Seconds());
    while (Clock::now() < until) {
      queueMax = std::max(queueMax, w->QueueCount());
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The frames taken whole up to the stop; the stop drains the queue.
    received = net->Live().Counts().LiveFrames() - f0;
    writerCpu = ThreadCpuNamed(kBackupThreadName);
    net->Live().StopLiveBackup();  // deletes the writer: its counters are read below first
    wall = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(wall);
  }
  net->DestroyWindow();
  recorder.Stop();

  // What the set holds, and a plain write() of the same records.
  uint64_t frames = 0, bytes = 0;
  std::vector<std::vector<uint8_t>> records;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().extension() != ".idx") continue;
    CRecSet set;
    if (!set.Open(e.path().string())) continue;
    bytes += set.VideoSize() + set.AudioSize() + set.IndexSize();
    for (const auto& s : set.Segments()) {
      uint32_t at = s.vidBegin;
      do {
        FrameRecordHeader h;
        std::vector<uint8_t> data;
        if (!set.ReadFrame(at, &h, &data)) break;
        ++frames;
        if (records.size() < 20000) records.push_back(std::move(data));
      } while (set.NextFrame(s, at, &at));
    }
  }
  const std::string plain = folder + "/plain.bin";
  const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  uint8_t head[192] = {};
  const double c0 = ThreadCpu();
  for (const auto& r : records) {
    if (::write(fd, head, sizeof head) != ssize_t(sizeof head)) break;
    if (::write(fd, r.data(), r.size()) != ssize_t(r.size())) break;
  }
  ::fdatasync(fd);
  const double plainCpu = ThreadCpu() - c0;
  ::close(fd);
  std::filesystem::remove_all(folder);

  state.counters["frames_recv"] = double(received);
  state.counters["frames_written"] = double(frames);
  // Frames taken whole between the last count and the stop are written
  // too: a difference below 0 means none was refused.
  state.counters["frames_refused"] = std::max(0.0, double(received) - double(frames));
  state.counters["queue_max"] = double(queueMax);
  state.counters["writer_cpu_us_per_frame"] = frames ? writerCpu / double(frames) * 1e6 : 0;
  state.counters["write_cpu_us_per_frame"] = records.empty() ? 0 : plainCpu / double(records.size()) * 1e6;
  state.counters["MBps"] = wall > 0 ? double(bytes) / wall / 1e6 : 0;
}
BENCHMARK(BM_LiveBackup16D1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return benchrig::RunBenchmarks<QCoreApplication>(argc, argv); }
