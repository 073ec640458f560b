/*
 * Copies what the System pages need from the owner's connection into a plain ConnectionBlocks
 * value, points the recorder clock's time answers at a page, and sends raw bytes only while the
 * session is logged in. Each function reaches the connection through the owner's accessors and
 * gives up when the owner or the piece it needs is missing.
 */
#include "setup/system/connectionblocks.h"

#include "net/recorderwindow.h"
#include "net/netowner.h"
#include "net/recorderclock.h"
#include "net/recorderrights.h"
#include "net/sessionfacts.h"

namespace vidarc {

namespace {

constexpr uint8_t kHelloFreePasswords = 0x40;

void PutPoint(uint8_t* at, const DstPoint& p) {
  at[0] = uint8_t(p.month);
  at[1] = uint8_t(p.week);
  at[2] = uint8_t(p.weekday);
  at[3] = uint8_t(p.hour);
  at[4] = uint8_t(p.minute);
}

}  // namespace

bool ReadConnectionBlocks(IRecorderWindowOwner* owner, ConnectionBlocks& out) {
  const CSessionFacts* facts = owner ? owner->Facts() : nullptr;
  const CRecorderRights* rights = owner ? owner->Rights() : nullptr;
  CRecorderClock* clock = owner ? owner->Clock() : nullptr;
  // All three pieces are checked before anything is written, so a false return leaves `out`
  // exactly as it was.
  if (!facts || !rights || !clock) return false;
  const HelloInfo hello = facts->Hello();
  out.loggedIn = owner->Session().IsLoggedIn();
  out.channelNum = uint8_t(facts->ChannelCount());
  out.productMinorVer = hello.product_minor_ver;
  out.userSlot = rights->UserSlot();
  out.freePasswords = (hello.features & kHelloFreePasswords) != 0;
  out.info = facts->SysEtcInfo();
  const EtcInfo ex = facts->SysEtcInfoEx();
  out.exValid = ex.valid;
  std::copy(std::begin(ex.block), std::end(ex.block), out.infoEx.begin());
  // Filling with 0xFF first makes every entry the loop skips read as no rule; only valid entries
  // are overwritten below.
  out.dst.fill(0xFF);
  const uint32_t word = clock->DstWord();
  // The word is stored big-endian: a word of 0x01020304 gives bytes 01 02 03 04.
  out.dst[0] = uint8_t(word >> 24);
  out.dst[1] = uint8_t(word >> 16);
  out.dst[2] = uint8_t(word >> 8);
  out.dst[3] = uint8_t(word);
  // Entries fill what follows the 4-byte word, 12 bytes each, so the count follows kDstInfoSize.
  constexpr int kEntries = int((kDstInfoSize - 4) / 12);
  for (int i = 0; i < kEntries; ++i) {
    const DstRule r = clock->DstEntry(i);
    if (!r.valid) continue;
    // Entry i starts at byte 4 + 12 * i; entry 2, for example, starts at byte 28.
    uint8_t* at = out.dst.data() + 4 + 12 * size_t(i);
    PutPoint(at, r.start);
    PutPoint(at + 5, r.end);
    // The start point takes bytes 0-4 and the end point bytes 5-9; the last two bytes are zeroed
    // instead of keeping 0xFF.
    at[10] = at[11] = 0;
  }
  return true;
}

void SetConnectionTimePage(IRecorderWindowOwner* owner, HWND page) {
  if (CRecorderClock* clock = owner ? owner->Clock() : nullptr) clock->SetDstPage(page);
}

bool SendWhileLoggedIn(IRecorderWindowOwner* owner, const uint8_t* bytes, size_t length) {
  if (!owner || !owner->Session().IsLoggedIn()) return false;
  INetSender* sender = owner->Sender();
  return sender && sender->SendRaw(bytes, length);
}

}  // namespace vidarc
