#pragma once
// The connection's facts and blocks that the System pages read, copied out
// of the main window's connection as plain bytes. Kept apart from the pages'
// own types so that the connection's headers stay out of the pages.
//
// User-interface thread (the connection copies each block under its lock).
#include <array>
#include <cstddef>
#include <cstdint>

#include "net/protocol.h"
#include "platform/messages.h"

namespace vidarc {

class IRecorderWindowOwner;

struct ConnectionBlocks {
  bool loggedIn = false;
  uint8_t channelNum = 16;
  uint8_t productMinorVer = 0;
  int userSlot = 0;
  bool freePasswords = false;
  std::array<uint8_t, kSysEtcInfoSize> info{};
  std::array<uint8_t, kSysEtcInfoExSize> infoEx{};
  bool exValid = false;
  // The DST table as 100 entries of 12 bytes behind its word; an entry the
  // connection does not hold as a rule is all 0xFF (no rule).
  std::array<uint8_t, kDstInfoSize> dst{};
};

// False (and `out` untouched) while the owner has no connection.
bool ReadConnectionBlocks(IRecorderWindowOwner* owner, ConnectionBlocks& out);
// Where the connection posts the recorder's time answers (kNoWindow: nowhere).
void SetConnectionTimePage(IRecorderWindowOwner* owner, HWND page);
// Sends framed bytes through the connection's locked sender while the
// session is logged in; false when nothing was sent.
bool SendWhileLoggedIn(IRecorderWindowOwner* owner, const uint8_t* bytes, size_t length);

}  // namespace vidarc
