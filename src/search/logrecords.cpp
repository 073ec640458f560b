/*
 * Cuts a LOG_INFO_ACK reply into records of 256-byte blocks and decides which panel lists which
 * record. SplitLogRecords reads the record size once from the reply and copies the leading bytes
 * of each record into a RemoteLogRecord, whose accessors check every offset against the block.
 * MakeLogTable wraps the result so it can be shared. LowestSetBit picks a record's type or
 * sub-type, HidesOperationSubType and LogPanelLists apply the viewer's limits, and ListLogRows
 * walks the table from its end to give a panel its rows.
 */
#include "search/logrecords.h"

#include <algorithm>
#include <cstring>

#include "util/bytes.h"

namespace vidarc {

RemoteLogRecord::RemoteLogRecord(const uint8_t* data, size_t size) {
  // A size over 256 is cut to 256, so a 300-byte record keeps bytes 0-255; bytes past a shorter
  // size stay zero from the block's initializer.
  if (data != nullptr) std::memcpy(m_block.data(), data, std::min(size, kLogBlockSize));
}

uint32_t RemoteLogRecord::BE32At(size_t offset) const {
  // offset <= 252 keeps all four bytes inside the block, and kLogBlockSize - 4 cannot wrap.
  return offset <= kLogBlockSize - 4 ? GetBE32(m_block.data() + offset) : 0;
}

std::string RemoteLogRecord::TextAt(size_t offset, size_t maxBytes) const {
  // Returning here first keeps kLogBlockSize - offset from wrapping below.
  if (offset >= kLogBlockSize) return {};
  const size_t limit = std::min(maxBytes, kLogBlockSize - offset);
  const uint8_t* p = m_block.data() + offset;
  const void* nul = std::memchr(p, 0, limit);
  // Without a zero byte the text runs to the limit; offset 208 with maxBytes 32 takes up to 32
  // bytes.
  const size_t n = nul ? size_t(static_cast<const uint8_t*>(nul) - p) : limit;
  return std::string(reinterpret_cast<const char*>(p), n);
}

std::vector<RemoteLogRecord> SplitLogRecords(const uint8_t* reply, size_t length) {
  std::vector<RemoteLogRecord> out;
  if (reply == nullptr || length < 8) return out;
  // The size comes from bytes 4-7 of the first record only, and every record is taken to have that
  // size.
  const uint32_t size = GetBE32(reply + 4);
  if (size == 0) return out;
  // Only whole records are taken: a length of 1000 with a size of 300 gives 3 records, and the
  // last 100 bytes are dropped, so no read passes the reply's end.
  const size_t count = std::min(length / size, kMaxLogRecords);
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) out.emplace_back(reply + i * size, size);
  return out;
}

LogTable MakeLogTable(std::vector<RemoteLogRecord> records) {
  return std::make_shared<const std::vector<RemoteLogRecord>>(std::move(records));
}

int LowestSetBit(uint32_t bits, int lastBit) {
  // b < 32 keeps the shift defined when lastBit is 32 or more.
  for (int b = 0; b <= lastBit && b < 32; ++b)
    if (bits & (1u << b)) return b;
  return -1;
}

std::optional<LogType> LowestLogType(const RemoteLogRecord& r) {
  const int b = LowestSetBit(r.TypeBits(), 4);
  if (b < 0) return std::nullopt;
  // Type bits 0-4 map one to one onto LogType's values.
  return LogType(b);
}

bool HasLogType(const RemoteLogRecord& r, LogType t) { return (r.TypeBits() & (1u << int(t))) != 0; }

LogViewer MakeLogViewer(bool connected, bool newerFirmware, int userSlot) {
  LogViewer v;
  // A disconnected viewer is never newer, so it gets the older recorder's rules whatever the
  // firmware flag says.
  v.newer = connected && newerFirmware;
  v.firstAccount = userSlot == 0;
  return v;
}

bool HidesOperationSubType(int subType, const LogViewer& v) {
  // For example, sub-type 14 is hidden on an older recorder, shown to a newer recorder's first
  // account, and hidden again for its other accounts.
  if (!v.newer) return subType >= kOpCameraName;
  if (v.firstAccount) return subType == kOpBackup;
  return subType == kOpPassword || subType == kOpUserSetup || subType == kOpBackup || subType >= kOpCameraName;
}

namespace {

// The sub-type of the hiding rule: 0 when no bit is set.
int HidingSubType(const RemoteLogRecord& r) { return std::max(LowestSetBit(r.SubtypeBits(), 31), 0); }

}  // namespace

bool LogPanelLists(LogPanelKind panel, const RemoteLogRecord& r, const LogViewer& v) {
  switch (panel) {
    case LogPanelKind::kAll: {
      // An All row is judged by its lowest type bit, so a record with bits 1 and 2 set counts as a
      // record entry and its operation sub-type is never checked.
      const auto type = LowestLogType(r);
      if (type == LogType::kRecord) return !v.Restricted();
      if (type == LogType::kOperation) return !HidesOperationSubType(HidingSubType(r), v);
      // Power, client and event entries, and records with no type bit among 0-4, are listed in
      // every view.
      return true;
    }
    case LogPanelKind::kPower: return HasLogType(r, LogType::kPower);
    case LogPanelKind::kRecord: return HasLogType(r, LogType::kRecord) && !v.Restricted();
    case LogPanelKind::kOperation:
      return HasLogType(r, LogType::kOperation) && !HidesOperationSubType(HidingSubType(r), v);
    case LogPanelKind::kClient: return HasLogType(r, LogType::kClient);
    case LogPanelKind::kEvent: return HasLogType(r, LogType::kEvent);
    case LogPanelKind::kArchive:
      // Archive tests bit 9 directly, not the lowest sub-type bit, so a first-account record with
      // sub-type bits 2 and 9 is listed both here and in the Operation panel.
      return v.newer && v.firstAccount && HasLogType(r, LogType::kOperation) && (r.SubtypeBits() & (1u << kOpBackup));
  }
  return false;
}

std::vector<int> ListLogRows(LogPanelKind panel, std::span<const RemoteLogRecord> records, const LogViewer& v) {
  std::vector<int> rows;
  // Walks from the last index down, so later records get the first rows; `i-- > 0` stops after
  // index 0 without wrapping the unsigned counter, even for an empty span.
  for (size_t i = records.size(); i-- > 0;)
    if (LogPanelLists(panel, records[i], v)) rows.push_back(int(i));
  return rows;
}

}  // namespace vidarc
