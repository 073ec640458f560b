#include "util/bytes.h"

namespace vidarc {

void Swap8(uint8_t* p) {
  for (int i = 0; i < 4; ++i) {
    uint8_t t = p[i];
    p[i] = p[7 - i];
    p[7 - i] = t;
  }
}

void CopyBytes(void* dst, const void* src, size_t n) {
  auto* d = static_cast<uint8_t*>(dst);
  auto* s = static_cast<const uint8_t*>(src);
  size_t words = n / 4;
  // memcpy of 4 bytes keeps this free of alignment assumptions and compiles to
  // one load and one store.
  for (size_t i = 0; i < words; ++i) std::memcpy(d + i * 4, s + i * 4, 4);
  for (size_t i = words * 4; i < n; ++i) d[i] = s[i];
}

void SecureWipe(void* p, size_t n) {
  volatile uint8_t* v = static_cast<volatile uint8_t*>(p);
  while (n--) *v++ = 0;
}

void SecureWipe(std::string& s) {
  SecureWipe(s.data(), s.size());
  s.clear();
}

}  // namespace vidarc
