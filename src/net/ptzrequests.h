#pragma once
// PTZ requests and the choice of the PTZ camera as plain rules over plain
// data. The connection and the pads only gather inputs and send the answers.
#include <array>
#include <cstddef>
#include <cstdint>

namespace vidarc {

// The PTZ panel's modes.
constexpr int kPtzModePan = 0;   // pan/tilt
constexpr int kPtzModeZoom = 1;  // zoom/focus

// Directions as the panel reports them (WM_PTZ_STEP's lParam).
enum PtzDirection : int { kPtzUp = 0, kPtzDown = 1, kPtzLeft = 2, kPtzRight = 3, kPtzPresetButton = 4 };

// Sub-commands of PTZ_MOVE_REQ that the pads send themselves.
constexpr int kPtzDomeMenuAccess = 13;  // the keypad's Dome: open the dome's menu
constexpr int kPtzMenuEnter = 14;       // dome pad Sel
constexpr int kPtzMenuEscape = 15;      // dome pad Prev
constexpr int kPtzDomeMenuLeave = 16;   // dome pad X
// The keypad's mode code that ends a learning run (code + 8 = 11).
constexpr int kPtzLearnEnd = 3;
// The keypad's mode code that starts one (code + 8 = 10).
constexpr int kPtzLearnStart = 2;

using PtzPayload = std::array<uint8_t, 4>;

// The move code of a direction (0-3) in a mode; -1 for any other direction.
int PtzMoveCode(int mode, int direction);
// PTZ_MOVE_REQ carrying a sub-command alone.
PtzPayload PtzMovePayload(int subCommand);
// PTZ_MOVE_REQ of a keypad result: sub-command code + 8, the number's low
// byte in byte 1 and its high byte in byte 3.
PtzPayload PtzPresetPayload(int modeCode, int number);
// PTZ_CHANNEL_REQ: the channel and the panel's mode.
PtzPayload PtzChannelPayload(int channel, int mode);

// Which camera the PTZ requests address when the panel opens.
struct PtzChannelInput {
  int current = 0;               // the channel addressed now
  uint16_t pagePositions = 0;    // bit i: position i is on the current page
  std::array<int, 16> channelAt{};  // the channel shown at each position (-1: none)
  uint16_t dropMask = 0;         // channels the recorder does not send
};
// The current channel when its position is on the page and it is sent;
// else the channel of the first position on the page whose channel is sent;
// -1 when none qualifies (nothing is asked then).
int ChoosePtzChannel(const PtzChannelInput& in);

}  // namespace vidarc
