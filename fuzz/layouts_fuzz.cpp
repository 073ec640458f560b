// libFuzzer target: the saved-layout file (ScreenePosInfo.log) as it might
// lie on disk, hand-edited, cut short or damaged, through the rules that
// read and change it.
//
// Input: the file's bytes, as many as the program reads (header and 100
// slots; anything longer is cut as the program cuts it).
//
// Checked: the listing holds at most 100 records, each one the display
// window can take, newest first; a stored layout is listed afterwards and
// nothing is written past the 100 slots; a file rewritten from its own
// listing lists the same again.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/screenlayouts.h"

using namespace vidarc;

namespace {

[[noreturn]] void Fail(const char* what) {
  fprintf(stderr, "layouts_fuzz: %s\n", what);
  __builtin_trap();
}

int Listed(const std::vector<uint8_t>& file, std::vector<ScreenLayoutRecord>& table) {
  const int n = ReadScreenLayouts(file, table);
  if (n < 0 || n > kMaxScreenLayouts || table.size() != size_t(kMaxScreenLayouts)) Fail("listing size");
  for (int i = 0; i < kMaxScreenLayouts; ++i) {
    const ScreenLayoutRecord& r = table[size_t(i)];
    if (i < n && !IsUsableScreenLayout(r)) Fail("an unusable record is listed");
    if (i >= n && r.name[0] != 0) Fail("a free entry has a name");
    if (i > 0 && i < n && table[size_t(i - 1)].time < r.time) Fail("not newest first");
  }
  return n;
}

bool HasName(const std::vector<ScreenLayoutRecord>& table, int n, const std::string& name) {
  for (int i = 0; i < n; ++i)
    if (ScreenLayoutName(table[size_t(i)]) == name) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + std::min(size, kScreenLayoutFileSize));
  std::vector<ScreenLayoutRecord> table;
  const int n = Listed(file, table);

  // Rewriting the file from its own listing lists the same records.
  std::vector<uint8_t> rewritten = file;
  RewriteFile(rewritten, table);
  if (rewritten.size() > kScreenLayoutFileSize) Fail("rewrite grew past the slots");
  std::vector<ScreenLayoutRecord> again;
  if (Listed(rewritten, again) != n) Fail("rewrite changed the count");
  for (int i = 0; i < n; ++i)
    if (ScreenLayoutName(again[size_t(i)]) != ScreenLayoutName(table[size_t(i)])) Fail("rewrite changed a name");

  // Storing a layout (a name taken from the input, so that replacing one of
  // the file's own names is reached) lists it afterwards.
  ScreenLayoutRecord rec;
  std::string name = "fuzz";
  if (n > 0 && size > 0 && (data[0] & 1)) name = ScreenLayoutName(table[size_t(data[0] >> 1) % size_t(n)]);
  SetScreenLayoutName(rec, name);
  rec.layout = size > 1 ? data[1] % kScreenLayoutCodes : 14;
  rec.page = size > 2 ? data[2] % kScreenLayoutPanes : 0;
  for (int i = 0; i < kScreenLayoutPanes; ++i) rec.paneOrder[i] = (i + (size > 3 ? data[3] : 0)) % kScreenLayoutPanes;
  const uint32_t now = size > 7 ? uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 |
                                      uint32_t(data[7]) << 24
                                : 12345u;
  StoreScreenLayout(file, rec, now, "default");
  if (file.size() > kScreenLayoutFileSize) Fail("store wrote past the slots");
  if (!HasName(table, Listed(file, table), name)) Fail("the stored layout is not listed");
  return 0;
}
