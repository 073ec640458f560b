/*
 * Reads DST entries and camera presence from raw record bytes, refusing entries past the record's
 * end or with fields out of range.
 */
#include "net/clockrecords.h"

namespace vidarc {

namespace {

bool ReadPoint(const uint8_t* p, DstPoint& out) {
  out = {p[0], p[1], p[2], p[3], p[4]};
  return out.month <= 11 && out.week <= 4 && out.weekday <= 6 && out.hour <= 23 && out.minute <= 59;
}

}  // namespace

DstRule ReadDstRule(const uint8_t* record, size_t size, int index) {
  DstRule r;
  if (!record || index < 0 || index >= kDstEntries) return r;
  // Entries are 12 bytes after a 4-byte head: entry 2 starts at byte 28, so the record must hold
  // 40 bytes.
  const size_t at = 4 + size_t(index) * 12;
  if (at + 12 > size) return r;
  r.valid = ReadPoint(record + at, r.start) && ReadPoint(record + at + 5, r.end);
  return r;
}

// Mode 2 selects entry 0 and mode 101 entry 99; lower or higher modes select none.
int DstEntryOfMode(int mode) { return mode >= 2 && mode - 2 < kDstEntries ? mode - 2 : -1; }

uint16_t CameraPresentMask(const uint8_t* camInfo16) {
  uint16_t m = 0;
  for (int c = 0; c < 16; ++c)
    if (camInfo16[c]) m = uint16_t(m | (1u << c));
  return m;
}

}  // namespace vidarc
