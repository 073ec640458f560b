// Writes the seed corpus of logs_fuzz into the folder given (the files in
// fuzz/corpus/logs were made by it) from the replies written by hand under
// tests/data: the whole log of tests/data/logs/reply.list, a few records of
// it at other record sizes, and the two status replies, each behind the four
// control bytes that logs_fuzz.cpp describes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sparsehex.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

bool Load(const fs::path& path, Bytes& out) {
  std::string error;
  if (vidarc::sim::LoadSparseHexFile(path.string(), out, error)) return true;
  std::fprintf(stderr, "%s\n", error.c_str());
  return false;
}

void Write(const fs::path& dir, const std::string& name, uint8_t format, uint8_t view, uint8_t channels,
           const Bytes& status, const Bytes& log) {
  std::ofstream out(dir / name, std::ios::binary);
  out.put(char(format));
  out.put(char(view));
  out.put(char(channels));
  out.put(char(status.size()));
  out.write(reinterpret_cast<const char*>(status.data()), std::streamsize(status.size()));
  out.write(reinterpret_cast<const char*>(log.data()), std::streamsize(log.size()));
}

// The records cut or padded to `size` bytes, with the size in bytes 4-7.
Bytes Resized(const std::vector<Bytes>& records, uint32_t size) {
  Bytes out;
  for (Bytes r : records) {
    r.resize(size, 0);
    if (size >= 8) {
      r[4] = uint8_t(size >> 24);
      r[5] = uint8_t(size >> 16);
      r[6] = uint8_t(size >> 8);
      r[7] = uint8_t(size);
    }
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s TESTS_DATA OUT_DIR\n", argv[0]);
    return 2;
  }
  const fs::path data = argv[1], outDir = argv[2];
  fs::create_directories(outDir);
  std::vector<Bytes> records;
  std::ifstream list(data / "logs" / "reply.list");
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') continue;
    Bytes r;
    if (!Load(data / "logs" / (line + ".hex"), r)) return 1;
    records.push_back(r);
  }
  Bytes s16, s28;
  if (records.empty() || !Load(data / "status" / "status-16.hex", s16) || !Load(data / "status" / "status-28.hex", s28))
    return 1;
  Bytes all;
  for (const Bytes& r : records) all.insert(all.end(), r.begin(), r.end());
  // Connected newer recorder, first account; another account; an older one.
  Write(outDir, "whole_log_first_account", 0, 0x03, 16, s16, all);
  Write(outDir, "whole_log_other_account", 1, 0x03 | (5 << 3), 4, s28, all);
  Write(outDir, "whole_log_older", 2, 0x01 | 0x04, 19, {}, all);
  const std::vector<Bytes> some(records.begin() + 8, records.begin() + 33);
  Write(outDir, "operations_300", 0, 0x03, 8, s28, Resized(some, 300));
  Write(outDir, "operations_96", 3, 0x02, 8, Bytes(s28.begin(), s28.begin() + 20), Resized(some, 96));
  return 0;
}
