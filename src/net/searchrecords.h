#pragma once
// The records of the recorder's month, day and event replies, read field by
// field from the reply bytes. Only whole records are taken; the bytes of a
// partial record at the end of a reply are ignored.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vidarc {

constexpr size_t kMonthRecordSize = 376;
constexpr size_t kDayRecordSize = 24;
// The reply buffer of the search window holds 2,400,000 bytes: at most this
// many day or event records.
constexpr size_t kMaxDayRecords = 100000;

// One year of day flags: a flag is non-zero when that day has recordings.
// Flags past the last day of a month are carried but never count.
struct MonthRecord {
  uint32_t year = 0;
  std::array<std::array<uint8_t, 31>, 12> flags{};  // [month 0-11][day 0-30]
};

// An event id is opaque: it goes back to the recorder byte for byte.
using EventId = std::array<uint8_t, 4>;

// One recorded stretch (day replies) or one event (event replies).
struct DayRecord {
  uint32_t channelMask = 0;  // bit n = channel n + 1
  uint8_t typeBits = 0;      // record types in bits 0-5; an event's kind 1, 2 or 4
  EventId eventId1{};
  EventId eventId2{};
  uint32_t start = 0;  // recorder time: seconds since 1970 of the recorder's wall clock
  uint32_t end = 0;
};

std::vector<MonthRecord> ParseMonthRecords(const uint8_t* data, size_t length);
// At most kMaxDayRecords records are taken.
std::vector<DayRecord> ParseDayRecords(const uint8_t* data, size_t length);

// A recorder time that fits a signed 32-bit time value; the recorder's
// unsigned times of 2^31 and above do not.
inline bool IsUsableTime(uint32_t t) { return t < 0x80000000u; }

}  // namespace vidarc
