#pragma once
// In-place byte-order conversion of the big-endian local recording file
// records. The records are handled as byte blocks of their fixed size; each
// converter swaps exactly the 32-bit fields that the record holds, so the
// single-byte fields and the recorder's little-endian frame descriptor inside
// a frame record stay as they are.
#include <cstddef>
#include <cstdint>

namespace vidarc {

constexpr size_t kRecFileHeaderSize = 64;     // also the trailer of .vid and .aud files
constexpr size_t kRecInfoBlockSize = 128;
constexpr size_t kIndexBlockSize = 256;
constexpr size_t kIndexPairSize = 8;
constexpr size_t kFrameRecordHeaderSize = 192;
constexpr size_t kAudioRecordHeaderSize = 64;

void FileHeaderToHost(uint8_t* rec);
void FileHeaderToNet(uint8_t* rec);
void InfoBlockToHost(uint8_t* rec);
void InfoBlockToNet(uint8_t* rec);
void IndexBlockToHost(uint8_t* rec);
void IndexBlockToNet(uint8_t* rec);
void PairToHost(uint8_t* rec);
void PairToNet(uint8_t* rec);
// The writers build big-endian frame headers themselves; there is no reverse.
void FrameHeaderToHost(uint8_t* rec);
void TripletsToHost(uint8_t* rec);
void TripletsToNet(uint8_t* rec);

// The watermark sum of local playback: walks the data from its first byte,
// adding each visited byte; the visited byte decides the distance to the next
// visited byte (its value plus one, so a zero byte steps to its neighbour).
// Only the low 16 bits are compared by callers.
int SumChunkHeads(const uint8_t* data, int length);

}  // namespace vidarc
