#pragma once
// What the local search window's panels know of the Download folder, without
// widgets: one summary per recording set (read through CRecSet, so every scan
// takes the sets the reader takes, H.264 and MPEG-4 alike), cached by the
// files' size and modification time so that reopening a panel rereads only
// what changed; and the rules the panels apply to the summaries: the marks
// of a year with each day's segments, the event list, the file list, the
// first panel a reopened window shows and the texts of times.
//
// The cache is shared: a scan holds its lock (one scan at a time), and the
// summaries it hands out are never changed. The local search window scans
// off its thread (a set whose clock went back takes a walk of its pairs).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "recordings/playorigin.h"
#include "net/recformat.h"
#include "recordings/recscan.h"

namespace vidarc {

class CPlayList;


// One segment as the panels read it from its index block: the earliest and
// the latest second it holds (its first and last frame's, unless its clock
// went back while it was written).
struct SegmentSummary {
  int32_t start = 0;
  int32_t end = 0;
  int32_t from = 0;        // its first frame's second, where a play of it begins
  uint16_t channels = 0;   // the video channel mask AND the mask at 44
  uint32_t eventMask = 0;  // the event channel mask (+52)
  uint8_t kind = 0;        // byte 50
};

struct SetSummary {
  std::string name;        // the .idx file name without folder and ".idx"
  std::string idxPath;
  RecCodec codec = RecCodec::kNone;
  uint32_t fileId = 0;
  uint32_t nextId = 0;     // the trailer's (0 for a set never closed)
  int32_t start = 0;       // the earliest second its segments hold
  int32_t end = 0;         // the latest
  int32_t from = 0;        // its first frame's second, where a play of it begins
  bool closed = false;      // the index and video files end in their trailers
  std::vector<SegmentSummary> segments;  // in file order
};

// Reads one set; false when the reader does not take it, or `stop` held
// before it was read.
bool ReadSetSummary(const std::string& idxPath, SetSummary* out, const RecStop& stop = {});

// Summaries of a folder's sets, in directory order, at most kMaxScannedSets.
// A set is read again only when its .idx or .vid changed size or time. With
// `stop` holding, the scan ends early with what it read (and forgets
// nothing it knew).
class CSetSummaryCache {
 public:
  std::vector<std::shared_ptr<const SetSummary>> Scan(const std::string& folder, const RecStop& stop = {});
  // Sets read (not taken from the cache) by the last Scan.
  int LastReads() const { return m_nReads; }

 private:
  struct Stamp {
    uint64_t idxSize = 0, vidSize = 0;
    int64_t idxTime = 0, vidTime = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct Entry {
    Stamp stamp;
    std::shared_ptr<const SetSummary> summary;  // null: the reader refused it
  };
  std::mutex m_lock;  // one scan at a time
  std::map<std::string, Entry> m_entries;
  int m_nReads = 0;
};
// The program's one cache.
CSetSummaryCache& LocalSetCache();

// ---- The month calendar ----

// The marks of one year: bit k of marks[m][d] when a segment of kind k
// (0-7) covers day d + 1 of month m + 1; each day's segments, per channel
// where the segment has event channels.
struct LocalYearMarks {
  int year = 0;  // the year asked, once a segment touches it; else 0
  std::array<std::array<uint8_t, 31>, 12> marks{};
  std::array<std::array<DaySegmentList, 31>, 12> days;
  // A month with any mark, and a day that the calendar offers (kinds 0-5).
  bool MonthMarked(int month) const;
  bool DayMarked(int month, int day) const { return (marks[size_t(month)][size_t(day)] & 0x3F) != 0; }
};
void MarkYear(const std::vector<std::shared_ptr<const SetSummary>>& sets, int year, LocalYearMarks* out);

// ---- The event panel ----

struct LocalEvent {
  uint8_t kind = 0;     // 1, 2 or 4
  int32_t ordinal = 0;  // among the events of its kind, in table order
  int32_t start = 0;
  int32_t end = 0;
  int32_t from = 0;     // where its play begins (SegmentSummary::from)
  std::string name;     // the set holding it
};
struct LocalEventTable {
  std::vector<LocalEvent> events;  // sets by earliest start, blocks in file order
  std::array<int, 3> counts{};     // kinds 1, 2, 4
  int Count(int kind) const;
  // The rows of a kind, newest first (the table read backwards).
  std::vector<const LocalEvent*> Rows(int kind) const;
  const LocalEvent* Find(int kind, int ordinal) const;
};
LocalEventTable ExtractLocalEvents(const std::vector<std::shared_ptr<const SetSummary>>& sets);
// The filter an opened panel shows: the origin's kind when it came from the
// event panel (1, 2, 4; others 1), else the first kind with events.
int FirstEventKind(const LocalEventTable& t, const LocalPlayOrigin& origin);

// ---- The file list ----

struct FileListEntry {
  std::string name;
  int32_t ordinal = 0;  // position after sorting by start
  int32_t start = 0;
  int32_t end = 0;
  int32_t from = 0;     // where its play begins (SetSummary::from)
};
// Sorted by start; rows show them newest first (row = count - ordinal - 1).
std::vector<FileListEntry> BuildFileList(const std::vector<std::shared_ptr<const SetSummary>>& sets);

// ---- Shared rules ----

// A selection of a list whose rows run newest first: the entry's ordinal for
// a row, and back.
inline int OrdinalOfRow(int count, int row) { return count - row - 1; }

// "yyyy-mm-dd hh:mm:ss" in the order of the date format (0 y-m-d, 1 m-d-y,
// 2 d-m-y); a negative time counts as 0; another format gives "".
std::string FormatLocalTime(int32_t t, int dateFormat);

// Whether a running play list still has something at or after t: a node
// that starts or ends after it, or lies wholly in second t. A Play at a
// time past every node starts nothing (and says so).
bool PlayListReaches(const CPlayList& list, int32_t t);

// The panel a reopened Search strip shows first.
enum class LocalPanel { kDateTime, kEvent, kCalendar, kTimeLine, kBookmark, kFileList };
LocalPanel FirstLocalPanel(bool bookmarkMode, bool playerMode, const LocalPlayOrigin& origin);

}  // namespace vidarc
