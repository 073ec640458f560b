#pragma once
// The input of recset_fuzz: three files of one recording set packed into one
// byte string, the index file's 262,336 bytes of slots and zeros made by
// the harness so that inputs stay small.
//
//   byte  0      flags: bit 0 no .aud file; bit 1 the index is taken raw
//                (no slot area made: the head part is the whole index
//                before the pairs, however short)
//   bytes 1-2    big-endian length of the index head (header, info block
//                and the first index block slots)
//   bytes 3-4    big-endian length of the index tail (pairs and trailer)
//   bytes 5-8    big-endian length of the .vid
//   then         index head, index tail, .vid, and the rest is the .aud
// Lengths past the input are cut to what is there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace recfuzz {

constexpr size_t kSlotsEnd = 262336;  // where the pairs begin

// The three files as views into the input (nothing copied).
struct SetFiles {
  const uint8_t* head = nullptr;  // the index before the slot area's zeros
  size_t headSize = 0;
  const uint8_t* tail = nullptr;  // the index from 262,336 on
  size_t tailSize = 0;
  bool padded = true;             // zeros between head and tail
  const uint8_t* vid = nullptr;
  size_t vidSize = 0;
  const uint8_t* aud = nullptr;
  size_t audSize = 0;
  bool hasAud = true;
  bool ok = false;
};

inline SetFiles Unpack(const uint8_t* data, size_t size) {
  SetFiles f;
  if (size < 9) return f;
  const uint8_t flags = data[0];
  const size_t head = size_t(data[1]) << 8 | data[2];
  const size_t tail = size_t(data[3]) << 8 | data[4];
  const size_t vid = size_t(data[5]) << 24 | size_t(data[6]) << 16 | size_t(data[7]) << 8 | data[8];
  const uint8_t* p = data + 9;
  size_t left = size - 9;
  auto take = [&](size_t n, const uint8_t** at, size_t* got) {
    n = std::min(n, left);
    *at = p;
    *got = n;
    p += n;
    left -= n;
  };
  take(head, &f.head, &f.headSize);
  take(tail, &f.tail, &f.tailSize);
  take(vid, &f.vid, &f.vidSize);
  take(left, &f.aud, &f.audSize);
  f.padded = !(flags & 2) && f.headSize < kSlotsEnd;
  f.hasAud = !(flags & 1);
  f.ok = true;
  return f;
}

// The reverse, for the seeds: an index of at least 262,336 bytes whose
// slots after the first `blocks` are zero.
inline std::vector<uint8_t> Pack(const std::vector<uint8_t>& idx, size_t blocks, const std::vector<uint8_t>& vid,
                                 const std::vector<uint8_t>& aud, bool hasAud) {
  const size_t head = std::min(idx.size(), 192 + 256 * blocks);
  const size_t tail = idx.size() > kSlotsEnd ? idx.size() - kSlotsEnd : 0;
  std::vector<uint8_t> out = {uint8_t(hasAud ? 0 : 1), uint8_t(head >> 8), uint8_t(head), uint8_t(tail >> 8),
                              uint8_t(tail), uint8_t(vid.size() >> 24), uint8_t(vid.size() >> 16),
                              uint8_t(vid.size() >> 8), uint8_t(vid.size())};
  out.insert(out.end(), idx.begin(), idx.begin() + long(head));
  if (tail) out.insert(out.end(), idx.begin() + long(kSlotsEnd), idx.end());
  out.insert(out.end(), vid.begin(), vid.end());
  out.insert(out.end(), aud.begin(), aud.end());
  return out;
}

}  // namespace recfuzz
