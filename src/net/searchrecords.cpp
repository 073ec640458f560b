/*
 * Parses month and day records from a reply's bytes. The count is the length divided by the record
 * size, so the bytes of a partial record at the end are skipped, and null data gives an empty
 * vector.
 */
#include "net/searchrecords.h"

#include <algorithm>

#include "util/bytes.h"

namespace vidarc {

std::vector<MonthRecord> ParseMonthRecords(const uint8_t* data, size_t length) {
  std::vector<MonthRecord> out;
  if (data == nullptr) return out;
  const size_t count = length / kMonthRecordSize;
  out.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = data + i * kMonthRecordSize;
    out[i].year = GetBE32(p);
    for (int m = 0; m < 12; ++m)
      for (int d = 0; d < 31; ++d) out[i].flags[m][d] = p[4 + 31 * m + d];
  }
  return out;
}

std::vector<DayRecord> ParseDayRecords(const uint8_t* data, size_t length) {
  std::vector<DayRecord> out;
  if (data == nullptr) return out;
  const size_t count = std::min(length / kDayRecordSize, kMaxDayRecords);
  out.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = data + i * kDayRecordSize;
    DayRecord& r = out[i];
    r.channelMask = GetBE32(p);
    r.typeBits = p[4];
    std::copy(p + 8, p + 12, r.eventId1.begin());
    std::copy(p + 12, p + 16, r.eventId2.begin());
    r.start = GetBE32(p + 16);
    r.end = GetBE32(p + 20);
  }
  return out;
}

}  // namespace vidarc
