/*
 * Routes the recorder's firmware-upgrade answers to the firmware dialog's reply sink. Each reply
 * carries its reason, or 0 when the command has none.
 */
#include "net/firmwarereplies.h"

#include <memory>

#include "net/noticerules.h"

namespace vidarc {

void CFirmwareReplies::Register(CCommandTable& table) {
  // One handler serves all six commands.
  table.Register({FW_UPDATE_ACK, FW_UPDATE_NACK, FW_DATA_RX_DONE, FW_DATA_RX_FAIL, FW_UPDATE_DONE, FW_UPDATE_FAIL},
                 [this](const NetHeader& h) { return RecvFn_FirmwareReply(h); });
}

bool CFirmwareReplies::RecvFn_FirmwareReply(const NetHeader& h) {
  const uint16_t command = h.Command();
  int reason = 0;
  if (FirmwareReplyHasReason(command)) {
    reason = m_link.ReadReason(h);
    if (reason == kReasonReadFailed) return false;
  } else if (!m_link.DropPayload(h.PayloadSize())) {
    return false;
  }
  // The firmware dialog takes the reply as its window message.
  m_link.Sinks().PostReply(ReplyWindow::kFirmware, ReasonReply(h, reason));
  return true;
}

}  // namespace vidarc
