#pragma once
// The recorder's clock records as plain rules over plain data: the DST
// rules of DST_INFO_ACK and the camera presence of CAM_INFO_CHANGE. The
// connection's clock notices (recorderclock.h) keep the records and post
// what changed; the DST page reads its rules from them.
#include <cstddef>
#include <cstdint>

namespace vidarc {

constexpr int kDstEntries = 100;

// One DST transition: month 0-11, week 0-4, weekday 0-6, hour, minute.
struct DstPoint {
  int month = 0, week = 0, weekday = 0, hour = 0, minute = 0;
};
struct DstRule {
  bool valid = false;
  DstPoint start, end;
};
// Entry `index` (0-99) of a DST record; an index outside 0-99 or a field out
// of range gives an invalid rule. Entry bytes 0-4 are the start's month,
// week, weekday, hour and minute, bytes 5-9 the end's; 10 and 11 are spare.
DstRule ReadDstRule(const uint8_t* record, size_t size, int index);
// The entry a DST mode byte selects (mode m selects m - 2); -1 when the
// mode selects none.
int DstEntryOfMode(int mode);

// CAM_INFO_CHANGE: one byte per channel, non-zero = a camera is there.
constexpr size_t kCamInfoSize = 16;
uint16_t CameraPresentMask(const uint8_t* camInfo16);

}  // namespace vidarc
