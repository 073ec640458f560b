#pragma once
#include <cstddef>
#include <cstdint>

namespace vidarc {
// Standard reflected CRC-32 (IEEE 802.3). The initial value and final XOR of
// 0xFFFFFFFF are applied around `previous`, so every caller passes 0 and a
// running CRC continues by passing the previous result.
uint32_t Crc32(uint32_t previous, const uint8_t* data, size_t length);
}  // namespace vidarc
