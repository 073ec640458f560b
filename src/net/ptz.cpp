#include "net/ptz.h"

namespace vidarc {

namespace {

// Move codes by direction (Up, Down, Left, Right) for each mode.
constexpr int kMoveCodes[2][4] = {
    {2, 3, 1, 0},  // pan/tilt
    {4, 5, 7, 6},  // zoom/focus
};

bool ReadPoint(const uint8_t* p, DstPoint& out) {
  out = {p[0], p[1], p[2], p[3], p[4]};
  return out.month <= 11 && out.week <= 4 && out.weekday <= 6 && out.hour <= 23 && out.minute <= 59;
}

}  // namespace

int PtzMoveCode(int mode, int direction) {
  if (direction < 0 || direction > 3) return -1;
  return kMoveCodes[mode == kPtzModeZoom ? 1 : 0][direction];
}

PtzPayload PtzMovePayload(int subCommand) { return {uint8_t(subCommand), 0, 0, 0}; }

PtzPayload PtzPresetPayload(int modeCode, int number) {
  return {uint8_t(modeCode + 8), uint8_t(number & 0xFF), 0, uint8_t((number >> 8) & 0xFF)};
}

PtzPayload PtzChannelPayload(int channel, int mode) { return {uint8_t(channel), uint8_t(mode), 0, 0}; }

int ChoosePtzChannel(const PtzChannelInput& in) {
  auto sent = [&](int c) { return c >= 0 && c < 16 && !(in.dropMask & (1u << c)); };
  for (int i = 0; i < 16; ++i)
    if ((in.pagePositions & (1u << i)) && in.channelAt[size_t(i)] == in.current && sent(in.current))
      return in.current;
  for (int i = 0; i < 16; ++i)
    if ((in.pagePositions & (1u << i)) && sent(in.channelAt[size_t(i)])) return in.channelAt[size_t(i)];
  return -1;
}

DstRule ReadDstRule(const uint8_t* record, size_t size, int index) {
  DstRule r;
  if (!record || index < 0 || index >= kDstEntries) return r;
  const size_t at = 4 + size_t(index) * 12;
  if (at + 12 > size) return r;
  r.valid = ReadPoint(record + at, r.start) && ReadPoint(record + at + 5, r.end);
  return r;
}

int DstEntryOfMode(int mode) { return mode >= 2 && mode - 2 < kDstEntries ? mode - 2 : -1; }

uint16_t CameraPresentMask(const uint8_t* camInfo16) {
  uint16_t m = 0;
  for (int c = 0; c < 16; ++c)
    if (camInfo16[c]) m = uint16_t(m | (1u << c));
  return m;
}

}  // namespace vidarc
