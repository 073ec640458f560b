/*
 * Parses the recorder's system-information and daylight-saving notices into fixed arrays, and
 * answers lookups by table position. Each reader checks its position against 0-63, or the entry
 * against 0-99, before indexing, so a bad index gives 0, an empty name or false. Name lookups rely
 * on TakeSysEtcInfoEx having set exValid.
 */
#include "setup/system/systemblocks.h"

#include <cstring>

namespace vidarc {

namespace {

// SYS_ETC_INFO
constexpr size_t kCamTable = 64;
// The camera pairs start after the 64 language bytes, and 64 pairs of 2 bytes put the controller
// table at 192, which ends at 320.
constexpr size_t kKbdTable = 192;
// SYS_ETC_INFO_EX
constexpr size_t kLanguageNames = 0;
// Each name table is 64 x 16 = 1024 bytes and each baud table is 64 bytes, so the offsets run 0,
// 1024, 2048, 2112 and 3136, ending at 3200.
constexpr size_t kCamNames = 1024;
constexpr size_t kCamBauds = 2048;
constexpr size_t kKbdNames = 2112;
constexpr size_t kKbdBauds = 3136;

bool InTable(int i) { return i >= 0 && i < kSysEtcEntries; }

std::string NameAt(const SysEtcSnapshot& s, size_t base, int i) {
  if (!s.exValid || !InTable(i)) return {};
  const auto* p = s.infoEx.data() + base + size_t(i) * kSysEtcNameSize;
  // A name that fills all 16 bytes has no zero, so memchr returns null and all 16 bytes are taken.
  const auto* end = static_cast<const uint8_t*>(std::memchr(p, 0, kSysEtcNameSize));
  return std::string(reinterpret_cast<const char*>(p), end ? size_t(end - p) : kSysEtcNameSize);
}

// Only the first byte of a name is tested: with names at 0 and 2 and none at 1, the positions
// become 1, 0 and 2.
void BuildListPositions(const SysEtcSnapshot& s, size_t base, std::array<uint8_t, kSysEtcEntries>& out) {
  out.fill(0);
  uint8_t next = 1;
  for (int p = 0; p < kSysEtcEntries; ++p)
    if (s.infoEx[base + size_t(p) * kSysEtcNameSize] != 0) out[size_t(p)] = next++;
}

}  // namespace

void TakeSysEtcInfo(SysEtcSnapshot& s, const uint8_t* payload, size_t length) {
  s.info.fill(0);
  if (payload && length == kSysEtcInfoSize) std::memcpy(s.info.data(), payload, kSysEtcInfoSize);
}

void TakeSysEtcInfoEx(SysEtcSnapshot& s, const uint8_t* payload, size_t length) {
  s.infoEx.fill(0);
  s.exValid = false;
  s.camListPos.fill(0);
  s.kbdListPos.fill(0);
  if (!payload || length != kSysEtcInfoExSize) return;
  std::memcpy(s.infoEx.data(), payload, kSysEtcInfoExSize);
  s.exValid = true;
  BuildListPositions(s, kCamNames, s.camListPos);
  BuildListPositions(s, kKbdNames, s.kbdListPos);
}

uint8_t LanguageTableEntry(const SysEtcSnapshot& s, int position) {
  return InTable(position) ? s.info[size_t(position)] : 0;
}

std::string RecorderLanguageName(const SysEtcSnapshot& s, int position) {
  return NameAt(s, kLanguageNames, position);
}

std::string RecorderProtocolName(const SysEtcSnapshot& s, PtzTable table, int p) {
  return NameAt(s, table == PtzTable::kCamera ? kCamNames : kKbdNames, p);
}

uint8_t ProtocolNameCode(const SysEtcSnapshot& s, PtzTable table, int p) {
  if (!InTable(p)) return 0;
  // Each pair is two bytes with the name code first, so camera protocol 3 reads byte 64 + 6 = 70
  // and its baud count would be byte 71.
  return s.info[(table == PtzTable::kCamera ? kCamTable : kKbdTable) + 2 * size_t(p)];
}

uint8_t ReportedBaudCount(const SysEtcSnapshot& s, PtzTable table, int p) {
  if (!InTable(p)) return 0;
  if (s.exValid) return s.infoEx[(table == PtzTable::kCamera ? kCamBauds : kKbdBauds) + size_t(p)];
  return s.info[(table == PtzTable::kCamera ? kCamTable : kKbdTable) + 2 * size_t(p) + 1];
}

// ---- Preset daylight-saving rules -------------------------------------------

void TakeDstInfo(DstInfoTable& t, const uint8_t* payload, size_t length) {
  if (payload && length == kDstInfoSize) std::memcpy(t.bytes.data(), payload, kDstInfoSize);
}

bool ValidRulePoint(const DstRulePoint& p) {
  return p.month >= 0 && p.month <= 11 && p.week >= 0 && p.week <= 4 && p.weekday >= 0 && p.weekday <= 6 &&
         p.hour >= 0 && p.hour <= 23 && p.minute >= 0 && p.minute <= 59;
}

bool DstInfoEntry(const DstInfoTable& t, int entry, DstPresetRule& out) {
  if (entry < 0 || entry >= kDstInfoEntries) return false;
  // The first 4 bytes come before the entries, so entry 2 starts at 4 + 2 x 12 = 28, and only the
  // first 10 bytes of an entry are read.
  const uint8_t* e = t.bytes.data() + 4 + size_t(entry) * kDstInfoEntrySize;
  const DstPresetRule rule{{e[0], e[1], e[2], e[3], e[4]}, {e[5], e[6], e[7], e[8], e[9]}};
  if (!ValidRulePoint(rule.start) || !ValidRulePoint(rule.end)) return false;
  out = rule;
  return true;
}

bool DstPresetOfMode(const DstInfoTable& t, int mode, DstPresetRule& out) {
  // Mode 2 reads entry 0 and mode 29 reads entry 27.
  if (mode < kFirstPresetMode || mode > kLastDstMode) return false;
  return DstInfoEntry(t, mode - kFirstPresetMode, out);
}

}  // namespace vidarc
