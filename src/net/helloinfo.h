#pragma once
// The recorder's answer to HELLO: a 768-byte record, big-endian on the wire.
#include <cstddef>
#include <cstdint>

namespace vidarc {

constexpr size_t kHelloInfoSize = 768;
constexpr size_t kHelloPayloadSize = 32;  // user ID and password, 16 bytes each
constexpr int kFirmParts = 20;

struct HelloInfo {
  uint8_t protocol_major_ver = 0;
  uint8_t protocol_minor_ver = 0;
  uint8_t product_number = 0;
  uint8_t product_major_ver = 0;
  uint8_t product_minor_ver = 0;
  uint8_t front_ver = 0;
  uint8_t channel_num = 0;
  uint8_t account = 0;
  uint8_t mac[6] = {};
  uint8_t features = 0;  // byte 16: bit 3 view-channel command, bit 6 account-page flag
  char FirmName[kFirmParts][32] = {};
  uint32_t FirmVer[kFirmParts] = {};  // host order
};

// Model families.
enum ModelFamily : int { kFamilyUnknown = 0, kFamilyKestra = 1, kFamilyMorvid = 4, kFamilyPernix = 5, kFamilyTallon = 6 };

int ModelFamilyOf(uint8_t productNumber);
inline bool IsAcceptedFamily(int family) { return family == kFamilyKestra || family == kFamilyMorvid; }

// Field by field from the 768 wire bytes.
void ParseHelloInfo(const uint8_t* data, HelloInfo& out);
// The reverse (the simulated recorder builds its answer with it).
void BuildHelloInfo(const HelloInfo& in, uint8_t* out);

// The HELLO payload: ID and password lower-cased, each cut to 15 bytes and
// zero-padded to 16.
void BuildHelloPayload(const char* userId, const char* password, uint8_t out[kHelloPayloadSize]);

}  // namespace vidarc
