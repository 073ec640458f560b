#pragma once
// What the microphone uplink needs of the connection: one G.726 piece sent
// as a MIKE_DATA message. The connection's sender implements it
// (net/netsender.h), so the uplink knows nothing of the message framing.
#include <cstddef>
#include <cstdint>

namespace vidarc {

class IMikeSender {
 public:
  virtual ~IMikeSender() = default;
  // One piece as one whole message; false when it could not be sent.
  virtual bool SendMikePiece(const uint8_t* piece, size_t length) = 0;
};

}  // namespace vidarc
