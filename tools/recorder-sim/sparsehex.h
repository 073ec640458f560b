#pragma once
// Sparse hex: byte blocks written by hand, for records the recorder serves
// and fixtures the tests load. Only the bytes that matter are written; the
// rest are zero.
//
//   # a comment (to the end of the line)
//   length 10284        the block's length in bytes (default: up to the
//                       last byte written)
//   0: 03 1D            bytes from decimal offset 0, in hex
//   72: 01*16           a byte repeated: 16 bytes of 01
//   88: "CAM 1" 00      characters in double quotes, then a zero byte
//
// Offsets are decimal, as record offsets are given everywhere; a line may
// mix hex bytes, repeats and quoted text. A byte written twice is an error,
// so that two lines cannot silently overwrite each other.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vidarc::sim {

constexpr size_t kSparseHexMaxLength = 1u << 20;

// Parses `text`; false with a message naming the line on a mistake.
bool ParseSparseHex(std::string_view text, std::vector<uint8_t>& out, std::string& error);
// Reads and parses a file.
bool LoadSparseHexFile(const std::string& path, std::vector<uint8_t>& out, std::string& error);

}  // namespace vidarc::sim
