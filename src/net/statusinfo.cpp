/*
 * Turns the recorder's status reply and the connection's login fields into the structures the Info
 * strip shows.
 */
#include "net/statusinfo.h"

#include "util/bytes.h"
#include "util/text.h"

namespace vidarc {

// The first 16 bytes are four big-endian words. From 28 bytes on, bytes 16-19, 20-23 and 24-27
// each give one byte per extra disk; for example, the second disk's state is byte 25.
std::optional<StatusInfo> ParseStatusInfo(const uint8_t* reply, size_t length) {
  if (reply == nullptr || length < kStatusReplySize) return std::nullopt;
  StatusInfo s;
  s.channelMask = GetBE32(reply);
  s.state = GetBE32(reply + 4);
  s.diskA = GetBE32(reply + 8);
  s.diskB = GetBE32(reply + 12);
  s.extraDisks = length >= kStatusReplyExtraSize;
  if (s.extraDisks) {
    for (int i = 0; i < kExtraDisks; ++i) {
      s.present[size_t(i)] = reply[16 + i];
      s.value[size_t(i)] = reply[20 + i];
      s.diskState[size_t(i)] = reply[24 + i];
    }
  }
  return s;
}

// A null pointer leaves that text empty; otherwise the field is read within its given size.
SystemInfoSource MakeSystemInfoSource(const char* address, size_t addressSize, int port, const char* description,
                                      size_t descriptionSize, const HelloInfo& hello) {
  SystemInfoSource s;
  if (address != nullptr) s.address = FieldToBytes(address, addressSize);
  s.port = port;
  if (description != nullptr) s.description = FieldToBytes(description, descriptionSize);
  s.hello = hello;
  return s;
}

}  // namespace vidarc
