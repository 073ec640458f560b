/*
 * Builds the four-byte PTZ payloads and picks the PTZ camera with pure functions, so the
 * connection only gathers inputs and sends the results.
 */
#include "net/ptzrequests.h"

namespace vidarc {

namespace {

// Move codes by direction (Up, Down, Left, Right) for each mode.
constexpr int kMoveCodes[2][4] = {
    {2, 3, 1, 0},  // pan/tilt
    {4, 5, 7, 6},  // zoom/focus
};

}  // namespace

int PtzMoveCode(int mode, int direction) {
  if (direction < 0 || direction > 3) return -1;
  // E.g. zoom mode, Left (2) gives 7; pan mode, Up (0) gives 2.
  return kMoveCodes[mode == kPtzModeZoom ? 1 : 0][direction];
}

PtzPayload PtzMovePayload(int subCommand) { return {uint8_t(subCommand), 0, 0, 0}; }

PtzPayload PtzPresetPayload(int modeCode, int number) {
  // E.g. Call (1) of preset 300 gives bytes 9, 44, 0, 1, since 300 is 1 * 256 + 44.
  return {uint8_t(modeCode + 8), uint8_t(number & 0xFF), 0, uint8_t((number >> 8) & 0xFF)};
}

PtzPayload PtzChannelPayload(int channel, int mode) { return {uint8_t(channel), uint8_t(mode), 0, 0}; }

int ChoosePtzChannel(const PtzChannelInput& in) {
  // The first pass keeps the current channel if it is on the page and sent; the second takes the
  // first qualifying position.
  auto sent = [&](int c) { return c >= 0 && c < 16 && !(in.dropMask & (1u << c)); };
  for (int i = 0; i < 16; ++i)
    if ((in.pagePositions & (1u << i)) && in.channelAt[size_t(i)] == in.current && sent(in.current))
      return in.current;
  for (int i = 0; i < 16; ++i)
    if ((in.pagePositions & (1u << i)) && sent(in.channelAt[size_t(i)])) return in.channelAt[size_t(i)];
  return -1;
}

}  // namespace vidarc
