/*
 * Builds the summaries that the local search panels show from the recording sets in a folder, then
 * derives the calendar marks, the event table and the file list from them. Scan takes each .idx
 * file that has its companion vid file. It reuses a cached summary when both files' size and
 * modification time match, and otherwise reads the index without sound through ReadSetSummary. The
 * cache is one process-wide object under a mutex. MarkYear, ExtractLocalEvents and BuildFileList
 * work on the shared summaries; the last two order the sets by earliest start.
 */
#include "recordings/localsearch.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "recordings/playlist.h"
#include "recordings/recset.h"
#include "util/calendar.h"

namespace vidarc {

namespace {

bool HasIdxExtension(const std::string& file) {
  // At least one character must come before ".idx", so a bare ".idx" is rejected; the extension
  // match ignores case, so "A.IDX" is accepted.
  if (file.size() < 5) return false;
  const char* e = file.c_str() + file.size() - 4;
  return e[0] == '.' && std::tolower(static_cast<unsigned char>(e[1])) == 'i' &&
         std::tolower(static_cast<unsigned char>(e[2])) == 'd' && std::tolower(static_cast<unsigned char>(e[3])) == 'x';
}

bool StatFile(const std::string& path, uint64_t* size, int64_t* time) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return false;
  *size = uint64_t(st.st_size);
  *time = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

}  // namespace

bool ReadSetSummary(const std::string& idxPath, SetSummary* out, const RecStop& stop) {
  // The sound file decides nothing the panels show (which segments the
  // reader takes, their times, channels and kinds), so it is not opened:
  // on a cold disk each file opened costs a seek.
  CRecSet set;
  RecOpenOptions o;
  o.withAudio = false;
  o.stop = stop;
  if (!set.Open(idxPath, o)) return false;
  SetSummary s;
  const std::string file = std::filesystem::path(idxPath).filename().string();
  // The last four characters, ".idx", are dropped; a shorter name gives an empty name.
  s.name = file.substr(0, file.size() >= 4 ? file.size() - 4 : 0);
  s.idxPath = idxPath;
  s.codec = set.Codec();
  s.fileId = set.FileId();
  s.nextId = set.NextId();
  s.closed = set.Closed();
  for (const RecSegment& r : set.Segments()) {
    // A segment whose clock went back is shown from the earliest second it
    // holds to the latest.
    SegmentSummary g;
    g.start = r.first;
    g.end = r.last;
    g.from = r.start;
    g.channels = r.videoMask;
    g.eventMask = r.eventMask;
    g.kind = r.kind;
    // Start and end are the minimum and maximum over the segments, while from is the first
    // segment's start. For example, segments [100,200] and [50,150] give start 50 and end 200.
    if (s.segments.empty() || g.start < s.start) s.start = g.start;
    if (s.segments.empty() || g.end > s.end) s.end = g.end;
    if (s.segments.empty()) s.from = g.from;
    s.segments.push_back(g);
  }
  *out = std::move(s);
  return true;
}

std::vector<std::shared_ptr<const SetSummary>> CSetSummaryCache::Scan(const std::string& folder,
                                                                       const RecStop& stop) {
  namespace fs = std::filesystem;
  std::lock_guard<std::mutex> lock(m_lock);
  // Counts the index files actually read during this scan.
  m_nReads = 0;
  std::vector<std::shared_ptr<const SetSummary>> out;
  std::map<std::string, Entry> seen;
  std::error_code ec;
  // The loop ends on a directory error, at the last entry, or once kMaxScannedSets summaries have
  // been gathered.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end && out.size() < kMaxScannedSets;
       it.increment(ec)) {
    if (StopAsked(stop)) break;
    const std::string file = it->path().filename().string();
    if (!HasIdxExtension(file)) continue;
    const std::string path = it->path().string();
    if (path.size() > kMaxSetPath) continue;
    Stamp st;
    if (!StatFile(path, &st.idxSize, &st.idxTime)) continue;
    // A set whose vid file cannot be stat'ed is skipped, and because it is not in seen, it drops
    // out of the cache.
    if (!StatFile(CompanionPath(path, "vid"), &st.vidSize, &st.vidTime)) continue;
    Entry e;
    auto old = m_entries.find(path);
    if (old != m_entries.end() && old->second.stamp == st) {
      e = old->second;
    } else {
      ++m_nReads;
      e.stamp = st;
      SetSummary s;
      // A failed read still records the stamp with a null summary, so an unchanged set is not read
      // again on the next scan.
      if (ReadSetSummary(path, &s, stop)) e.summary = std::make_shared<const SetSummary>(std::move(s));
      // A read given up says nothing of the set.
      else if (StopAsked(stop)) break;
    }
    if (e.summary) out.push_back(e.summary);
    seen.emplace(path, std::move(e));
  }
  // A stopped scan merges what it saw into the cache instead of replacing it, so sets it did not
  // reach keep their entries.
  if (StopAsked(stop)) {
    for (auto& [path, e] : seen) m_entries[path] = std::move(e);
    return out;
  }
  // Sets that are gone are forgotten.
  m_entries = std::move(seen);
  return out;
}

