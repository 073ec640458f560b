/*
 * Turns the facts of an ended download into at most one status report, and holds reports until no
 * box is open. A write failure outranks whatever the connection saw. Otherwise the cause is looked
 * up in a table that pairs it with a code and a first line, and KeptLine adds the line naming the
 * sets and how far they are whole.
 */
#include "search/downloadend.h"

#include <algorithm>
#include <iterator>

namespace vidarc {

namespace {

constexpr size_t kMaxLine = 259;

std::string KeptLine(const DownloadEndFacts& f, const std::function<std::string(uint32_t)>& text,
                     const std::function<std::string(uint32_t)>& formatTime) {
  // No sets, or a wholeTo of 0, both count as nothing kept.
  if (f.sets.empty() || f.wholeTo == 0) return text(kTextNothingKept);
  // Continuation sets follow on from the first: name the first and the last.
  std::string names = f.sets.front();
  if (f.sets.size() > 1) names += " - " + f.sets.back();
  return names + " " + text(kTextWholeTo) + " " + formatTime(f.wholeTo);
}

}  // namespace

bool DownloadEndedShort(uint32_t announcedKB, uint64_t receivedBytes) {
  // Received bytes are truncated to whole KB before the slack is added. With 1000 KB announced,
  // 999 * 1024 bytes counts as whole (999 + 1 is not below 1000), while 998 * 1024 + 500 bytes is
  // short.
  return announcedKB > 0 && receivedBytes / 1024 + kDownloadSizeSlackKB < announcedKB;
}

std::optional<DownloadReport> PlanDownloadReport(const DownloadEndFacts& facts,
                                                 const std::function<std::string(uint32_t)>& text,
                                                 const std::function<std::string(uint32_t)>& formatTime) {
  DownloadReport r;
  if (facts.writeFailure) {
    r.code = kReportWriteFailed;
    // These lines are returned as WriteFailureLines builds them, without the length cut applied
    // below.
    r.lines = WriteFailureLines(*facts.writeFailure, true, text, formatTime);
    return r;
  }
  // Each way a download ends: its report code and the line that says why.
  struct Ending {
    DownloadEnd cause;
    unsigned code;
    uint32_t textId;
  };
  static constexpr Ending kEndings[] = {
      {DownloadEnd::kDone, kReportEndedEarly, kTextDownloadEndedEarly},
      {DownloadEnd::kNoData, kReportNoData, kTextDownloadNoData},
      {DownloadEnd::kRecorderFailed, kReportRecorderFailed, kTextDownloadFailed},
      {DownloadEnd::kConnectionLost, kReportConnectionLost, kTextDownloadCut},
      {DownloadEnd::kStopped, kReportStopped, kTextDownloadStopped},
  };
  // A download that ended whole needs no report.
  if (facts.cause == DownloadEnd::kDone && !DownloadEndedShort(facts.announcedKB, facts.receivedBytes))
    return std::nullopt;
  const auto e = std::find_if(std::begin(kEndings), std::end(kEndings),
                              [&](const Ending& x) { return x.cause == facts.cause; });
  // A cause missing from the table gives no report.
  if (e == std::end(kEndings)) return std::nullopt;
  r.code = e->code;
  r.lines.push_back(text(e->textId));
  r.lines.push_back(KeptLine(facts, text, formatTime));
  // Each line is cut to kMaxLine bytes.
  for (std::string& l : r.lines)
    if (l.size() > kMaxLine) l.resize(kMaxLine);
  return r;
}

std::optional<DownloadReport> DownloadReportQueue::Next(bool boxOpen) {
  // The front report is handed out and removed only while no box is open; otherwise it waits for a
  // later call.
  if (boxOpen || m_reports.empty()) return std::nullopt;
  DownloadReport r = std::move(m_reports.front());
  m_reports.pop_front();
  return r;
}

}  // namespace vidarc
