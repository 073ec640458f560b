// Writes the seed corpus of layouts_fuzz into the folder given (the files in
// fuzz/corpus/layouts were made by it): saved-layout files as the program
// writes them, and a few damaged ones.
#include <cstdio>
#include <string>
#include <vector>

#include "app/screenlayouts.h"

using namespace vidarc;

namespace {

using Bytes = std::vector<uint8_t>;

// Builds one record whose pane order is rotated by `shift`: with shift 3, pane i holds (i + 3) %
// kScreenLayoutPanes; `slot` is left for File to set.
ScreenLayoutRecord Rec(const std::string& name, int code, int page, uint32_t time, int shift) {
  ScreenLayoutRecord r;
  SetScreenLayoutName(r, name);
  r.layout = code;
  r.page = page;
  for (int i = 0; i < kScreenLayoutPanes; ++i) r.paneOrder[i] = (i + shift) % kScreenLayoutPanes;
  r.time = time;
  return r;
}

// The buffer holds the header and exactly one record area per entry, and each record's `slot` is
// set to its position, so a file with fewer records is simply shorter.
Bytes File(uint32_t full, uint32_t next, const std::vector<ScreenLayoutRecord>& recs) {
  Bytes f(kScreenLayoutHeaderSize + recs.size() * kScreenLayoutRecordSize);
  EncodeScreenLayoutHeader({full, next}, f.data());
  for (size_t i = 0; i < recs.size(); ++i) {
    ScreenLayoutRecord r = recs[i];
    r.slot = int32_t(i);
    EncodeScreenLayout(r, f.data() + kScreenLayoutHeaderSize + i * kScreenLayoutRecordSize);
  }
  return f;
}

bool Write(const std::string& dir, const char* name, const Bytes& b) {
  const std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // Returns false when the open, the full write or the close fails, so `main` reports any seed
  // that was not written.
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: layouts_seeds FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;
  // Entrance is newest at 300, while Yard and HALL share time 200, a tie for the newest-first
  // listing.
  const std::vector<ScreenLayoutRecord> three = {Rec("Entrance", 5, 0, 300, 3), Rec("Yard", 1, 2, 200, 0),
                                                 Rec("HALL", 0, 7, 200, 9)};
  ok &= Write(dir, "three", File(0, 3, three));
  std::vector<ScreenLayoutRecord> full;
  // Fills every slot, with times falling by one from 1000 and codes cycling through 0 to 14.
  for (int i = 0; i < kMaxScreenLayouts; ++i) full.push_back(Rec("n" + std::to_string(i), i % 15, i % 4, 1000 - uint32_t(i), i));
  ok &= Write(dir, "full", File(1, 0, full));
  // The same three records behind header values unlike any other seed's.
  ok &= Write(dir, "damaged_header", File(7, 4000, three));
  std::vector<ScreenLayoutRecord> gap = three;
  // A default record in the middle slot leaves a gap between two used ones.
  gap[1] = ScreenLayoutRecord{};
  ok &= Write(dir, "gap", File(0, 3, gap));
  Bytes tail = File(0, 3, three);
  // The last 100 bytes are cut, so the file ends short of its final record area.
  tail.resize(tail.size() - 100);
  ok &= Write(dir, "short_tail", tail);
  std::vector<ScreenLayoutRecord> bad = three;
  // One record has layout code 40 and another a pane entry of 99.
  bad[0].layout = 40;
  bad[1].paneOrder[4] = 99;
  ok &= Write(dir, "bad_records", File(0, 3, bad));
  ok &= Write(dir, "empty", {});
  return ok ? 0 : 1;
}
