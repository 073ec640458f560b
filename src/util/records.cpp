/*
 * Each public converter passes a direction to one private walker per record type. The ToHost and
 * ToNet forms of a record therefore swap the same offsets, and converting one way then the other
 * returns the original bytes.
 */
#include "util/records.h"

#include <initializer_list>

#include "util/bytes.h"

namespace vidarc {
namespace {

enum class Dir { ToHost, ToNet };

void Words(uint8_t* rec, Dir d, std::initializer_list<size_t> offsets) {
  for (size_t o : offsets) d == Dir::ToHost ? BE32ToHostAt(rec, o) : HostToBE32At(rec, o);
}
void WordRun(uint8_t* rec, Dir d, size_t first, size_t count) {
  for (size_t i = 0; i < count; ++i)
    d == Dir::ToHost ? BE32ToHostAt(rec, first + 4 * i) : HostToBE32At(rec, first + 4 * i);
}

void FileHeader(uint8_t* rec, Dir d) {
  Words(rec, d, {16, 20, 32, 36});
  // The 64-bit word at byte 24 is swapped as a whole, not as two 32-bit halves.
  d == Dir::ToHost ? BE64ToHostAt(rec, 24) : HostToBE64At(rec, 24);
}
void InfoBlock(uint8_t* rec, Dir d) { Words(rec, d, {16, 20, 24, 28, 32}); }
void IndexBlock(uint8_t* rec, Dir d) {
  // Bytes 48-51 are single bytes and stay as they are.
  Words(rec, d, {16, 20, 24, 28, 32, 36, 40, 44, 52});
  // Two runs of sixteen words: bytes 80-143 and 144-207.
  WordRun(rec, d, 80, 16);
  WordRun(rec, d, 144, 16);
}
void Pair(uint8_t* rec, Dir d) { Words(rec, d, {0, 4}); }
// Nine words, bytes 16 to 51.
void Triplets(uint8_t* rec, Dir d) { WordRun(rec, d, 16, 9); }

}  // namespace

void FileHeaderToHost(uint8_t* rec) { FileHeader(rec, Dir::ToHost); }
void FileHeaderToNet(uint8_t* rec) { FileHeader(rec, Dir::ToNet); }
void InfoBlockToHost(uint8_t* rec) { InfoBlock(rec, Dir::ToHost); }
void InfoBlockToNet(uint8_t* rec) { InfoBlock(rec, Dir::ToNet); }
void IndexBlockToHost(uint8_t* rec) { IndexBlock(rec, Dir::ToHost); }
void IndexBlockToNet(uint8_t* rec) { IndexBlock(rec, Dir::ToNet); }
void PairToHost(uint8_t* rec) { Pair(rec, Dir::ToHost); }
void PairToNet(uint8_t* rec) { Pair(rec, Dir::ToNet); }
// The frame descriptor at byte 128 keeps the recorder's little-endian words.
void FrameHeaderToHost(uint8_t* rec) { Words(rec, Dir::ToHost, {16, 20, 24, 28, 32, 36, 40, 44, 80, 84}); }
void TripletsToHost(uint8_t* rec) { Triplets(rec, Dir::ToHost); }
void TripletsToNet(uint8_t* rec) { Triplets(rec, Dir::ToNet); }

int SumChunkHeads(const uint8_t* data, int length) {
  if (data == nullptr || length <= 0) return 0;
  int sum = 0;
  int pos = 0;
  while (pos < length) {
    uint8_t b = data[pos];
    sum += b;
    // A head of 2 skips the two bytes after it: for {2, x, x, 0, 5} the heads are at 0, 3 and 4
    // and the sum is 7. A head's run may reach past `length` without being read.
    pos += int(b) + 1;
  }
  return sum;
}

}  // namespace vidarc
