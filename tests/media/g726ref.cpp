/*
 * Runs spandsp's G.726 coder at 24 kbit/s over a whole buffer, with a fresh state per call that is
 * freed afterwards, and trims the output to the count it returns; a failed init gives an empty
 * vector.
 */
#include "g726ref.h"

extern "C" {
#include <spandsp.h>
}

namespace g726ref {

std::vector<int16_t> Decode(const std::vector<uint8_t>& codes) {
  g726_state_t* s = g726_init(nullptr, 24000, G726_ENCODING_LINEAR, G726_PACKING_RIGHT);
  // Eight samples per three bytes plus slack: 48 bytes give 128 + 8.
  std::vector<int16_t> out(codes.size() * 8 / 3 + 8);
  const int n = s ? g726_decode(s, out.data(), codes.data(), int(codes.size())) : 0;
  if (s) g726_free(s);
  out.resize(size_t(n > 0 ? n : 0));
  return out;
}

std::vector<uint8_t> Encode(const std::vector<int16_t>& pcm) {
  g726_state_t* s = g726_init(nullptr, 24000, G726_ENCODING_LINEAR, G726_PACKING_RIGHT);
  std::vector<uint8_t> out(pcm.size() * 3 / 8 + 3);
  const int n = s ? g726_encode(s, out.data(), pcm.data(), int(pcm.size())) : 0;
  if (s) g726_free(s);
  out.resize(size_t(n > 0 ? n : 0));
  return out;
}

}  // namespace g726ref
