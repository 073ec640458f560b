/*
 * Packs data into the single-allocation records queued to the writers and reads their heads back.
 * The live builders prepare a frame or audio record header, then MakeTransRecord puts the 21-byte
 * head in front of it and the payload. Command and MakeTransRecord share the shift by 7, so the
 * two change together.
 */
#include "net/transrecord.h"

#include <cstring>

#include "net/protocol.h"
#include "util/bytes.h"
#include "util/crc32.h"

namespace vidarc {

uint16_t TransRecord::Command() const {
  if (size < 4) return 0;
  uint32_t w0;
  std::memcpy(&w0, bytes.get(), 4);
  // Keeps the low 16 bits and drops the 7 parameter bits: a command of 0x123 is stored as 0x9180
  // and reads back as 0x123.
  return uint16_t((w0 & 0xFFFF) >> 7);
}

uint32_t TransRecord::DataLength() const {
  if (size < kTransRecordHeadSize) return 0;
  uint32_t n;
  std::memcpy(&n, bytes.get() + 17, 4);
  return n;
}

std::unique_ptr<uint8_t[]> MakeTransRecord(const uint32_t words[4], uint16_t command, uint8_t kind,
                                           const uint8_t* a, size_t na, const uint8_t* b, size_t nb, size_t* size) {
  *size = kTransRecordHeadSize + na + nb;
  auto rec = std::make_unique<uint8_t[]>(*size);
  uint32_t w[4] = {words[0], words[1], words[2], words[3]};
  // Only bits 7-15 are replaced; the 0x1FF mask keeps a wider command out of the upper half-word
  // and out of the parameter bits.
  w[0] = (w[0] & 0xFFFF0000u) | (uint32_t(command & 0x1FF) << 7) | (w[0] & 0x7F);
  std::memcpy(rec.get(), w, 16);
  rec[16] = kind;
  // This stored length equals the allocation size minus the head, which is exactly what Whole
  // checks.
  const uint32_t n = uint32_t(na + nb);
  std::memcpy(rec.get() + 17, &n, 4);
  if (na) std::memcpy(rec.get() + kTransRecordHeadSize, a, na);
  if (nb) std::memcpy(rec.get() + kTransRecordHeadSize + na, b, nb);
  return rec;
}

std::unique_ptr<uint8_t[]> BuildLiveFrameRecord(const LiveFrame& f, size_t* size) {
  FrameRecordHeader h;
  PutTag(h.tag, f.codec);
  h.magic = kFrameRecordMagic;
  h.time = f.frameTime;
  h.dataLength = uint32_t(f.length);
  h.word36 = 0x0000FFFF;
  h.segmentKey = f.streamSerial;
  h.eventMask = 0x0000FFFF;
  h.timeSec = f.timeSec;
  h.timeUsec = f.subSec;
  if (f.cameraName) std::memcpy(h.name, f.cameraName, sizeof h.name);
  // The CRC covers the whole name field, whether or not a camera name was copied in.
  h.nameCrc = Crc32(0, h.name, sizeof h.name);
  std::memcpy(h.descriptor, f.descriptor, sizeof h.descriptor);
  uint8_t head[kFrameRecordHeaderSize];
  EncodeFrameHeader(h, head);
  return MakeTransRecord(f.header, TRANS_DATA, kTransKindFrame, head, sizeof head, f.data, f.length, size);
}

std::unique_ptr<uint8_t[]> BuildLiveAudioRecord(const LiveAudio& a, size_t* size) {
  *size = 0;
  if (!a.audioOn || a.length < kAudioRecordHeaderSize) return nullptr;
  const uint32_t blockMask = GetBE32(a.message + 36) & 0xFFFF;
  // The message must hold every block its own mask names, not only the kept ones, because blocks
  // are located by their rank in that mask.
  if (a.length < kAudioRecordHeaderSize + kAudioBlockSize * size_t(AudioBlockCount(blockMask))) return nullptr;
  const uint32_t mask = blockMask & a.backupMask;
  if (mask == 0) return nullptr;
  const int n = AudioBlockCount(mask);
  uint8_t blocks[16 * kAudioBlockSize];
  int k = 0;
  for (int c = 0; c < 16; ++c) {
    if (!((mask >> c) & 1)) continue;
    const size_t at = kAudioRecordHeaderSize + kAudioBlockSize * size_t(AudioBlockRank(blockMask, c));
    std::memcpy(blocks + kAudioBlockSize * size_t(k++), a.message + at, kAudioBlockSize);
  }
  uint8_t head[kAudioRecordHeaderSize];
  std::memcpy(head, a.message, sizeof head);
  PutBE32(head + 24, a.frameTime);
  PutBE32(head + 28, uint32_t(kAudioBlockSize * size_t(n)));
  PutBE32(head + 32, a.streamSerial);
  // Both mask words name only the channels copied: with a block mask of 0x000B and a backup mask
  // of 0x000A, two blocks go out (channels 1 and 3) and both words hold 0x000A.
  PutBE32(head + 36, mask);
  PutBE32(head + 48, mask);
  return MakeTransRecord(a.header, TRANS_DATA, kTransKindAudio, head, sizeof head, blocks,
                         kAudioBlockSize * size_t(n), size);
}

}  // namespace vidarc
