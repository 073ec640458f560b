#pragma once
// A connection fed message by message through a socket the test holds, and
// the recorder's messages as bytes on the wire. Tests only.
#include <cstdint>
#include <vector>

#include "net/protocol.h"
#include "net/screennet.h"

namespace fakes {

class FeedNet : public vidarc::CScreenNet {
 public:
  using vidarc::CScreenNet::AdoptSocket;
  using vidarc::CScreenNet::CScreenNet;
  using vidarc::CScreenNet::ReceiveMessage;
};

// One message: its header (last-fragment flag and parameters as given) and
// its payload.
inline std::vector<uint8_t> WireMessage(uint16_t command, const std::vector<uint8_t>& payload, bool last = false,
                                        uint32_t params = 0) {
  vidarc::NetHeader h = vidarc::MakeHeader(command, uint16_t(payload.size()), params);
  h.SetLastFragment(last);
  std::vector<uint8_t> out(vidarc::kNetHeaderSize);
  vidarc::EncodeHeader(h, out.data());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

}  // namespace fakes
