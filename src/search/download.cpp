/*
 * Holds the download cycle's rules as plain functions plus one state holder, so a panel only
 * gathers its range and acts on the results. DownloadCycle::OnCalculate keeps the encoded bytes of
 * the range it asks for. OnBackupSizeInfo accepts one answer only while the panel's range still
 * encodes to those bytes, and that answer sets the label, Calculate and Backup. Pressing Backup
 * then goes through CheckBackup, CheckBaseName and PlanBackupStart; the first and last of these
 * read the cycle's stored state.
 */
#include "search/download.h"

#include <climits>
#include <cstdio>

#include "net/recformat.h"
#include "util/bytes.h"

namespace vidarc {

namespace {

// Saturates instead of wrapping: any value above INT_MAX becomes INT_MAX, so a huge figure never
// turns negative.
int ClampToInt(uint64_t v) { return v > uint64_t(INT_MAX) ? INT_MAX : int(v); }

}  // namespace

// The first open panel in the order date and time, event, time range gets the answer; with none
// open there is nothing.
std::optional<DownloadPanel> FirstSizePanel(bool dateTimeOpen, bool eventOpen, bool timeRangeOpen) {
  if (dateTimeOpen) return DownloadPanel::kDateTime;
  if (eventOpen) return DownloadPanel::kEvent;
  if (timeRangeOpen) return DownloadPanel::kTimeRange;
  return std::nullopt;
}

std::optional<uint32_t> TransOnAckSize(const uint8_t* payload, size_t length) {
  if (payload == nullptr || length != 4) return std::nullopt;
  return GetBE32(payload);
}

TransOnRefusal ParseTransOnNack(const uint8_t* payload, size_t length) {
  TransOnRefusal r;
  // Fewer than 4 bytes leave both fields empty; any length of 4 or more other than exactly 12
  // gives the reason alone.
  if (payload == nullptr || length < 4) return r;
  r.reason = int32_t(GetBE32(payload));
  if (length == 12) r.space = SpaceFigures{ClampToInt(GetBE32(payload + 4)), ClampToInt(GetBE32(payload + 8))};
  return r;
}

SizeText MakeSizeText(uint32_t sizeKB) {
  SizeText s;
  char buf[48];
  // Example: 1023 KB gives "1023 KByte"; 1536 KB gives value 1 and "1 MByte", because the division
  // drops the remainder.
  if (sizeKB < 1024) {
    s.value = int(sizeKB);
    s.inMB = 0;
    std::snprintf(buf, sizeof buf, "%d KByte", s.value);
  } else {
    s.value = int(sizeKB / 1024);
    s.inMB = 1;
    std::snprintf(buf, sizeof buf, "%d MByte", s.value);
  }
  s.text = buf;
  return s;
}

SpaceCheck CheckFreeSpace(uint32_t sizeKB, std::optional<uint64_t> freeBytes) {
  // At most 2^42 bytes to download: the sum cannot overflow.
  const uint64_t sizeBytes = uint64_t(sizeKB) * 1024;
  // An empty free figure counts as 0 bytes, so such a drive never has enough room.
  const uint64_t free = freeBytes.value_or(0);
  SpaceCheck c;
  c.enough = free >= sizeBytes + kKeepFreeBytes;
  // Rounded up: 1025 KB is 1049600 bytes, and (1049600 + 1048575) / 1048576 gives 2.
  c.requiredMB = ClampToInt((sizeBytes + kMiB - 1) / kMiB);
  // Example: with 50 MiB free and a 2048 KB download, the check fails with required 2 and
  // available -50, which is the shortfall against the reserve.
  c.availableMB = free >= kKeepFreeBytes ? ClampToInt((free - kKeepFreeBytes) / kMiB)
                                         : -int((kKeepFreeBytes - free) / kMiB);
  return c;
}

DownloadCycle::DownloadCycle(bool calculateAtOpen) : m_bCalculate(calculateAtOpen) {}

void DownloadCycle::OnRangeChanged(bool calculable) {
  m_label.clear();
  m_bCalculate = calculable;
  m_bBackup = false;
  m_nSizeKB = 0;
  m_nSizeValue = 0;
  m_bSizeInMB = 0;
  m_asked.reset();
  m_bAnswered = false;
}

std::optional<SearchRangeBody> DownloadCycle::OnCalculate(const std::optional<SearchRangeBody>& sizeBody, bool busy) {
  if (busy || !m_bCalculate || !sizeBody) return std::nullopt;
  m_bCalculate = false;
  m_asked = EncodeSearchRangeBody(*sizeBody);
  m_bAnswered = false;
  return sizeBody;
}

SizeOutcome DownloadCycle::OnBackupSizeInfo(uint32_t sizeKB, const SearchRangeBody& current,
                                            std::optional<uint64_t> freeBytes, bool transferOn) {
  SizeOutcome out;
  // If nothing was asked, or this ask was already answered, a late or repeated answer changes
  // nothing and returns kIgnored.
  if (!m_asked || m_bAnswered) return out;
  if (*m_asked != EncodeSearchRangeBody(current)) {
    // The range moved after the ask: the size is forgotten and Calculate is enabled again.
    OnRangeChanged();
    out.answer = SizeAnswer::kStale;
    return out;
  }
  m_bAnswered = true;
  const SizeText text = MakeSizeText(sizeKB);
  m_nSizeKB = sizeKB;
  m_nSizeValue = text.value;
  m_bSizeInMB = text.inMB;
  out.space = CheckFreeSpace(sizeKB, freeBytes);
  // The size stays stored, but the label is emptied, Backup goes off and Calculate comes back on
  // so the range can be sized again.
  if (!out.space.enough) {
    m_label.clear();
    m_bCalculate = true;
    m_bBackup = false;
    out.answer = SizeAnswer::kNoRoom;
    return out;
  }
  m_label = text.text;
  // A size of 0 keeps Calculate on and Backup off. A positive size turns Calculate off until the
  // range changes, and turns Backup on only while no download runs.
  m_bCalculate = sizeKB == 0;
  m_bBackup = sizeKB > 0 && !transferOn;
  out.answer = sizeKB > 0 ? SizeAnswer::kShown : SizeAnswer::kNothingRecorded;
  return out;
}

bool DownloadCycle::SizeServes(const SearchRangeBody& current) const {
  return m_bBackup && m_bAnswered && m_asked && *m_asked == EncodeSearchRangeBody(current);
}

DownloadRequest SizeRequest(const SearchRangeBody& body) { return {TRANS_ON_REQ, EncodeSearchRangeBody(body)}; }

DownloadRequest DataRequest(const SearchRangeBody& body) { return {TRANS_DATA_REQ, EncodeSearchRangeBody(body)}; }

BackupGate CheckBackup(const DownloadCycle& cycle, const SearchRangeBody& currentSize, bool connected,
                       bool liveBackupRuns) {
  if (!cycle.BackupEnabled()) return BackupGate::kNothing;
  // The live-backup refusal applies only while connected; without a connection the size check
  // alone decides.
  if (connected && liveBackupRuns) return BackupGate::kLiveBackupRuns;
  return cycle.SizeServes(currentSize) ? BackupGate::kAskName : BackupGate::kNothing;
}

BaseNameCheck CheckBaseName(std::string_view entered) {
  size_t cut = std::min(entered.size(), kMaxBaseName);
  // Back to the start of a character when the cut would split one.
  while (cut > 0 && cut < entered.size() && (uint8_t(entered[cut]) & 0xC0) == 0x80) --cut;
  BaseNameCheck c;
  c.name = std::string(entered.substr(0, cut));
  c.accepted = c.name.empty() || IsValidBaseName(c.name);
  return c;
}

BackupStart PlanBackupStart(const DownloadCycle& cycle, const SearchRangeBody& dataBody, std::string baseName,
                            const BackupContext& ctx, bool eventPanel) {
  BackupStart s;
  // Set before the gate, so even a refused start carries the delay before closing.
  s.closeDelayMs = eventPanel ? 0 : 50;
  if (!ctx.connected || ctx.liveBackupRuns || ctx.writerExists || ctx.transferOn || !cycle.BackupEnabled()) return s;
  s.start = true;
  s.baseName = std::move(baseName);
  s.sizeKB = cycle.SizeKB();
  s.shownSize = cycle.SizeValue();
  s.unitFlag = cycle.SizeInMB();
  s.request = DataRequest(dataBody);
  return s;
}

std::optional<DayInfoRequest> OnDownloadDayButton(CalendarModel& calendar, int day, bool busy) {
  // Only a day the calendar accepts produces a request built from its day body.
  if (!calendar.OnDayButton(day, busy)) return std::nullopt;
  return DayInfoRequest{TRANS_INFO_DAY_REQ, calendar.DayRequest()};
}

}  // namespace vidarc
