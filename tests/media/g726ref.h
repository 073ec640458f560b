#pragma once
// The reference G.726 coder from spandsp (an implementation of its own that
// follows the standard's computational details to the bit): 24 kbit/s,
// 16-bit linear samples, codes packed least significant first.
#include <cstdint>
#include <vector>

namespace g726ref {

std::vector<int16_t> Decode(const std::vector<uint8_t>& codes);
std::vector<uint8_t> Encode(const std::vector<int16_t>& pcm);

}  // namespace g726ref
