#pragma once
// The firmware capability of a connection: the recorder's answers to an
// upgrade (FW_UPDATE_ACK and its refusal, the data and update results) go
// to the firmware dialog as its window messages. The dialog sends the
// request and the image itself through the connection's senders.
#include "net/commandtable.h"
#include "net/netlink.h"

namespace vidarc {

class CFirmwareReplies {
 public:
  explicit CFirmwareReplies(INetLink& link) : m_link(link) {}
  CFirmwareReplies(const CFirmwareReplies&) = delete;
  CFirmwareReplies& operator=(const CFirmwareReplies&) = delete;

  void Register(CCommandTable& table);

 private:
  // Receive thread: the reply with its reason, for the dialog; with no
  // dialog open it is dropped.
  bool RecvFn_FirmwareReply(const NetHeader& h);

  INetLink& m_link;
};

}  // namespace vidarc
