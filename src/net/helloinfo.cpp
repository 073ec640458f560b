/*
 * Converts between the recorder's 768-byte hello record and HelloInfo, maps product numbers to
 * model families, and builds the login payload. ParseHelloInfo and BuildHelloInfo share the same
 * fixed offsets, so a built record parsed back gives the same fields; bytes between those offsets
 * are zeroed when built and ignored when read.
 */
#include "net/helloinfo.h"

#include <cctype>
#include <cstring>

#include "util/bytes.h"
#include "util/text.h"

namespace vidarc {

int ModelFamilyOf(uint8_t productNumber) {
  switch (productNumber) {
    case 0:
    case 1:
      return kFamilyKestra;
    case 5:
    case 8:
      return kFamilyMorvid;
    case 11:
      return kFamilyPernix;
    case 20:
      return kFamilyTallon;
    default:
      return kFamilyUnknown;
  }
}

// `d` must hold 768 bytes: the last version word ends at 688 + 4*19 + 4 = 768. Names are copied as
// raw 32 bytes, so a name filling all of them has no terminating zero.
void ParseHelloInfo(const uint8_t* d, HelloInfo& h) {
  h.protocol_major_ver = d[0];
  h.protocol_minor_ver = d[1];
  h.product_number = d[2];
  h.product_major_ver = d[3];
  h.product_minor_ver = d[4];
  h.front_ver = d[5];
  h.channel_num = d[6];
  h.account = d[7];
  std::memcpy(h.mac, d + 8, 6);
  h.features = d[16];
  for (int i = 0; i < kFirmParts; ++i) {
    std::memcpy(h.FirmName[i], d + 48 + 32 * i, 32);
    h.FirmVer[i] = GetBE32(d + 688 + 4 * i);
  }
}

void BuildHelloInfo(const HelloInfo& h, uint8_t* d) {
  std::memset(d, 0, kHelloInfoSize);
  d[0] = h.protocol_major_ver;
  d[1] = h.protocol_minor_ver;
  d[2] = h.product_number;
  d[3] = h.product_major_ver;
  d[4] = h.product_minor_ver;
  d[5] = h.front_ver;
  d[6] = h.channel_num;
  d[7] = h.account;
  std::memcpy(d + 8, h.mac, 6);
  d[16] = h.features;
  for (int i = 0; i < kFirmParts; ++i) {
    std::memcpy(d + 48 + 32 * i, h.FirmName[i], 32);
    PutBE32(d + 688 + 4 * i, h.FirmVer[i]);
  }
}

void BuildHelloPayload(const char* userId, const char* password, uint8_t out[kHelloPayloadSize]) {
  std::memset(out, 0, kHelloPayloadSize);
  auto put = [](uint8_t* field, const char* s) {
    // At most 15 characters are kept, so byte 15 of each field stays zero; a null pointer leaves
    // the field all zero. For example, "Admin" becomes "admin" and 11 zero bytes.
    for (size_t i = 0; s && s[i] && i < 15; ++i) field[i] = uint8_t(AsciiLower(s[i]));
  };
  put(out, userId);
  put(out + 16, password);
}

}  // namespace vidarc
