#pragma once
// Pure rules behind the recorder's notices and the configuration exchange:
// what a recording answer means, what a withdrawn search or download right closes, which window
// message a firmware reply becomes, and how the relay button shows the
// relay. Plain data in, plain data out; the connection acts on the result.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/messages.h"
#include "resources/controlids.h"

namespace vidarc {

// REC_ON_ACK / REC_OFF_ACK: whether the recorder records after the answer
// whose first word is `value`.
bool RecordingAfterAnswer(uint16_t command, uint32_t value);

// What a rights notice does to the remote search window, remote playback
// and a download when the account's search (row 2) or download (row 3)
// right is gone.
struct SearchRightsFacts {
  bool olderRecorder = false;   // version 1.0 or older (the first rights notice only)
  bool newerFirmware = false;   // the connection's m_bNewerFirmware
  bool search = true;           // row 2 for the account
  bool download = true;         // row 3 for the account
  bool playbackRuns = false;
  bool downloadRuns = false;
};
struct SearchRightsActions {
  bool closeSearch = false;          // WM_CLOSE to the remote search window
  bool closeSearchPrompt = false;    // and to its modal prompt
  bool closePasswordPrompt = false;  // and to the main window's password prompt
  bool stopPlayback = false;         // WM_RIGHT_CLOSE_PLAY to the main window
  bool stopTransfer = false;
  int rightTabs = -1;                // WM_RIGHT_TABS wParam, -1 none
  bool clearPlayState = false;       // the search window's saved play state and tables
};
SearchRightsActions PlanSearchRights(const SearchRightsFacts& f);

// A fixed-size block that a notice replaces: zeroed, then filled only from
// a notice of exactly its size.
void TakeBlock(uint8_t* block, size_t blockSize, const std::vector<uint8_t>& p);

// The window message of a firmware reply (0 for another command).
UINT FirmwareReplyMessage(uint16_t command);
// Whether that reply carries a reason code.
bool FirmwareReplyHasReason(uint16_t command);

// The relay button's look for the relay state (0: no relay).
ButtonLook RelayButtonLook(uint8_t state);

// The connection's buffer for the fragments of one configuration record.
constexpr size_t kDbBufSize = 1244160;

}  // namespace vidarc
