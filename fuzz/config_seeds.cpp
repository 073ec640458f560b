// Writes the seed corpus of config_fuzz into the folder given (the files in
// fuzz/corpus/config were made by it) from the records written by hand:
// tests/data/config/*.hex and the simulated recorder's built-in record, each
// behind the two control bytes that config_fuzz.cpp describes; and two
// System records followed by the recorder's blocks (SYS_ETC_INFO,
// SYS_ETC_INFO_EX, DST_INFO) where config_fuzz takes them.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sparsehex.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s TESTS_DATA_CONFIG DEFAULT_RECORD_HEX OUT_DIR\n", argv[0]);
    return 2;
  }
  std::vector<fs::path> inputs;
  for (const auto& e : fs::directory_iterator(argv[1]))
    if (e.path().extension() == ".hex") inputs.push_back(e.path());
  // By name, so that each record gets the same control bytes on every run.
  std::sort(inputs.begin(), inputs.end());
  inputs.push_back(argv[2]);
  fs::create_directories(argv[3]);
  // Control bytes: 16 channels and product 8; 4 channels, product 2, rows
  // ticked; no recorder session.
  const uint8_t controls[][2] = {{0x10 | 0x00, 0x00}, {0x04 | (2 << 5), 0x55}, {0x08 | (1 << 5), 0xFF}};
  int n = 0;
  for (const fs::path& in : inputs) {
    std::vector<uint8_t> record;
    std::string error;
    if (!vidarc::sim::LoadSparseHexFile(in.string(), record, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    const uint8_t* c = controls[n++ % 3];
    std::ofstream out(fs::path(argv[3]) / in.stem(), std::ios::binary);
    out.put(char(c[0]));
    out.put(char(c[1]));
    out.write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
  }
  // Records with the recorder's blocks from byte 10284 on, logged in as user
  // 0 with 16 channels, and as user 1 with 4.
  const struct {
    const char* record;
    uint8_t control[2];
  } withBlocks[] = {{"system-3-14", {0x00, 0x0A}}, {"system-3-5", {0x04, 0x0B}}};
  for (const auto& w : withBlocks) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!vidarc::sim::LoadSparseHexFile((fs::path(argv[1]) / (std::string(w.record) + ".hex")).string(), bytes, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    bytes.resize(10284);
    for (const char* block : {"sysetc-info", "sysetc-info-ex", "dst-info"}) {
      std::vector<uint8_t> b;
      if (!vidarc::sim::LoadSparseHexFile((fs::path(argv[1]) / (std::string(block) + ".hex")).string(), b, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
      }
      bytes.insert(bytes.end(), b.begin(), b.end());
    }
    std::ofstream out(fs::path(argv[3]) / (std::string(w.record) + "-blocks"), std::ios::binary);
    out.put(char(w.control[0]));
    out.put(char(w.control[1]));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  return 0;
}
