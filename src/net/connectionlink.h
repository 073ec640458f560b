#pragma once
// The link a connection lends its capabilities (INetLink), put together
// from the connection's own pieces: each call goes to the piece that owns
// it. Sends go to the socket and its framing, the payload reads and the
// stop to the receive side, the reports to the owner's window, the login's
// audio bit and its end to the login, the windows' sinks to their table.
// It keeps no state of its own, so the link costs a handler's read no more
// than the read itself.
//
// Threads: those of its callers; each piece it routes to states its own.
// Made with the connection and destroyed with it.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "net/collector.h"
#include "net/netlink.h"
#include "net/netowner.h"
#include "net/netsocket.h"
#include "net/protocol.h"
#include "net/receiveloop.h"
#include "net/replysink.h"

namespace vidarc {

// What the link answers from the login of the session it serves.
class ILinkLogin {
 public:
  virtual ~ILinkLogin() = default;
  // The audio bit of the last message header (any thread).
  virtual bool IsAudioOn() const = 0;
  // The recorder refused the session: the login no longer holds.
  virtual void EndLogin() = 0;
};

class CConnectionLink final : public INetLink {
 public:
  // The connection's pieces the calls go to.
  struct Pieces {
    CNetSocket& socket;
    CReceiveLoop& receive;
    ILinkLogin& login;
    CReplySinks& sinks;
  };
  CConnectionLink(INetOwner* owner, const Pieces& pieces) : m_owner(owner), m_pieces(pieces) {}
  CConnectionLink(const CConnectionLink&) = delete;
  CConnectionLink& operator=(const CConnectionLink&) = delete;

  // ---- Sending (any thread) ----
  bool SendHeader(NetHeader header, const void* payload, size_t length) override {
    return m_pieces.socket.SendHeader(header, payload, length);
  }
  bool SendRaw(const uint8_t* buf, size_t length) override { return m_pieces.socket.SendRaw(buf, length); }
  bool SendRawUntil(const uint8_t* buf, size_t length, const std::atomic<bool>& stop) override {
    return m_pieces.socket.SendRawUntil(buf, length, stop);
  }
  bool Send(uint16_t command, const void* payload = nullptr, size_t length = 0, uint32_t params = 0) override {
    return m_pieces.socket.Send(command, payload, length, params);
  }

  // ---- The receive thread, inside a handler ----
  bool ReadPayload(uint8_t* buf, size_t n) override { return m_pieces.receive.ReadPayload(buf, n); }
  bool DropPayload(size_t n) override { return m_pieces.receive.DropPayload(n); }
  int ReadReason(const NetHeader& h, uint8_t* extra8 = nullptr) override {
    return m_pieces.receive.ReadReason(h, extra8);
  }
  CCollector::Result Collect(CCollector& collector, const NetHeader& h) override {
    return m_pieces.receive.Collect(collector, h);
  }
  void StopReceiving() override { m_pieces.receive.StopReceiving(); }
  bool IsReceiveStopping() const override { return m_pieces.receive.IsStopping(); }

  // ---- The login ----
  bool IsAudioOn() const override { return m_pieces.login.IsAudioOn(); }
  void EndLogin() override { m_pieces.login.EndLogin(); }

  // ---- Reports to the owner's window (any thread) ----
  void PostStatus(int kind, int code) override;
  void PostButtonLook(int control, ButtonLook look) override;

  CReplySinks& Sinks() override { return m_pieces.sinks; }

 private:
  INetOwner* m_owner;
  const Pieces m_pieces;
};

}  // namespace vidarc
