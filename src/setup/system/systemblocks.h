#pragma once
// What the System pages read of the recorder besides the configuration
// record: facts of the session (hello record, login), the two
// system-information blocks (SYS_ETC_INFO and
// SYS_ETC_INFO_EX: languages and PTZ protocols) with the list positions
// built from them, and the preset daylight-saving rules (DST_INFO).
//
// The connection receives these notices on its receive thread and keeps one
// copy of each under its lock; a page takes a copy (these plain values) when
// it opens and whenever the connection says a notice came again, and reads
// only its copy. Nothing here is shared between threads.
//
// Everything from the recorder is untrusted: a notice of the wrong size is
// not taken, names are read within their 16 bytes, and a preset rule whose
// fields lie outside their ranges is no rule.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "net/protocol.h"

namespace vidarc {

// ---- The session --------------------------------------------------------------

// What the connection knows of the session that the System pages read. The
// pages take a std::optional of it: nullopt when there is no connection
// object (the pages then take their defaults: 16 rows, no login facts).
struct SessionFacts {
  uint8_t channelNum = 16;       // the hello's channel_num as kept: 4, 8 or 16
  uint8_t productMinorVer = 0;   // the hello's product_minor_ver
  int loginUser = 0;             // the logged-in account's slot (m_nUserSlot)
  bool freePasswords = false;    // hello byte 16 bit 0x40 (m_bFreePasswords)
};
using Session = std::optional<SessionFacts>;

// ---- System information ----------------------------------------------------------

constexpr int kSysEtcEntries = 64;
constexpr size_t kSysEtcNameSize = 16;

enum class PtzTable { kCamera, kController };

struct SysEtcSnapshot {
  // SYS_ETC_INFO: 64 language-table bytes, then the camera and the
  // controller protocol tables of 64 (name code, baud count) pairs. All zero
  // until a notice of exactly 320 bytes came.
  std::array<uint8_t, kSysEtcInfoSize> info{};
  // SYS_ETC_INFO_EX: 64 language names, 64 camera protocol names, 64 camera
  // baud counts, 64 controller names, 64 controller baud counts.
  std::array<uint8_t, kSysEtcInfoExSize> infoEx{};
  // A notice of exactly 3200 bytes is held: the pages use the recorder's own
  // names (m_bSysEtcInfoEx).
  bool exValid = false;
  // For each protocol its 1-based place among the protocols with a name, 0
  // for a protocol without one (m_byPtzCamListPos, m_byPtzKbdListPos).
  std::array<uint8_t, kSysEtcEntries> camListPos{};
  std::array<uint8_t, kSysEtcEntries> kbdListPos{};
};

// A SYS_ETC_INFO notice: the block is cleared, then filled when the payload
// is exactly 320 bytes.
void TakeSysEtcInfo(SysEtcSnapshot& s, const uint8_t* payload, size_t length);
// A SYS_ETC_INFO_EX notice: the block, the flag and both list-position
// tables are cleared, then filled and set when the payload is exactly 3200
// bytes (a notice of another size leaves no stale positions behind).
void TakeSysEtcInfoEx(SysEtcSnapshot& s, const uint8_t* payload, size_t length);

// Language table entry `position` (0-63): a built-in language 1-13, or 0.
uint8_t LanguageTableEntry(const SysEtcSnapshot& s, int position);
// The recorder's language name `position`, up to its zero and never past
// its 16 bytes; empty outside 0-63 or without SYS_ETC_INFO_EX.
std::string RecorderLanguageName(const SysEtcSnapshot& s, int position);
// The recorder's name of protocol `p` of a table (empty likewise).
std::string RecorderProtocolName(const SysEtcSnapshot& s, PtzTable table, int p);
// The name code of protocol `p` in SYS_ETC_INFO (0 outside 0-63).
uint8_t ProtocolNameCode(const SysEtcSnapshot& s, PtzTable table, int p);
// The baud count of protocol `p` as the recorder reports it: from
// SYS_ETC_INFO_EX when it is held, else from SYS_ETC_INFO (unchecked).
uint8_t ReportedBaudCount(const SysEtcSnapshot& s, PtzTable table, int p);

// ---- Preset daylight-saving rules -------------------------------------------

constexpr int kDstInfoEntries = 100;
constexpr size_t kDstInfoEntrySize = 12;
// DST modes 2 to 29 are the presets; mode m uses entry m - 2.
constexpr int kFirstPresetMode = 2;
constexpr int kLastDstMode = 29;

struct DstInfoTable {
  // A big-endian word (not used by the pages), then 100 entries of 12
  // bytes. All zero until a notice of exactly 1204 bytes came.
  std::array<uint8_t, kDstInfoSize> bytes{};
};
// A DST_INFO notice: taken when exactly 1204 bytes; any other size is
// dropped and the table stays as it was.
void TakeDstInfo(DstInfoTable& t, const uint8_t* payload, size_t length);

// One point of a rule: month 0-11, week ordinal 0-4 (4 the last), weekday
// 0-6 (0 Sunday), hour 0-23 and minute 0-59 of standard time.
struct DstRulePoint {
  int month = 0, week = 0, weekday = 0, hour = 0, minute = 0;
  bool operator==(const DstRulePoint&) const = default;
};
struct DstPresetRule {
  DstRulePoint start, end;
  bool operator==(const DstPresetRule&) const = default;
};
bool ValidRulePoint(const DstRulePoint& p);

// The one way to read the table. Entry 0-99; false (and no rule) for an
// entry outside the table or one with any field out of range.
bool DstInfoEntry(const DstInfoTable& t, int entry, DstPresetRule& out);
// The preset of DST mode `mode`: entry mode - 2 for modes 2 to 29; false for
// any other mode and for an invalid entry.
bool DstPresetOfMode(const DstInfoTable& t, int mode, DstPresetRule& out);

}  // namespace vidarc
