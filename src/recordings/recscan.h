#pragma once
// The recording sets of a folder: found by their index files, read through
// CRecSet, ordered by a key the caller chooses and chained by file id (a set
// whose .idx trailer names a next id is followed by the set whose header
// carries that id).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "recordings/recset.h"

namespace vidarc {

struct RecSetEntry {
  std::string name;     // the index file's name without its extension
  std::string idxPath;
  RecCodec codec = RecCodec::kNone;
  uint32_t fileId = 0;
  uint32_t nextId = 0;
  int32_t start = 0;    // the earliest second its segments hold
  int32_t end = 0;      // the latest
  int segmentCount = 0;
  bool closed = false;
  bool hasAudio = false;
};

// Every readable set of the folder (index files "*.idx", any case), in no
// particular order, at most kMaxScannedSets, each opened with `options`
// (its stop is asked between the sets too: what was read when it held is
// returned). Sets that no reader takes, and paths longer than kMaxSetPath,
// are left out.
constexpr size_t kMaxScannedSets = 100000;
constexpr size_t kMaxSetPath = 259;
std::vector<RecSetEntry> ScanRecordingSets(const std::string& folder, const RecOpenOptions& options = {});

// Sorts by the caller's key, ascending; sets with equal keys keep the order
// of their names.
void SortRecordingSets(std::vector<RecSetEntry>& sets, const std::function<int64_t(const RecSetEntry&)>& key);
// The usual key: the latest second a set holds.
int64_t ByLatestEnd(const RecSetEntry& e);

// For each set (in the given order) the index of the set that continues it,
// or -1. A set continues at most one other, never itself, and chains never
// loop: of several sets with the same id the first later in the order wins.
std::vector<int> ChainRecordingSets(const std::vector<RecSetEntry>& sets);

}  // namespace vidarc