CSetSummaryCache& LocalSetCache() {
  static CSetSummaryCache cache;
  return cache;
}

// ---- Calendar ----

bool LocalYearMarks::MonthMarked(int month) const {
  const int days = GetDaysInMonth(year, month);
  // The d < 31 bound keeps the index inside the day array even if the month claims more days.
  for (int d = 0; d < days && d < 31; ++d)
    if (marks[size_t(month)][size_t(d)]) return true;
  return false;
}

void MarkYear(const std::vector<std::shared_ptr<const SetSummary>>& sets, int year, LocalYearMarks* out) {
  for (auto& m : out->marks) m.fill(0);
  for (auto& m : out->days)
    for (auto& d : m) d.Clear();
  // year stays 0 unless some segment touches the requested year.
  out->year = 0;
  const int64_t first = DaysFromCivil(year, 1, 1);
  const int64_t last = DaysFromCivil(year, 12, 31);
  for (const auto& set : sets) {
    for (const SegmentSummary& g : set->segments) {
      // Negative times clamp to 0, and the day range is clipped to the year. A segment running
      // from Dec 31 into Jan 2 marks only Jan 1 and Jan 2 when the later year is asked for.
      const int64_t a = std::max<int64_t>(std::max<int32_t>(g.start, 0) / 86400, first);
      const int64_t b = std::min<int64_t>(std::max<int32_t>(g.end, 0) / 86400, last);
      if (a > b) continue;
      out->year = year;
      // Kinds 8 and above set no mark bit but still add day-list entries.
      const uint8_t bit = g.kind < 8 ? uint8_t(1u << g.kind) : 0;
      const uint32_t channels = g.channels;
      for (int64_t day = a; day <= b; ++day) {
        const DateTimeFields f = WallFields(day * 86400);
        out->marks[size_t(f.month)][size_t(f.day)] |= bit;
        DaySegmentList& list = out->days[size_t(f.month)][size_t(f.day)];
        // Without event bits the segment is one entry for all its channels; otherwise there is one
        // entry per channel, with kind 0 for channels whose event bit is clear.
        if (g.eventMask == 0) {
          list.Append(channels, g.kind, g.start, g.end);
          continue;
        }
        for (int c = 0; c < 16; ++c)
          if ((channels >> c) & 1)
            list.Append(1u << c, ((g.eventMask >> c) & 1) ? g.kind : 0, g.start, g.end);
      }
    }
  }
}

// ---- Events ----

namespace {

// Kinds 1, 2 and 4 map to slots 0 to 2; every other kind gives -1 and is not counted.
int KindSlot(int kind) { return kind == 1 ? 0 : kind == 2 ? 1 : kind == 4 ? 2 : -1; }

// Sets by their earliest start; equal starts keep directory order.
std::vector<const SetSummary*> ByStart(const std::vector<std::shared_ptr<const SetSummary>>& sets) {
  std::vector<const SetSummary*> v;
  v.reserve(sets.size());
  for (const auto& s : sets) v.push_back(s.get());
  std::stable_sort(v.begin(), v.end(), [](const SetSummary* a, const SetSummary* b) { return a->start < b->start; });
  return v;
}

}  // namespace

int LocalEventTable::Count(int kind) const {
  const int k = KindSlot(kind);
  return k < 0 ? 0 : counts[size_t(k)];
}

