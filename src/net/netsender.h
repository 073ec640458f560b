#pragma once
// The senders that windows and workers other than the connection use.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "media/audio/mikesender.h"
#include "net/protocol.h"

namespace vidarc {

class INetSender : public IMikeSender {
 public:
  ~INetSender() override = default;
  // One message (header and payload) under the send lock; false when the
  // connection is closed or the send failed.
  virtual bool SendHeader(NetHeader header, const void* payload, size_t length) = 0;
  // Bytes already framed by the caller, under the same lock.
  virtual bool SendRaw(const uint8_t* buf, size_t length) = 0;
  // The same, given up as soon as `stop` is set while the recorder takes
  // nothing: a message cut short that way ends the connection.
  virtual bool SendRawUntil(const uint8_t* buf, size_t length, const std::atomic<bool>& stop) = 0;

  // The microphone's piece: MIKE_DATA with its length, one fragment.
  bool SendMikePiece(const uint8_t* piece, size_t length) final {
    NetHeader h = MakeHeader(MIKE_DATA, uint16_t(length));
    h.SetLastFragment(true);
    return SendHeader(h, piece, length);
  }
};

}  // namespace vidarc
