#include "util/bytes.h"

#include <algorithm>
#include <cstring>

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

// Left out of the address sanitizer's stack checks: its frame would keep
// the poisoned margins around each local, which no code writes, so stale
// bytes of the callers' callees would stay in them. Plain, the frame is the
// return address and a saved register or two (written by the call), and the
// space taken below it is all wiped.
__attribute__((noinline, no_sanitize_address)) void WipeStackBelow(size_t bytes) {
  volatile uint8_t* below = static_cast<uint8_t*>(__builtin_alloca(bytes));
  for (size_t i = 0; i < bytes; ++i) below[i] = 0;
}

void WipeCopyRegisters(size_t bytes) {
  // Through a pointer the compiler cannot see through, so that the library's
  // own copy routine runs (and not one the compiler puts in its place).
  static void* (*volatile copy)(void*, const void*, size_t) = std::memcpy;
  alignas(64) static const uint8_t kZeros[1024] = {};
  alignas(64) uint8_t sink[1024];
  copy(sink, kZeros, std::min(bytes, sizeof sink));
}

void SecureWipe(std::string& s) {
  SecureWipe(s.data(), s.size());
  s.clear();
}

}  // namespace vidarc
