/*
 * Lists a folder's recording sets, orders them and links each to the set that continues it. Each
 * "*.idx" file is opened as a CRecSet, and its summary is copied into a RecSetEntry; the set is
 * then dropped. SortRecordingSets and ChainRecordingSets work on that list in place or by
 * position. So chain after sorting: when several sets carry the same id, the chain prefers the one
 * that comes later in the order given.
 */
#include "recordings/recscan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace vidarc {

namespace {

bool HasIdxExtension(const std::string& file) {
  // At least one character must come before the four of ".idx", so "a.idx" (5) is the shortest
  // name.
  if (file.size() < 5) return false;
  const std::string ext = file.substr(file.size() - 4);
  return ext[0] == '.' && std::tolower(static_cast<unsigned char>(ext[1])) == 'i' &&
         std::tolower(static_cast<unsigned char>(ext[2])) == 'd' && std::tolower(static_cast<unsigned char>(ext[3])) == 'x';
}

}  // namespace

std::vector<RecSetEntry> ScanRecordingSets(const std::string& folder, const RecOpenOptions& options) {
  std::vector<RecSetEntry> out;
  namespace fs = std::filesystem;
  std::error_code ec;
  // The scan ends at the first error of the directory iterator, at kMaxScannedSets entries, or
  // when stop is asked.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end && out.size() < kMaxScannedSets;
       it.increment(ec)) {
    if (StopAsked(options.stop)) break;
    const std::string file = it->path().filename().string();
    if (!HasIdxExtension(file) || !it->is_regular_file(ec)) continue;
    if (it->path().string().size() > kMaxSetPath) continue;
    CRecSet set;
    if (!set.Open(it->path().string(), options)) continue;
    RecSetEntry e;
    e.name = file.substr(0, file.size() - 4);
    e.idxPath = it->path().string();
    e.codec = set.Codec();
    e.fileId = set.FileId();
    e.nextId = set.NextId();
    e.start = set.Start();
    e.end = set.End();
    e.segmentCount = int(set.Segments().size());
    e.closed = set.Closed();
    for (const auto& s : set.Segments()) e.hasAudio = e.hasAudio || s.HasAudio();
    out.push_back(std::move(e));
  }
  return out;
}

void SortRecordingSets(std::vector<RecSetEntry>& sets, const std::function<int64_t(const RecSetEntry&)>& key) {
  // Sorting by name first lets the stable sort below keep name order among equal keys.
  std::sort(sets.begin(), sets.end(), [](const RecSetEntry& a, const RecSetEntry& b) { return a.name < b.name; });
  std::stable_sort(sets.begin(), sets.end(),
                   [&key](const RecSetEntry& a, const RecSetEntry& b) { return key(a) < key(b); });
}

int64_t ByLatestEnd(const RecSetEntry& e) { return e.end; }

std::vector<int> ChainRecordingSets(const std::vector<RecSetEntry>& sets) {
  std::vector<int> next(sets.size(), -1);
  std::vector<bool> taken(sets.size(), false);
  for (size_t i = 0; i < sets.size(); ++i) {
    if (sets[i].nextId == 0) continue;
    // Later sets first: a continuation is written after the set it continues.
    int found = -1;
    // The search starts after i and wraps to the sets before it. `taken` lets each set continue at
    // most one other.
    for (size_t j = i + 1; j < sets.size() && found < 0; ++j)
      if (!taken[j] && sets[j].fileId == sets[i].nextId) found = int(j);
    for (size_t j = 0; j < i && found < 0; ++j)
      if (!taken[j] && sets[j].fileId == sets[i].nextId) found = int(j);
    if (found < 0) continue;
    // No loops: the found set must not lead back to this one.
    bool loops = false;
    // This walks the chain from the candidate, at most size+1 steps. With A(0)→B(1) already
    // linked, at i=1 looking for A: k=0, next[0]=1 equals i, so that link is refused.
    for (int k = found, steps = 0; k >= 0 && steps <= int(sets.size()); k = next[size_t(k)], ++steps)
      if (k == int(i)) {
        loops = true;
        break;
      }
    if (loops) continue;
    next[i] = found;
    taken[size_t(found)] = true;
  }
  return next;
}

}  // namespace vidarc
