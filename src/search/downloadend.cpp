#include "search/downloadend.h"

namespace vidarc {

namespace {

constexpr size_t kMaxLine = 259;

std::string KeptLine(const DownloadEndFacts& f, const std::function<std::string(uint32_t)>& text,
                     const std::function<std::string(uint32_t)>& formatTime) {
  if (f.sets.empty() || f.wholeTo == 0) return text(kTextNothingKept);
  // Continuation sets follow on from the first: name the first and the last.
  std::string names = f.sets.front();
  if (f.sets.size() > 1) names += " - " + f.sets.back();
  return names + " " + text(kTextWholeTo) + " " + formatTime(f.wholeTo);
}

}  // namespace

bool DownloadEndedShort(uint32_t announcedKB, uint64_t receivedBytes) {
  return announcedKB > 0 && receivedBytes / 1024 + kDownloadSizeSlackKB < announcedKB;
}

std::optional<DownloadReport> PlanDownloadReport(const DownloadEndFacts& facts,
                                                 const std::function<std::string(uint32_t)>& text,
                                                 const std::function<std::string(uint32_t)>& formatTime) {
  DownloadReport r;
  if (facts.writeFailure) {
    r.code = kReportWriteFailed;
    r.lines = WriteFailureLines(*facts.writeFailure, true, text, formatTime);
    return r;
  }
  switch (facts.cause) {
    case DownloadEnd::kDone:
      if (!DownloadEndedShort(facts.announcedKB, facts.receivedBytes)) return std::nullopt;
      r.code = kReportEndedEarly;
      r.lines.push_back(text(kTextDownloadEndedEarly));
      break;
    case DownloadEnd::kNoData:
      r.code = kReportNoData;
      r.lines.push_back(text(kTextDownloadNoData));
      break;
    case DownloadEnd::kRecorderFailed:
      r.code = kReportRecorderFailed;
      r.lines.push_back(text(kTextDownloadFailed));
      break;
    case DownloadEnd::kConnectionLost:
      r.code = kReportConnectionLost;
      r.lines.push_back(text(kTextDownloadCut));
      break;
    case DownloadEnd::kStopped:
      r.code = kReportStopped;
      r.lines.push_back(text(kTextDownloadStopped));
      break;
  }
  r.lines.push_back(KeptLine(facts, text, formatTime));
  for (std::string& l : r.lines)
    if (l.size() > kMaxLine) l.resize(kMaxLine);
  return r;
}

std::optional<DownloadReport> DownloadReportQueue::Next(bool boxOpen) {
  if (boxOpen || m_reports.empty()) return std::nullopt;
  DownloadReport r = std::move(m_reports.front());
  m_reports.pop_front();
  return r;
}

}  // namespace vidarc
