// libFuzzer target: a Download folder of up to four recording sets, whatever
// their bytes, through what the local search window makes of it: the set
// summaries and their cache, the calendar's year search over the marks of
// each year, every day's segment list and its bars on the time line, the
// event table, the file list, and the play list a panel's Play builds with
// its cursor. Each result's promises are checked; a broken one traps.
//
// Input: a 3-byte head, then the sets.
//   byte 0      bits 0-1 the number of sets less one; bit 2 Play names the
//               set holding the chosen segment (else any set); bit 3 the
//               fourth set's files are named in capitals
//   byte 1      the segment Play aims at (among all, in set order)
//   byte 2      where in it: start, middle, end, one past the end, one
//               before the start (byte % 5)
//   then        per set: a 3-byte big-endian length and that many bytes,
//               one set's three files packed as recset_input.h describes
//               (the last set takes what is left)
// The sets are written as files into a folder of the fuzzer's own (under
// /dev/shm when there is one), emptied before each input.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "search/localpanels.h"
#include "recordings/localsearch.h"
#include "recordings/playlist.h"
#include "recset_input.h"
#include "search/calendarmodel.h"
#include "search/timeline.h"
#include "util/calendar.h"

using namespace vidarc;
namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "localsearch_fuzz: %s\n", what);
  __builtin_trap();
}

void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// Never freed: the exit handler that removes it runs after static objects
// are gone.
const std::string& Folder() {
  static const std::string* dir = [] {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path d = base / ("localsearch_fuzz." + std::to_string(::getpid()));
    fs::create_directories(d);
    std::atexit([] { std::error_code ec; fs::remove_all(Folder(), ec); });
    return new std::string(d.string());
  }();
  return *dir;
}

void Put(const std::string& path, const uint8_t* p, size_t n, uint64_t size) {
  const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  if (fd < 0) Fail("cannot write the folder");
  for (size_t done = 0; done < n;) {
    const ssize_t k = ::write(fd, p + done, n - done);
    if (k <= 0) Fail("cannot write the folder");
    done += size_t(k);
  }
  if (size > n && ::ftruncate(fd, off_t(size)) != 0) Fail("cannot write the folder");
  ::close(fd);
}

// One set's files: the index's head, its slot area as a hole, its tail.
void WriteSet(const std::string& base, bool capitals, const recfuzz::SetFiles& f) {
  const std::string idx = base + (capitals ? ".IDX" : ".idx");
  std::vector<uint8_t> head(f.head, f.head + f.headSize);
  if (!f.padded) head.insert(head.end(), f.tail, f.tail + f.tailSize);
  Put(idx, head.data(), head.size(), f.padded ? recfuzz::kSlotsEnd + f.tailSize : head.size());
  if (f.padded && f.tailSize) {
    const int fd = ::open(idx.c_str(), O_WRONLY);
    if (fd < 0 || ::pwrite(fd, f.tail, f.tailSize, off_t(recfuzz::kSlotsEnd)) != ssize_t(f.tailSize))
      Fail("cannot write the folder");
    ::close(fd);
  }
  Put(CompanionPath(idx, "vid"), f.vid, f.vidSize, f.vidSize);
  if (f.hasAud) Put(CompanionPath(idx, "aud"), f.aud, f.audSize, f.audSize);
}

using Sets = std::vector<std::shared_ptr<const SetSummary>>;

void CheckSummaries(const Sets& sets) {
  for (const auto& s : sets) {
    Check(s->segments.size() <= kIndexSlots, "more segments than index slots");
    Check(s->codec != RecCodec::kNone, "a set without a codec");
    int32_t lo = 0, hi = 0;
    for (size_t i = 0; i < s->segments.size(); ++i) {
      const SegmentSummary& g = s->segments[i];
      Check(g.start <= g.end, "a segment ending before it starts");
      lo = i ? std::min(lo, g.start) : g.start;
      hi = i ? std::max(hi, g.end) : g.end;
    }
    Check(lo == s->start && hi == s->end, "set bounds are not its segments'");
  }
}

