#pragma once
// A most-significant-bit-first bit writer over a small fixed buffer, with the
// Exp-Golomb codes that H.264 parameter sets are made of.
#include <cstddef>
#include <cstdint>

namespace vidarc {

class CBitWriter {
 public:
  static constexpr size_t kCapacity = 128;

  CBitWriter() { Reset(); }
  virtual ~CBitWriter() = default;

  void Reset();
  // Writes the low n bits of value (n up to 32), most significant first.
  void PutBits(int n, uint32_t value);
  // Unsigned Exp-Golomb: v + 1 in 2k + 1 bits, k = floor(log2(v + 1)).
  void PutUe(uint32_t v);
  // Signed Exp-Golomb: 2v for v > 0, -2v + 1 otherwise, coded as above.
  void PutSe(int32_t v);
  // A one bit, then zeros up to the next byte boundary.
  void PutTrailingBits();

  // Bytes written so far: the whole words plus the bytes of the bits in the
  // last word.
  size_t Length() const { return (m_bits + 7) / 8; }
  // Copies the bytes out; returns their count, 0 when `capacity` is short.
  size_t CopyOut(uint8_t* dst, size_t capacity) const;
  const uint8_t* Data() const { return m_buffer; }
  // False once a write ran past the buffer (the excess was not written).
  bool Ok() const { return m_ok; }

 private:
  void PutBit(uint32_t bit);

  uint8_t m_buffer[kCapacity];
  size_t m_bits = 0;
  bool m_ok = true;
};

}  // namespace vidarc
