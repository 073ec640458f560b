#pragma once
// What the connection learns of the recorder for the Info strip: the status
// reply (disk sizes, the state of each channel and up to four extra disks)
// and the system information known from the login.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "net/helloinfo.h"

namespace vidarc {

// STATUS_INFO_ACK: 16 bytes, or 28 with four extra disks.
constexpr size_t kStatusReplySize = 16;
constexpr size_t kStatusReplyExtraSize = 28;
constexpr int kExtraDisks = 4;

struct StatusInfo {
  uint32_t channelMask = 0;  // bit n = channel n + 1
  uint32_t state = 0;        // 0-5
  uint32_t diskA = 0;        // MB
  uint32_t diskB = 0;        // MB
  bool extraDisks = false;   // the reply carried the extra disks
  std::array<uint8_t, kExtraDisks> present{};
  std::array<uint8_t, kExtraDisks> value{};
  std::array<uint8_t, kExtraDisks> diskState{};  // 0, 1 or 2
};

// None for a reply under 16 bytes (no panel). The extra disks are read
// only from a reply of 28 bytes or more.
std::optional<StatusInfo> ParseStatusInfo(const uint8_t* reply, size_t length);

// What the system panel shows: the login's address, port and site
// description and the recorder's hello record.
struct SystemInfoSource {
  std::string address;
  int port = 0;
  std::string description;
  HelloInfo hello;
};
// The bounded login fields of the connection (128 and 260 bytes) as a
// source.
SystemInfoSource MakeSystemInfoSource(const char* address, size_t addressSize, int port, const char* description,
                                      size_t descriptionSize, const HelloInfo& hello);

}  // namespace vidarc
