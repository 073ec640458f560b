#include "setup/system/connectionblocks.h"

#include "net/recorderwindow.h"
#include "net/screennet.h"

namespace vidarc {

namespace {

CScreenNet* ConnectionOf(IRecorderWindowOwner* owner) {
  return owner ? dynamic_cast<CScreenNet*>(owner->Sender()) : nullptr;
}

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
  CScreenNet* net = ConnectionOf(owner);
  if (!net) return false;
  const HelloInfo hello = net->Facts().Hello();
  out.loggedIn = net->IsLoggedIn();
  out.channelNum = uint8_t(net->ChannelCount());
  out.productMinorVer = hello.product_minor_ver;
  out.userSlot = net->Rights().UserSlot();
  out.freePasswords = (hello.features & kHelloFreePasswords) != 0;
  out.info = net->Facts().SysEtcInfo();
  const EtcInfo ex = net->Facts().SysEtcInfoEx();
  out.exValid = ex.valid;
  std::copy(std::begin(ex.block), std::end(ex.block), out.infoEx.begin());
  out.dst.fill(0xFF);
  const uint32_t word = net->Clock().DstWord();
  out.dst[0] = uint8_t(word >> 24);
  out.dst[1] = uint8_t(word >> 16);
  out.dst[2] = uint8_t(word >> 8);
  out.dst[3] = uint8_t(word);
  constexpr int kEntries = int((kDstInfoSize - 4) / 12);
  for (int i = 0; i < kEntries; ++i) {
    const DstRule r = net->Clock().DstEntry(i);
    if (!r.valid) continue;
    uint8_t* at = out.dst.data() + 4 + 12 * size_t(i);
    PutPoint(at, r.start);
    PutPoint(at + 5, r.end);
    at[10] = at[11] = 0;
  }
  return true;
}

void SetConnectionTimePage(IRecorderWindowOwner* owner, HWND page) {
  if (CScreenNet* net = ConnectionOf(owner)) net->Clock().SetDstPage(page);
}

bool SendWhileLoggedIn(IRecorderWindowOwner* owner, const uint8_t* bytes, size_t length) {
  if (!owner || !owner->Session().IsLoggedIn()) return false;
  INetSender* sender = owner->Sender();
  return sender && sender->SendRaw(bytes, length);
}

HWND OwnerMainWindow(IRecorderWindowOwner* owner) {
  auto* main = dynamic_cast<INetOwner*>(owner);
  return main ? main->NetOwnerWindow() : kNoWindow;
}

}  // namespace vidarc
