#pragma once
// How a download ended and what the operator is told. A download that the
// recorder finished says nothing; every other ending is reported in a status
// box of its own that names the set and how far it is whole, and never reads
// as success. A refusal by the recorder keeps its own reason box, which
// comes first: the report waits while any box is open.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "recordings/recwriter.h"

namespace vidarc {

// How the connection saw the download end.
enum class DownloadEnd {
  kDone,             // TRANS_ON_DONE
  kRecorderFailed,   // TRANS_ON_FAIL (its reason box is posted apart)
  kConnectionLost,   // the connection went while data was still coming
  kStopped,          // the strip's Stop, or the program stopped it
  kNoData,           // no usable data came for the watch's time
};

// The status kind of the report and its codes.
constexpr unsigned kDownloadReportKind = 23;
enum DownloadReportCode : unsigned {
  kReportStopped = 0,
  kReportConnectionLost = 1,
  kReportRecorderFailed = 2,
  kReportWriteFailed = 3,
  kReportNoData = 4,
  kReportEndedEarly = 5,  // TRANS_ON_DONE before the announced size arrived
};

// Texts of the report.
constexpr uint32_t kTextDownloadStopped = 5960;
constexpr uint32_t kTextDownloadCut = 5961;
constexpr uint32_t kTextDownloadFailed = 5962;
constexpr uint32_t kTextNothingKept = 5963;
constexpr uint32_t kTextWholeTo = 5957;
constexpr uint32_t kTextDownloadNoData = 5964;
constexpr uint32_t kTextDownloadEndedEarly = 5965;

// The recorder announces a download's size in whole KB, rounded its own
// way: a download whose data falls short of it by no more than this still
// counts as whole.
constexpr uint32_t kDownloadSizeSlackKB = 1;
// Whether `receivedBytes` of TRANS_DATA fall short of `announcedKB` (0: no
// size known, never short).
bool DownloadEndedShort(uint32_t announcedKB, uint64_t receivedBytes);

// How long a download may go without a usable record before it ends, in
// line with the silence a connection may keep.
constexpr int kDownloadNoDataLimitMs = 60000;

// The watch over a download's data: it counts as stalled when the number of
// usable records (written to the set) has not grown for the limit since the
// start or the last growth. User-interface thread.
class DownloadDataWatch {
 public:
  using Clock = std::chrono::steady_clock;
  void Start(Clock::time_point now) {
    m_usable = 0;
    m_since = now;
  }
  bool Stalled(uint64_t usable, Clock::time_point now, std::chrono::milliseconds limit) {
    if (usable != m_usable) {
      m_usable = usable;
      m_since = now;
      return false;
    }
    return now - m_since >= limit;
  }

 private:
  uint64_t m_usable = 0;
  Clock::time_point m_since{};
};

struct DownloadEndFacts {
  DownloadEnd cause = DownloadEnd::kDone;
  // A failed write ends the writing whatever the connection saw.
  std::optional<RecWriteFailure> writeFailure;
  std::vector<std::string> sets;  // the sets written, in order
  uint32_t wholeTo = 0;           // recorder seconds of the last frame kept, 0 none
  uint32_t announcedKB = 0;       // the size answer's, 0 unknown
  uint64_t receivedBytes = 0;     // TRANS_DATA bytes the writer took
};

struct DownloadReport {
  unsigned kind = kDownloadReportKind;
  unsigned code = 0;
  std::vector<std::string> lines;  // 2 or 3, each at most 259 characters
};

// The report of an ending (none for a finished download, but one that the
// recorder finished short of its announced size): the ending's
// line, then the set(s) and how far they are whole ("<set> <text 5957>
// <time>", text 5963 when nothing was kept); a failed write reports as the
// writers report it. `text` gives a resource text, `formatTime` a recorder
// time.
std::optional<DownloadReport> PlanDownloadReport(const DownloadEndFacts& facts,
                                                 const std::function<std::string(uint32_t)>& text,
                                                 const std::function<std::string(uint32_t)>& formatTime);

// Reports waiting for the status box to be free; user-interface thread.
class DownloadReportQueue {
 public:
  void Push(DownloadReport report) { m_reports.push_back(std::move(report)); }
  // The next report once no box is open.
  std::optional<DownloadReport> Next(bool boxOpen);
  bool Empty() const { return m_reports.empty(); }

 private:
  std::deque<DownloadReport> m_reports;
};

}  // namespace vidarc