// The marks of one year against the segments that made them.
void CheckYear(const Sets& sets, int year, const LocalYearMarks& m) {
  const int64_t first = DaysFromCivil(year, 1, 1), last = DaysFromCivil(year, 12, 31);
  bool touched = false;
  std::array<std::array<uint8_t, 31>, 12> want{};
  for (const auto& s : sets)
    for (const SegmentSummary& g : s->segments) {
      const int64_t a = std::max<int64_t>(std::max<int32_t>(g.start, 0) / 86400, first);
      const int64_t b = std::min<int64_t>(std::max<int32_t>(g.end, 0) / 86400, last);
      if (a > b) continue;
      touched = true;
      for (int64_t day = a; day <= b; ++day) {
        const DateTimeFields f = WallFields(day * 86400);
        if (g.kind < 8) want[size_t(f.month)][size_t(f.day)] |= uint8_t(1u << g.kind);
      }
    }
  Check(m.year == (touched ? year : 0), "the year is marked without a segment in it");
  Check(m.marks == want, "a day's marks are not its segments' kinds");
  const YearMarks y = CalendarMarks(m);
  for (int mo = 0; mo < 12; ++mo) {
    const int days = GetDaysInMonth(year, mo);
    for (int d = 0; d < 31; ++d) {
      const DaySegmentList& list = m.days[size_t(mo)][size_t(d)];
      Check(d < days || list.Count() == 0, "segments on a day the month lacks");
      Check(!y.days[size_t(mo)][size_t(d)] || y.months[size_t(mo)], "a marked day in an unmarked month");
      int n = 0;
      for (const DaySegmentNode* p = list.Head(); p; p = p->next) {
        Check(p->start <= p->end, "a day's node ends before it starts");
        Check(int64_t(std::max<int32_t>(p->start, 0)) / 86400 <= first + 366 &&
                  int64_t(std::max<int32_t>(p->end, 0)) / 86400 >= first,
              "a day's node outside its year");
        ++n;
      }
      Check(n == list.Count(), "a day list miscounts");
      if (list.Count() == 0) continue;
      // The time line over the day: a copy as the play origin keeps it, the
      // bars of one paint.
      const DaySegmentList copy(list);
      Check(copy.Count() == list.Count(), "a copied day list lost nodes");
      const std::vector<BarSource> sources = LocalBarSources(copy);
      for (const BarSource& b : sources) Check(b.marker >= 0 && b.marker <= 5, "a bar with no marker");
      TimeLineChart chart(kTimeLineRight);
      for (const ChartBar& bar : chart.Bars(sources, DayStartTime(year, mo, d)))
        Check(bar.row >= 0 && bar.row < kChartRows && bar.x1 <= bar.x2, "a bar outside the chart");
    }
  }
}

void CheckEvents(const Sets& sets) {
  const LocalEventTable t = ExtractLocalEvents(sets);
  size_t total = 0;
  for (int kind : {1, 2, 4}) {
    const auto rows = t.Rows(kind);
    Check(int(rows.size()) == t.Count(kind), "event rows and count differ");
    total += rows.size();
    for (size_t r = 0; r < rows.size(); ++r) {
      const LocalEvent* e = rows[r];
      Check(e->kind == kind && e->start < e->end, "an event row of another kind or no length");
      Check(e->ordinal == OrdinalOfRow(int(rows.size()), int(r)), "event rows are not newest first");
      Check(t.Find(kind, e->ordinal) == e, "an event row is not found by its ordinal");
    }
  }
  Check(total == t.events.size(), "events of kinds the panel does not list");
  LocalPlayOrigin origin;
  const int k = FirstEventKind(t, origin);
  Check(k == 1 || k == 2 || k == 4, "the panel opens on no kind");
}

void CheckFileList(const Sets& sets) {
  const std::vector<FileListEntry> v = BuildFileList(sets);
  Check(v.size() == sets.size(), "the file list drops sets");
  for (size_t i = 0; i < v.size(); ++i) {
    Check(v[i].ordinal == int32_t(i), "file list ordinals out of order");
    Check(i == 0 || v[i - 1].start <= v[i].start, "the file list is not by start");
    Check(!FormatLocalTime(v[i].start, 0).empty(), "a start without a text");
  }
}

