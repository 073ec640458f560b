// The copy to removable media against the shell's own way of doing the
// same, in one run on the same disk: the worker's verified copy of the sets
// (temporary names, flush, read-back with CRC-32, rename) beside `cp` of
// the same files followed by `sync` and `cmp` of each copy with its source.
//
// Counters:
//   copy_s, reference_s   seconds of each
//   copy_vs_reference     copy / reference (goal 1.1 or less)
//   copy_MBps             megabytes (10^6 bytes) of sets per second
//
// VIDARC_COPY_MB sets the size of the sets (default 2048, in sets of about
// 256 MB), VIDARC_COPY_DIR the folder (default ./copy-bench, made and
// emptied).
//
//   bench_copy   (from the build's bin folder)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "recordings/usbbackup.h"

using namespace vidarc;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Folder() {
  const char* v = std::getenv("VIDARC_COPY_DIR");
  return v && *v ? v : (fs::current_path() / "copy-bench").string();
}

uint64_t SizeMB() {
  const char* v = std::getenv("VIDARC_COPY_MB");
  return v && *v ? std::strtoull(v, nullptr, 10) : 2048;
}

// Sets of .vid (most of the bytes), .idx and .aud files with varied bytes.
std::vector<std::string> MakeSets(const std::string& folder, uint64_t totalBytes) {
  fs::create_directories(folder);
  std::vector<std::string> names;
  std::vector<char> block(1 << 20);
  uint64_t made = 0;
  for (int s = 0; made < totalBytes; ++s) {
    const std::string name = "set" + std::to_string(s);
    names.push_back(name);
    const uint64_t vid = std::min<uint64_t>(256ull << 20, totalBytes - made);
    const auto write = [&](const std::string& ext, uint64_t bytes) {
      std::ofstream out(folder + "/" + name + "." + ext, std::ios::binary);
      for (uint64_t done = 0; done < bytes;) {
        for (size_t i = 0; i < block.size(); i += 64) block[i] = char((done + i) * 2654435761u >> 13);
        const uint64_t n = std::min<uint64_t>(block.size(), bytes - done);
        out.write(block.data(), std::streamsize(n));
        done += n;
      }
    };
    write("vid", vid);
    write("idx", 1 << 20);
    write("aud", 4 << 20);
    made += vid + (5 << 20);
  }
  return names;
}

void BM_CopyAgainstCpSyncCmp(benchmark::State& state) {
  const std::string root = Folder();
  fs::remove_all(root);
  const std::string source = root + "/data/Download";
  const std::vector<std::string> sets = MakeSets(source, SizeMB() << 20);
  fs::create_directories(root + "/prog");
  std::ofstream(root + "/prog/vidarc") << "x";
  double copyS = 0, refS = 0;
  uint64_t bytes = 0;
  for (const auto& s : sets) bytes += SetBytes(source, s);
  for (auto _ : state) {
    fs::remove_all(root + "/stick");
    fs::remove_all(root + "/ref");
    fs::create_directories(root + "/stick");
    fs::create_directories(root + "/ref");
    ::sync();
    BackupJob job;
    job.programFolder = root + "/prog";
    job.programName = "vidarc";
    job.sourceFolder = source;
    job.targetRoot = root + "/stick";
    job.sets = sets;
    auto t0 = Clock::now();
    {
      CUsbBackupThread worker(kNoWindow, job, 0);
      while (worker.m_nBusy) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (worker.Result() != kCopyDone) state.SkipWithError("the copy failed");
    }
    copyS = std::chrono::duration<double>(Clock::now() - t0).count();
    ::sync();
    t0 = Clock::now();
    std::string cmd = "cp " + source + "/* " + root + "/ref/ && sync";
    for (const auto& s : sets)
      for (const char* ext : {"vid", "idx", "aud"})
        cmd += " && cmp -s " + source + "/" + s + "." + ext + " " + root + "/ref/" + s + "." + ext;
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("the reference failed");
    refS = std::chrono::duration<double>(Clock::now() - t0).count();
  }
  state.counters["copy_s"] = copyS;
  state.counters["reference_s"] = refS;
  state.counters["copy_vs_reference"] = refS > 0 ? copyS / refS : 0;
  state.counters["copy_MBps"] = copyS > 0 ? double(bytes) / 1e6 / copyS : 0;
  fs::remove_all(root);
}
BENCHMARK(BM_CopyAgainstCpSyncCmp)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