std::vector<const LocalEvent*> LocalEventTable::Rows(int kind) const {
  std::vector<const LocalEvent*> rows;
  // Walks from the back, so rows come out in reverse order of extraction, latest start first.
  for (auto it = events.rbegin(); it != events.rend(); ++it)
    if (it->kind == kind) rows.push_back(&*it);
  return rows;
}

const LocalEvent* LocalEventTable::Find(int kind, int ordinal) const {
  for (const LocalEvent& e : events)
    if (e.kind == kind && e.ordinal == ordinal) return &e;
  return nullptr;
}

LocalEventTable ExtractLocalEvents(const std::vector<std::shared_ptr<const SetSummary>>& sets) {
  LocalEventTable t;
  for (const SetSummary* s : ByStart(sets))
    for (const SegmentSummary& g : s->segments) {
      const int k = KindSlot(g.kind);
      // Skipped segments take no ordinal, so ordinals stay dense.
      if (k < 0 || g.start >= g.end) continue;
      LocalEvent e;
      e.kind = g.kind;
      // Ordinals count from 0 within each kind, in start order.
      e.ordinal = t.counts[size_t(k)]++;
      e.start = g.start;
      e.end = g.end;
      e.from = g.from;
      e.name = s->name;
      t.events.push_back(std::move(e));
    }
  return t;
}

int FirstEventKind(const LocalEventTable& t, const LocalPlayOrigin& origin) {
  // An event origin keeps its kind when it is one of the counted kinds, else falls back to 1.
  if (origin.active && origin.panel == kPlayPanelEvent) return KindSlot(origin.eventKind) >= 0 ? origin.eventKind : 1;
  for (int kind : {1, 2, 4})
    if (t.Count(kind)) return kind;
  return 1;
}

// ---- File list ----

std::vector<FileListEntry> BuildFileList(const std::vector<std::shared_ptr<const SetSummary>>& sets) {
  std::vector<FileListEntry> v;
  for (const SetSummary* s : ByStart(sets)) {
    FileListEntry e;
    e.name = s->name;
    e.ordinal = int32_t(v.size());
    e.start = s->start;
    e.end = s->end;
    e.from = s->from;
    v.push_back(std::move(e));
  }
  return v;
}

// ---- Shared rules ----

std::string FormatLocalTime(int32_t t, int dateFormat) {
  // Negative times clamp to 0; month and day in the fields count from 0, hence the +1.
  const DateTimeFields f = WallFields(std::max<int32_t>(t, 0));
  char buf[40];
  switch (dateFormat) {
    case 0:
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month + 1, f.day + 1, f.hour, f.minute,
                    f.second);
      break;
    case 1:
      std::snprintf(buf, sizeof buf, "%02d-%02d-%04d %02d:%02d:%02d", f.month + 1, f.day + 1, f.year, f.hour, f.minute,
                    f.second);
      break;
    case 2:
      std::snprintf(buf, sizeof buf, "%02d-%02d-%04d %02d:%02d:%02d", f.day + 1, f.month + 1, f.year, f.hour, f.minute,
                    f.second);
      break;
    default:
      // An unknown format gives an empty string.
      return {};
  }
  return buf;
}

bool PlayListReaches(const CPlayList& list, int32_t t) {
  // True when any node of the list reaches t, checked from the first node on.
  for (const PlayNode* n = list.First(); n; n = n->next)
    if (NodeReaches(*n, t)) return true;
  return false;
}

LocalPanel FirstLocalPanel(bool bookmarkMode, bool playerMode, const LocalPlayOrigin& origin) {
  if (bookmarkMode) return LocalPanel::kBookmark;
  if (playerMode) return LocalPanel::kCalendar;
  if (!origin.active) return LocalPanel::kDateTime;
  switch (origin.panel) {
    case kPlayPanelEvent: return LocalPanel::kEvent;
    case kPlayPanelTimeLine: return LocalPanel::kCalendar;
    case kPlayPanelBookmark: return LocalPanel::kBookmark;
    case kPlayPanelFileList: return LocalPanel::kFileList;
    default: return LocalPanel::kDateTime;
  }
}

}  // namespace vidarc