// Play at a time of one segment, as a panel's WM_LOCAL_PLAY asks.
void CheckPlay(const Sets& sets, uint8_t flags, uint8_t pick, uint8_t where) {
  std::vector<std::pair<const SetSummary*, const SegmentSummary*>> all;
  for (const auto& s : sets)
    for (const SegmentSummary& g : s->segments) all.push_back({s.get(), &g});
  PlayRequest req;
  if (!all.empty()) {
    const auto [s, g] = all[pick % all.size()];
    const int64_t at[5] = {g->start, g->start + (int64_t(g->end) - g->start) / 2, g->end, int64_t(g->end) + 1,
                           int64_t(g->start) - 1};
    req.playFrom = int32_t(std::clamp<int64_t>(at[where % 5], INT32_MIN, INT32_MAX));
    if (flags & 4) std::snprintf(req.baseName, sizeof req.baseName, "%s", s->name.c_str());
  }
  CPlayList list;
  const bool ok = BuildPlayList(Folder(), req, &list);
  Check(ok == (list.m_pPlayHead != nullptr), "a play list without a cursor, or a cursor without one");
  if (!ok) {
    Check(list.First() == nullptr, "a refused play list keeps nodes");
    return;
  }
  bool cursorInList = false;
  const PlayNode* prev = nullptr;
  for (const PlayNode* n = list.First(); n; prev = n, n = n->next) {
    Check(n->prev == prev, "the play list's back links are broken");
    Check(n->vidFirst <= n->vidEnd && n->audFirst <= n->audEnd, "a node's records run backwards");
    Check(n->intoNext == (n->next && n->next->fromPrevious), "continuation flags of neighbours differ");
    cursorInList |= n == list.m_pPlayHead;
  }
  Check(cursorInList, "the cursor is not a node of the list");
  Check(PlayListReaches(list, req.playFrom) || req.baseName[0], "a cursor before nothing to play");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const std::string& dir = Folder();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove(e.path(), ec);
  const uint8_t flags = data[0];
  const int count = 1 + (flags & 3);
  const uint8_t* p = data + 3;
  size_t left = size - 3;
  for (int i = 0; i < count && left > 0; ++i) {
    size_t n = left;
    if (i + 1 < count && left >= 3) {
      n = std::min(left - 3, size_t(p[0]) << 16 | size_t(p[1]) << 8 | p[2]);
      p += 3;
      left -= 3;
    }
    const recfuzz::SetFiles f = recfuzz::Unpack(p, n);
    if (f.ok) WriteSet(dir + "/s" + std::to_string(i), i == 3 && (flags & 8), f);
    p += n;
    left -= n;
  }

  CSetSummaryCache cache;
  const Sets sets = cache.Scan(dir);
  CheckSummaries(sets);
  // Reopening with nothing changed reads nothing and gives the same sets.
  const Sets again = cache.Scan(dir);
  Check(cache.LastReads() == 0 && again == sets, "an unchanged folder is read again");

  // The calendar's search from three clocks, and every year a segment
  // touches (the first few).
  std::set<int> years;
  for (const auto& s : sets)
    for (const SegmentSummary& g : s->segments)
      for (int32_t t : {g.start, g.end})
        if (years.size() < 4) years.insert(WallFields(std::max<int32_t>(t, 0)).year);
  LocalYearMarks marks;
  for (int year : years) {
    MarkYear(sets, year, &marks);
    CheckYear(sets, year, marks);
  }
  for (int clock : {1999, 2020, 2040}) {
    CalendarModel model([&](int year) {
      MarkYear(sets, year, &marks);
      return CalendarMarks(marks);
    });
    const bool found = model.Open(clock);
    Check(found == !model.NoRecordings(), "the calendar's search and its no-data flag disagree");
    Check(model.ShownYear() >= 2000 && model.ShownYear() <= 2037, "the calendar shows a year past its list");
  }
  CheckEvents(sets);
  CheckFileList(sets);
  CheckPlay(sets, flags, data[1], data[2]);

  // One set changed: that one is read again, the others come from the cache.
  if (!sets.empty()) {
    const std::string vid = CompanionPath(sets.front()->idxPath, "vid");
    const int fd = ::open(vid.c_str(), O_WRONLY | O_APPEND);
    if (fd >= 0) {
      const uint8_t zero = 0;
      if (::write(fd, &zero, 1) != 1) Fail("cannot write the folder");
      ::close(fd);
      const Sets changed = cache.Scan(dir);
      Check(cache.LastReads() == 1, "a changed set is not read again alone");
      CheckSummaries(changed);
    }
  }
  return 0;
}
