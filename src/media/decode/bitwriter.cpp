#include "media/decode/bitwriter.h"

#include <cstring>

namespace vidarc {

void CBitWriter::Reset() {
  std::memset(m_buffer, 0, sizeof m_buffer);
  m_bits = 0;
  m_ok = true;
}

void CBitWriter::PutBit(uint32_t bit) {
  if (m_bits >= kCapacity * 8) {
    m_ok = false;
    return;
  }
  if (bit) m_buffer[m_bits / 8] |= uint8_t(0x80u >> (m_bits % 8));
  ++m_bits;
}

void CBitWriter::PutBits(int n, uint32_t value) {
  if (n < 0 || n > 32) {
    m_ok = false;
    return;
  }
  for (int i = n - 1; i >= 0; --i) PutBit((value >> i) & 1u);
}

namespace {
int FloorLog2(uint64_t v) {
  int k = -1;
  while (v) {
    v >>= 1;
    ++k;
  }
  return k;
}

void PutGolomb(CBitWriter& w, uint64_t codePlusOne) {
  const int k = FloorLog2(codePlusOne);
  w.PutBits(k, 0);
  // The value itself in k + 1 bits (its top bit is the one that ends the
  // zero prefix); written in two halves when it is wider than 32 bits.
  if (k + 1 > 32) {
    w.PutBits(k + 1 - 32, uint32_t(codePlusOne >> 32));
    w.PutBits(32, uint32_t(codePlusOne));
  } else {
    w.PutBits(k + 1, uint32_t(codePlusOne));
  }
}
}  // namespace

void CBitWriter::PutUe(uint32_t v) { PutGolomb(*this, uint64_t(v) + 1); }

void CBitWriter::PutSe(int32_t v) {
  const uint64_t mapped = v > 0 ? 2 * uint64_t(v) : 2 * uint64_t(-int64_t(v)) + 1;
  PutGolomb(*this, mapped);
}

void CBitWriter::PutTrailingBits() {
  PutBit(1);
  while (m_bits % 8 != 0 && m_ok) PutBit(0);
}

size_t CBitWriter::CopyOut(uint8_t* dst, size_t capacity) const {
  const size_t n = Length();
  if (!dst || capacity < n) return 0;
  std::memcpy(dst, m_buffer, n);
  return n;
}

}  // namespace vidarc
