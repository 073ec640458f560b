#pragma once
// The recorder's log as the Log strip's panels list it: the records of one
// LOG_INFO_ACK cut into blocks of 256 bytes, their fields, and the rules for
// which panel lists which record in whose view.
//
// A reply is a run of records of one size, given by bytes 4-7 of the first.
// Each record begins with six big-endian words (number, size, type bits,
// sub-type bits, time, camera), then two texts and the change data that the
// detail views read. Only the first 256 bytes of a record are kept; a block
// behind a shorter record is zero. Nothing is ever read outside a block.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vidarc {

constexpr size_t kLogBlockSize = 256;
// The window's table (and the connection's copy) holds this many records.
constexpr size_t kMaxLogRecords = 2500;

// Byte offsets of a record.
constexpr size_t kLogTextA = 24;   // last list column
constexpr size_t kLogTextB = 152;  // fourth list column
constexpr size_t kLogTextC = 208;  // fourth list column of operation sub-type 20, 32 bytes

class RemoteLogRecord {
 public:
  RemoteLogRecord() = default;
  // The first min(size, 256) bytes at `data`; the rest of the block is zero.
  RemoteLogRecord(const uint8_t* data, size_t size);

  uint32_t LogNo() const { return BE32At(0); }
  uint32_t RecSize() const { return BE32At(4); }
  uint32_t TypeBits() const { return BE32At(8); }
  uint32_t SubtypeBits() const { return BE32At(12); }
  // Seconds since 1970 on the recorder's clock.
  uint32_t LogTime() const { return BE32At(16); }
  // A camera number (operation sub-types 13 and 17) or a camera mask
  // (event entries: bit n = camera n + 1).
  uint32_t CamInfo() const { return BE32At(20); }

  // 0 past the block.
  uint8_t Byte(size_t offset) const { return offset < kLogBlockSize ? m_block[offset] : 0; }
  // A big-endian word; 0 unless all four bytes lie in the block.
  uint32_t BE32At(size_t offset) const;
  // The bytes from `offset` up to the first zero byte, `maxBytes` or the end
  // of the block, whichever comes first.
  std::string TextAt(size_t offset, size_t maxBytes = kLogBlockSize) const;
  const std::array<uint8_t, kLogBlockSize>& Block() const { return m_block; }

 private:
  std::array<uint8_t, kLogBlockSize> m_block{};
};

// A split reply, shared read-only between the search window, its panels and
// the connection's copy (which shows the log again during a playback started
// from it).
using LogTable = std::shared_ptr<const std::vector<RemoteLogRecord>>;

// The records of a reply in reply order. A reply under 8 bytes or a record
// size of 0 gives none; a partial record at the end is ignored; at most
// kMaxLogRecords are taken (the first ones).
std::vector<RemoteLogRecord> SplitLogRecords(const uint8_t* reply, size_t length);
LogTable MakeLogTable(std::vector<RemoteLogRecord> records);

// The five types, by their bit in the type word.
enum class LogType : int { kPower = 0, kRecord = 1, kOperation = 2, kClient = 3, kEvent = 4 };

// The lowest set bit among bits 0 to lastBit; -1 when none is set.
int LowestSetBit(uint32_t bits, int lastBit);
// A record's type: the lowest set type bit among 0-4; none when none is set.
std::optional<LogType> LowestLogType(const RemoteLogRecord& r);
bool HasLogType(const RemoteLogRecord& r, LogType t);

// Operation sub-types that the panels and detail views single out.
enum OperationSubType : int {
  kOpPassword = 2,
  kOpSetupPages = 4,
  kOpUserSetup = 8,
  kOpBackup = 9,
  kOpCameraName = 13,
  kOpRecordSetup = 14,
  kOpWeekSchedule = 15,
  kOpRecordOptions = 16,
  kOpCameraRecord = 17,
  kOpModeSwitch = 18,
  kOpProfiles = 19,
  kOpValueSchedule = 20,
};

// Whose view the log is shown in. Newer: connected to a recorder whose
// product version is above 1.1. First account: the logged-in account is
// the recorder's first (slot 0).
struct LogViewer {
  bool newer = false;
  bool firstAccount = true;
  // Another account of a newer recorder sees less.
  bool Restricted() const { return newer && !firstAccount; }
};
LogViewer MakeLogViewer(bool connected, bool newerFirmware, int userSlot);

// The seven log panels, numbered as the window's log kind.
enum class LogPanelKind : int { kAll = 0, kPower, kRecord, kOperation, kClient, kEvent, kArchive };
constexpr int kLogPanelCount = 7;

// Whether an operation entry of this sub-type (the lowest set bit 0-31, 0
// when none) is kept out of the lists: sub-type 9 in a newer recorder's
// first account (the Archive panel lists it), 2, 8, 9 and 13 up in the
// restricted view, 13 up on an older recorder.
bool HidesOperationSubType(int subType, const LogViewer& v);
// Whether the panel lists the record. The All panel judges a record by its
// lowest type bit; the typed panels by their own bit being set.
bool LogPanelLists(LogPanelKind panel, const RemoteLogRecord& r, const LogViewer& v);
// The record indexes a panel lists, from the last record to the first.
std::vector<int> ListLogRows(LogPanelKind panel, std::span<const RemoteLogRecord> records, const LogViewer& v);

}  // namespace vidarc
