#pragma once
// Checks that every byte of a range may be read, as reading each byte
// would, but with one look at the address sanitizer's shadow: a loop over
// the bytes in a target's own code pays a coverage hook per byte, which for
// a whole picture cost more than decoding it. A range that is not wholly
// readable is read at its first bad byte, so that the sanitizer reports it
// as it would have reported the loop's read.
#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdint>

inline uint8_t Touch(const uint8_t* p, size_t n) {
  if (n == 0) return 0;
  if (const void* bad = __asan_region_is_poisoned(const_cast<uint8_t*>(p), n))
    return *static_cast<const volatile uint8_t*>(bad);
  return uint8_t(p[0] ^ p[n - 1]);
}
