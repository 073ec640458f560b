#pragma once
// Closing the recording sets that a program left open when it died (killed,
// crashed, power lost) or when its disk filled: at start, before any writer
// of this program runs, each open set of the Download folder is cut after
// its last whole frame and audio record and given its trailers, so that it
// reads like any closed set. Sets whose index file a running writer holds
// locked are left alone, and so is every file that is not plainly one of
// ours. A set without a whole frame is removed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vidarc {

struct RepairResult {
  std::string name;        // the set's name (its index file without extension)
  bool removed = false;    // it held no whole frame: its files went
  uint32_t wholeTo = 0;    // recorder seconds of its last whole frame
  uint64_t bytesCut = 0;   // bytes cut off its files (all of them when removed)
  // A write of its closing failed (a full disk, say): it is not closed and
  // keeps its open sign, so that the next start tries again.
  bool failed = false;
  int error = 0;           // errno of the write that failed
};

// Closes every open set of the folder; one result per set closed, removed
// or whose closing failed, in the order of their names.
std::vector<RepairResult> CloseOpenSets(const std::string& folder);

// Closes one set (given by its index file); false when it is not closed:
// left as it was (closed already, locked, or not a set of ours), or its
// closing failed (then `result` says so: failed and the error).
bool CloseOpenSet(const std::string& idxPath, RepairResult* result);

// The lines of the status box that reports the closed sets: text 5950, then
// each set as "<name>: whole to <time>, <n> bytes cut" (texts 5951, 5952) or
// "<name>: no whole frame, removed" (text 5953) or "<name>: <text 5970>
// (<the system's text of the error>)" for one that could not be closed,
// packed into at most two
// more lines of at most 259 characters; sets that do not fit are counted in
// text 5954. `text` gives a resource text, `formatTime` a recorder time.
std::vector<std::string> RepairReportLines(const std::vector<RepairResult>& results,
                                           const std::function<std::string(uint32_t)>& text,
                                           const std::function<std::string(uint32_t)>& formatTime);

}  // namespace vidarc
