#pragma once
// What the connection lends the capabilities that answer its commands:
// sending under its send lock, reading the payload of the message being
// handled on the receive thread, its reports to the main window and the
// windows of the recorder that replies reach. A capability holds this and
// its own state, never the whole connection.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "net/collector.h"
#include "net/netsender.h"
#include "net/protocol.h"
#include "net/replysink.h"
#include "platform/messages.h"
#include "resources/controlids.h"

namespace vidarc {

class INetLink : public INetSender {
 public:
  // One command with its payload (at most kMaxPayload bytes).
  virtual bool Send(uint16_t command, const void* payload = nullptr, size_t length = 0, uint32_t params = 0) = 0;

  // ---- The receive thread, inside a handler ----
  virtual bool ReadPayload(uint8_t* buf, size_t n) = 0;
  virtual bool DropPayload(size_t n) = 0;
  // A refusal's reason (kReasonReadFailed when a read failed), with the
  // eight bytes after it where the message has them.
  virtual int ReadReason(const NetHeader& h, uint8_t* extra8 = nullptr) = 0;
  // One fragment of a reply collected over several messages.
  virtual CCollector::Result Collect(CCollector& collector, const NetHeader& h) = 0;
  // The receive thread is to end after this message.
  virtual void StopReceiving() = 0;
  // The receive thread is asked to end: a wait inside a handler gives up.
  virtual bool IsReceiveStopping() const = 0;
  // The audio bit of the last message header (any thread).
  virtual bool IsAudioOn() const = 0;
  // The recorder refused the session: the login no longer holds.
  virtual void EndLogin() = 0;

  // ---- Reports to the main window ----
  virtual void PostStatus(int kind, int code) = 0;
  virtual void PostButtonLook(int control, ButtonLook look) = 0;

  // ---- The windows of the recorder ----
  // Their registered sinks, which replies and close requests reach.
  virtual CReplySinks& Sinks() = 0;

  // A refusal whose only effect is its status box: reads the reason and
  // posts the box the reason has. False when a read failed.
  bool ReportRefusal(const NetHeader& h) {
    const int reason = ReadReason(h);
    if (reason == kReasonReadFailed) return false;
    StatusReport st;
    if (RefusalReport(h.Command(), reason, st)) PostStatus(st.kind, st.code);
    return true;
  }
};

}  // namespace vidarc
