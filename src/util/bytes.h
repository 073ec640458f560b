#pragma once
// Explicit byte-order access for wire and file records. Every multi-byte field
// that crosses the wire or lands in a file goes through these, never through a
// cast of a struct over a buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace vidarc {

inline uint16_t GetBE16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t GetBE32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline uint64_t GetBE64(const uint8_t* p) { return (uint64_t(GetBE32(p)) << 32) | GetBE32(p + 4); }
inline void PutBE16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); }
inline void PutBE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v);
}
inline void PutBE64(uint8_t* p, uint64_t v) { PutBE32(p, uint32_t(v >> 32)); PutBE32(p + 4, uint32_t(v)); }

inline uint16_t GetLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t GetLE32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void PutLE16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void PutLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}

// In-place conversion of one field between big-endian file order and host
// order (ntohl / htonl on a field that sits inside a record).
inline void BE32ToHostAt(uint8_t* rec, size_t offset) {
  uint32_t v = GetBE32(rec + offset);
  std::memcpy(rec + offset, &v, 4);
}
inline void HostToBE32At(uint8_t* rec, size_t offset) {
  uint32_t v;
  std::memcpy(&v, rec + offset, 4);
  PutBE32(rec + offset, v);
}
inline void BE64ToHostAt(uint8_t* rec, size_t offset) {
  uint64_t v = GetBE64(rec + offset);
  std::memcpy(rec + offset, &v, 8);
}
inline void HostToBE64At(uint8_t* rec, size_t offset) {
  uint64_t v;
  std::memcpy(&v, rec + offset, 8);
  PutBE64(rec + offset, v);
}

// Reverses 8 bytes in place (the 64-bit field of a file header).
void Swap8(uint8_t* p);

// The program's own byte copy: whole 32-bit words first, then the rest.
void CopyBytes(void* dst, const void* src, size_t n);

// Zeroes memory that held a secret (a password, a login payload) so that the
// compiler cannot leave the store out; the string form also empties it.
void SecureWipe(void* p, size_t n);
void SecureWipe(std::string& s);
// Overwrites `bytes` of the calling thread's stack beneath the caller's
// frame: where the functions it called kept their locals, a copy of a
// secret they sent among them. For a thread that is about to end (its stack
// is kept for the next thread) or that goes on for long.
void WipeStackBelow(size_t bytes);
// A copy (memcpy) of `bytes` leaves the last of them in the vector
// registers it used, where a later call (a lazy symbol lookup, a signal)
// may store them on a stack: a copy of as many zero bytes through the same
// routine overwrites them. After a copy of a secret.
void WipeCopyRegisters(size_t bytes);

// A bounds-checked reader over an untrusted buffer: every read says whether
// the bytes were there, so a short record is refused instead of overread.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : m_p(data), m_size(size) {}
  size_t Remaining() const { return m_size - m_pos; }
  size_t Position() const { return m_pos; }
  bool Skip(size_t n) { if (n > Remaining()) return Fail(); m_pos += n; return true; }
  bool U8(uint8_t& v) { if (Remaining() < 1) return Fail(); v = m_p[m_pos++]; return true; }
  bool BE16(uint16_t& v) { if (Remaining() < 2) return Fail(); v = GetBE16(m_p + m_pos); m_pos += 2; return true; }
  bool BE32(uint32_t& v) { if (Remaining() < 4) return Fail(); v = GetBE32(m_p + m_pos); m_pos += 4; return true; }
  bool LE16(uint16_t& v) { if (Remaining() < 2) return Fail(); v = GetLE16(m_p + m_pos); m_pos += 2; return true; }
  bool LE32(uint32_t& v) { if (Remaining() < 4) return Fail(); v = GetLE32(m_p + m_pos); m_pos += 4; return true; }
  bool Bytes(void* dst, size_t n) {
    if (n > Remaining()) return Fail();
    if (n) std::memcpy(dst, m_p + m_pos, n);
    m_pos += n;
    return true;
  }
  bool Ok() const { return m_ok; }

 private:
  bool Fail() { m_ok = false; return false; }
  const uint8_t* m_p;
  size_t m_size;
  size_t m_pos = 0;
  bool m_ok = true;
};

}  // namespace vidarc
