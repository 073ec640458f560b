#pragma once
// The local event log morvid16.log in the data folder's Log folder: an 8-byte
// header (wrapped flag, next slot) and a ring of 2500 records of 184 bytes.
// Integers are 32-bit little-endian; the file never leaves the PC.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vidarc {

constexpr size_t kLocalLogHeaderSize = 8;
constexpr size_t kLocalLogRecordSize = 184;
constexpr uint32_t kLocalLogSlots = 2500;
constexpr size_t kLocalLogFileSize = kLocalLogHeaderSize + kLocalLogSlots * kLocalLogRecordSize;
constexpr size_t kLocalLogText32 = 32;
constexpr size_t kLocalLogText128 = 128;
// Paths built from the data folder are limited to this many characters.
constexpr size_t kMaxDataPath = 259;

// Groups (single bits) and their events.
enum LocalLogGroup : uint32_t {
  LOCALLOG_PROGRAM = 1,   // 1 started, 2 ended
  LOCALLOG_CONNECT = 2,   // 1 logged in, 2 logged out, 4 failed or closed by the recorder
  LOCALLOG_PLAYBACK = 4,  // 1 local playback started, 2 ended
  LOCALLOG_SETTINGS = 8,  // 1 local settings saved, 2 snapshots taken
};

// One record as held in memory.
struct LocalLogRecord {
  uint32_t index = 0;
  uint32_t size = kLocalLogRecordSize;
  uint32_t group = 0;
  uint32_t event = 0;
  int32_t time = 0;          // local time value (standard time, no daylight saving)
  std::string text128;       // second text: e.g. the recorder address
  std::string text32;        // first text: e.g. the user ID
};

struct LocalLogHeader {
  uint32_t wrapped = 0;
  uint32_t next = 0;
};

void EncodeLocalLogRecord(const LocalLogRecord& r, uint8_t out[kLocalLogRecordSize]);
LocalLogRecord DecodeLocalLogRecord(const uint8_t in[kLocalLogRecordSize]);

// The file's path for a data folder ("<folder>/Log/morvid16.log").
std::string LocalLogPath(const std::string& dataFolder);

// The log writer. Every writer (user-interface thread, connection threads,
// local player) goes through one instance, which serialises them.
class CLocalLog {
 public:
  // The data folder; changes take effect for the next record.
  void SetFolder(const std::string& dataFolder);
  // In player mode nothing is written and no folder is made.
  void SetPlayerMode(bool on);

  // Appends one record at the ring's next slot. Texts may be null; at most
  // 32 and 128 bytes of them are stored, up to their first NUL. Every failure
  // is silent (the event is lost); false tells the caller so for tests.
  bool Write(uint32_t recordSize, uint32_t group, uint32_t event, int32_t time,
             const char* text32, const char* text128);

 private:
  std::mutex m_lock;
  std::string m_folder;
  bool m_playerMode = false;
};

// A record can be read when it carries the slot it sits in and the record
// size; anything else in a slot is damage, skipped by readers and left as it
// is until the ring comes round to it.
bool LocalLogRecordReadable(const uint8_t rec[kLocalLogRecordSize], uint32_t slot);

// The header of a ring whose stored header cannot be trusted, worked out from
// the slots themselves (`ring`: the file from offset 8, `bytes` long; bytes
// past the ring are not looked at). A ring with slots missing has not wrapped
// and goes on after its last whole slot; a full ring goes on after its newest
// readable record (latest time; of equal times, the last of the run).
LocalLogHeader RebuildLocalLogHeader(const uint8_t* ring, size_t bytes);

// Reads a log file: the header (rebuilt when the stored one is unsound) and
// its readable records, oldest first. A file shorter than the header is an
// empty log. False when the file cannot be read.
bool ReadLocalLog(const std::string& path, LocalLogHeader& header, std::vector<LocalLogRecord>& records);

}  // namespace vidarc
