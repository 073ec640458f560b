/*
 * Builds eight lookup tables at compile time and uses them to fold the CRC over eight bytes per
 * step. Any remaining bytes are then finished one at a time with the first table.
 */
#include "util/crc32.h"

#include <array>

namespace vidarc {
namespace {

// Slicing-by-8 tables: table[0] is the classic byte table, table[k] advances a
// byte that sits k positions further on.
constexpr std::array<std::array<uint32_t, 256>, 8> MakeTables() {
  std::array<std::array<uint32_t, 256>, 8> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (uint32_t i = 0; i < 256; ++i)
    for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}
constexpr auto kTables = MakeTables();

}  // namespace

uint32_t Crc32(uint32_t previous, const uint8_t* data, size_t length) {
  uint32_t c = previous ^ 0xFFFFFFFFu;
  while (length >= 8) {
    // The running CRC is 32 bits, so it is XORed into the first four bytes only. The oldest byte,
    // lo's low one, has the most bytes after it and takes table 7.
    uint32_t lo = c ^ (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                       uint32_t(data[3]) << 24);
    uint32_t hi = uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 |
                  uint32_t(data[7]) << 24;
    c = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
        kTables[4][lo >> 24] ^ kTables[3][hi & 0xFF] ^ kTables[2][(hi >> 8) & 0xFF] ^
        kTables[1][(hi >> 16) & 0xFF] ^ kTables[0][hi >> 24];
    data += 8;
    length -= 8;
  }
  while (length--) c = kTables[0][(c ^ *data++) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

}  // namespace vidarc
