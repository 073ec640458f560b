// Writes the seed corpus of localsearch_fuzz into the folder given (the
// files in fuzz/corpus/localsearch were made by it): folders of sets written
// by the program's own writer, packed as localsearch_fuzz.cpp describes: a
// continuation chain, kinds and event channels over midnight and a new
// year, a set never closed beside a closed one, an MPEG-4 set beside an
// H.264 one, a truncated index.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "recset_input.h"
#include "setwriter.h"
#include "util/calendar.h"

using namespace vidarc;
using namespace rectest;

namespace {

int32_t T(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return int32_t(WallValue(y, mo - 1, d, h, mi, s));
}

// A set's three files packed; the index head runs to its last used slot.
Bytes PackSet(const std::string& folder, const std::string& name) {
  const std::string base = folder + "/" + name;
  const Bytes idx = ReadFile(base + ".idx");
  size_t blocks = 0;
  while (192 + 256 * (blocks + 1) <= idx.size() && blocks < 255 && GetBe(idx, 192 + 256 * blocks) != 0) ++blocks;
  const bool hasAud = Exists(base + ".aud");
  return recfuzz::Pack(idx, blocks, ReadFile(base + ".vid"), hasAud ? ReadFile(base + ".aud") : Bytes{}, hasAud);
}

// The fuzzer's input: its head, then the sets, each but the last behind its
// length.
Bytes Input(const std::string& folder, const std::vector<std::string>& names, uint8_t flags, uint8_t pick,
            uint8_t where) {
  Bytes out = {uint8_t((names.size() - 1) | flags), pick, where};
  for (size_t i = 0; i < names.size(); ++i) {
    const Bytes set = PackSet(folder, names[i]);
    if (i + 1 < names.size()) out.insert(out.end(), {uint8_t(set.size() >> 16), uint8_t(set.size() >> 8), uint8_t(set.size())});
    out.insert(out.end(), set.begin(), set.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: localsearch_seeds FOLDER\n");
    return 2;
  }
  const std::string out = argv[1];
  auto save = [&](const char* name, const Bytes& b) { WriteFile(out + "/" + name, b); };

  {
    // A chain of three sets by roll-over, a gap and kinds 1 and 2.
    TempDir d;
    auto names = WriteSet(d.path(), "chain",
                          {{T(2021, 3, 4, 10), T(2021, 3, 4, 10, 0, 4), 0x3, 1, 0x1},
                           {T(2021, 3, 4, 10, 0, 9), T(2021, 3, 4, 10, 0, 12), 0x1, 2, 0}},
                          RecCodec::kH264, 2000);
    if (names.size() > 4) names.resize(4);
    save("chain", Input(d.path(), names, 4, 1, 1));
  }
  {
    // Kinds 0-7 and 9, event channels 1 and 3, over midnight into a new year.
    TempDir d;
    WriteSet(d.path(), "kinds",
             {{T(2019, 12, 31, 23, 59, 58), T(2020, 1, 1, 0, 0, 1), 0x5, 1, 0x5},
              {T(2020, 1, 1, 8), T(2020, 1, 1, 8, 0, 1), 0x2, 4, 0x2},
              {T(2020, 1, 1, 9), T(2020, 1, 1, 9, 0, 1), 0x1, 6, 0},
              {T(2020, 1, 1, 10), T(2020, 1, 1, 10, 0, 1), 0x1, 9, 0},
              {T(2020, 1, 1, 11), T(2020, 1, 1, 11, 0, 1), 0x1, 3, 0}});
    WriteSet(d.path(), "late", {{T(2020, 2, 29, 12), T(2020, 2, 29, 12, 0, 2), 0x8000, 5, 0x8000}});
    save("kinds", Input(d.path(), {"kinds", "late"}, 0, 0, 2));
  }
  {
    // A set never closed (no trailers, no information block) beside a
    // closed one.
    TempDir d;
    WriteSet(d.path(), "open", {{T(2022, 6, 1, 1), T(2022, 6, 1, 1, 0, 3), 0x1, 2, 0x1}});
    UncloseSet(d.path(), "open");
    WriteSet(d.path(), "shut", {{T(2022, 6, 1, 2), T(2022, 6, 1, 2, 0, 3), 0x1, 4, 0x1}});
    save("open", Input(d.path(), {"open", "shut"}, 4, 0, 3));
  }
  {
    // An MPEG-4 set beside an H.264 one, the fourth in capitals.
    TempDir d;
    WriteSet(d.path(), "k", {{T(2023, 1, 2, 3), T(2023, 1, 2, 3, 0, 2), 0x1, 1, 0x1}}, RecCodec::kMpeg4);
    WriteSet(d.path(), "h", {{T(2023, 1, 2, 4), T(2023, 1, 2, 4, 0, 2), 0x1, 1, 0x1}});
    WriteSet(d.path(), "a", {{T(2023, 1, 3, 4), T(2023, 1, 3, 4, 0, 1), 0x1, 0, 0}});
    WriteSet(d.path(), "b", {{T(2023, 1, 4, 4), T(2023, 1, 4, 4, 0, 1), 0x1, 2, 0}});
    save("kestra", Input(d.path(), {"k", "h", "a", "b"}, 8, 0, 4));
  }
  {
    // A truncated index beside a whole set.
    TempDir d;
    WriteSet(d.path(), "cut", {{T(2021, 7, 1), T(2021, 7, 1, 0, 0, 2), 0x1, 1, 0x1}});
    Bytes idx = ReadFile(d.File("cut.idx"));
    idx.resize(300);
    WriteFile(d.File("cut.idx"), idx);
    WriteSet(d.path(), "whole", {{T(2021, 7, 2), T(2021, 7, 2, 0, 0, 2), 0x1, 1, 0x1}});
    save("truncated", Input(d.path(), {"cut", "whole"}, 0, 0, 0));
  }
  return 0;
}
