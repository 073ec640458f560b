/*
 * Pure decisions the connection acts on: whether an answer's first word means recording, what a
 * withdrawn right closes, which window message a firmware reply becomes, and how the relay button
 * looks.
 */
#include "net/noticerules.h"

#include <cstring>

#include "net/protocol.h"

namespace vidarc {

bool RecordingAfterAnswer(uint16_t command, uint32_t value) {
  // For REC_ON_ACK only the two listed values mean recording; for any other command, every value
  // except the two listed means recording.
  if (command == REC_ON_ACK) return value == 49 || value == 51;
  return !(value == 50 || value == 52);
}

SearchRightsActions PlanSearchRights(const SearchRightsFacts& f) {
  SearchRightsActions a;
  // An older recorder loses only the search window and what runs with it; the download right is
  // not looked at.
  if (f.olderRecorder) {
    if (!f.search) {
      a.closeSearch = true;
      a.stopPlayback = f.playbackRuns;
      a.stopTransfer = f.downloadRuns;
    }
    return a;
  }
  if (!f.search && !f.download) {
    a.closeSearch = true;
    a.closeSearchPrompt = f.newerFirmware;
    a.closePasswordPrompt = !f.newerFirmware;
    a.stopPlayback = f.playbackRuns;
    a.stopTransfer = f.downloadRuns;
  } else if (!f.search) {
    a.stopPlayback = f.playbackRuns;
    a.closeSearchPrompt = f.newerFirmware;
    a.rightTabs = 1;
  } else if (!f.download) {
    a.stopTransfer = f.downloadRuns;
    a.rightTabs = 2;
  } else {
    a.rightTabs = 0;
  }
  // Only newer recorders reach this line, and it is set whenever the search right is gone.
  a.clearPlayState = !f.search;
  return a;
}

UINT FirmwareReplyMessage(uint16_t command) {
  switch (command) {
    case FW_UPDATE_ACK: return WM_FW_UPDATE_ACK;
    case FW_UPDATE_NACK: return WM_FW_UPDATE_NACK;
    case FW_DATA_RX_DONE: return WM_FW_DATA_RX_DONE;
    case FW_DATA_RX_FAIL: return WM_FW_DATA_RX_FAIL;
    case FW_UPDATE_DONE: return WM_FW_UPDATE_DONE;
    case FW_UPDATE_FAIL: return WM_FW_UPDATE_FAIL;
    default: return 0;
  }
}

bool FirmwareReplyHasReason(uint16_t command) {
  return command == FW_UPDATE_NACK || command == FW_DATA_RX_FAIL || command == FW_UPDATE_FAIL;
}

ButtonLook RelayButtonLook(uint8_t state) {
  return state == 0 ? ButtonLook::kDisabled : state == 2 ? ButtonLook::kLit : ButtonLook::kNormal;
}

void TakeBlock(uint8_t* block, size_t blockSize, const std::vector<uint8_t>& p) {
  std::memset(block, 0, blockSize);
  // A notice of any other size leaves the block zeroed.
  if (p.size() == blockSize) std::memcpy(block, p.data(), blockSize);
}

}  // namespace vidarc
