/*
 * Turns the recording set's fixed-size records into big-endian bytes at fixed offsets and back,
 * and derives the names and paths of a set's three files. Each Encode function has a matching
 * Decode function that reads the same offsets, so a decoded record re-encodes to the same bytes
 * except for bytes no field covers. The file header, info block and index block encoders zero
 * their buffer first, so those uncovered bytes are written as zero and are ignored on decoding.
 * The frame and audio header encoders write every byte themselves.
 */
#include "net/recformat.h"

#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/paths.h"
#include "util/bytes.h"
#include "util/checks.h"
#include "util/crc32.h"

namespace vidarc {

namespace {

constexpr char kTagH264[] = "kestra16d";
constexpr char kTagMpeg4[] = "kestra16";

// Reads the big-endian word and converts it to signed, so 0xFFFFFFFF comes back as -1. This undoes
// the uint32_t cast the encoders apply to start and end.
int32_t GetI32(const uint8_t* p) { return int32_t(GetBE32(p)); }

}  // namespace

// Only the first nine bytes are lower-cased and compared; bytes 9-15 of the tag are never read.
// t[9] stays zero.
RecCodec CodecOfTag(const uint8_t tag[16]) {
  char t[10] = {};
  for (int i = 0; i < 9; ++i) t[i] = char(std::tolower(tag[i]));
  // The nine-byte H.264 check must come first because its text begins with the eight-byte MPEG-4
  // text. For example, "KESTRA16D" lowers to "kestra16d" and matches here, while "kestra16x" fails
  // here and matches the shorter check below.
  if (std::memcmp(t, kTagH264, 9) == 0) return RecCodec::kH264;
  // "kestra16" ends there (NUL) or goes on with anything but the 'd'.
  if (std::memcmp(t, kTagMpeg4, 8) == 0) return RecCodec::kMpeg4;
  return RecCodec::kNone;
}

// Any codec other than kMpeg4, kNone included, gets the H.264 tag. The text is 8 or 9 bytes, so
// the zero fill leaves at least seven NULs after it.
void PutTag(uint8_t tag[16], RecCodec codec) {
  std::memset(tag, 0, 16);
  const char* t = codec == RecCodec::kMpeg4 ? kTagMpeg4 : kTagH264;
  std::memcpy(tag, t, std::strlen(t));
}

// Bytes 24-31 and 40-63 are left zero.
void EncodeFileHeader(const RecFileHeader& h, uint8_t out[kRecFileHeaderSize]) {
  std::memset(out, 0, kRecFileHeaderSize);
  std::memcpy(out, h.tag, 16);
  PutBE32(out + 16, h.magic);
  PutBE32(out + 20, h.openMark);
  PutBE32(out + 32, h.fileId);
  PutBE32(out + 36, h.lastFrame);
}

RecFileHeader DecodeFileHeader(const uint8_t in[kRecFileHeaderSize]) {
  RecFileHeader h;
  std::memcpy(h.tag, in, 16);
  h.magic = GetBE32(in + 16);
  h.openMark = GetBE32(in + 20);
  h.fileId = GetBE32(in + 32);
  h.lastFrame = GetBE32(in + 36);
  return h;
}

// Bytes 20-23 and 36-127 are left zero.
void EncodeInfoBlock(const RecInfoBlock& b, uint8_t out[kRecInfoBlockSize]) {
  std::memset(out, 0, kRecInfoBlockSize);
  std::memcpy(out, b.tag, 16);
  PutBE32(out + 16, b.magic);
  PutBE32(out + 24, uint32_t(b.start));
  PutBE32(out + 28, uint32_t(b.end));
  PutBE32(out + 32, b.count);
}

RecInfoBlock DecodeInfoBlock(const uint8_t in[kRecInfoBlockSize]) {
  RecInfoBlock b;
  std::memcpy(b.tag, in, 16);
  b.magic = GetBE32(in + 16);
  b.start = GetI32(in + 24);
  b.end = GetI32(in + 28);
  b.count = GetBE32(in + 32);
  return b;
}

// The channel tables end at 144 + 64 = 208, so bytes 208-255 and 56-79 stay zero.
void EncodeIndexBlock(const IndexBlock& b, uint8_t out[kIndexBlockSize]) {
  std::memset(out, 0, kIndexBlockSize);
  std::memcpy(out, b.tag, 16);
  PutBE32(out + 16, b.magic);
  PutBE32(out + 24, uint32_t(b.start));
  PutBE32(out + 28, uint32_t(b.end));
  PutBE32(out + 32, b.pairOffset);
  PutBE32(out + 36, b.videoMask);
  PutBE32(out + 40, b.audioMask);
  PutBE32(out + 44, b.videoMask2);
  std::memcpy(out + 48, b.recorder, 4);
  PutBE32(out + 52, b.eventMask);
  for (int c = 0; c < 16; ++c) {
    PutBE32(out + 80 + 4 * c, b.videoBytes[c]);
    // Each per-channel table holds 16 words: videoBytes at 80-143 and audioShare at 144-207.
    PutBE32(out + 144 + 4 * c, b.audioShare[c]);
  }
}

IndexBlock DecodeIndexBlock(const uint8_t in[kIndexBlockSize]) {
  IndexBlock b;
  std::memcpy(b.tag, in, 16);
  b.magic = GetBE32(in + 16);
  b.start = GetI32(in + 24);
  b.end = GetI32(in + 28);
  b.pairOffset = GetBE32(in + 32);
  b.videoMask = GetBE32(in + 36);
  b.audioMask = GetBE32(in + 40);
  b.videoMask2 = GetBE32(in + 44);
  std::memcpy(b.recorder, in + 48, 4);
  b.eventMask = GetBE32(in + 52);
  for (int c = 0; c < 16; ++c) {
    b.videoBytes[c] = GetBE32(in + 80 + 4 * c);
    b.audioShare[c] = GetBE32(in + 144 + 4 * c);
  }
  return b;
}

// There is no memset because the two words cover all 8 bytes.
void EncodeIndexPair(const IndexPair& p, uint8_t out[kIndexPairSize]) {
  PutBE32(out, p.vid);
  PutBE32(out + 4, p.aud);
}

IndexPair DecodeIndexPair(const uint8_t in[kIndexPairSize]) { return IndexPair{GetBE32(in), GetBE32(in + 4)}; }

// There is no memset because the fields tile all 192 bytes: words at 16-47 and 80-95, raw copies
// at 0-15, 48-79, 96-127 and 128-191.
void EncodeFrameHeader(const FrameRecordHeader& h, uint8_t out[kFrameRecordHeaderSize]) {
  std::memcpy(out, h.tag, 16);
  PutBE32(out + 16, h.magic);
  PutBE32(out + 20, h.word20);
  PutBE32(out + 24, h.time);
  PutBE32(out + 28, h.dataLength);
  PutBE32(out + 32, h.backLink);
  PutBE32(out + 36, h.word36);
  PutBE32(out + 40, h.segmentKey);
  PutBE32(out + 44, h.eventMask);
  std::memcpy(out + 48, h.recorder, 32);
  PutBE32(out + 80, h.timeSec);
  PutBE32(out + 84, h.timeUsec);
  PutBE32(out + 88, h.word88);
  PutBE32(out + 92, h.nameCrc);
  std::memcpy(out + 96, h.name, 32);
  // The descriptor is copied byte for byte with no endian swap, so its words keep the order they
  // arrived in.
  std::memcpy(out + 128, h.descriptor, 64);
}

FrameRecordHeader DecodeFrameHeader(const uint8_t in[kFrameRecordHeaderSize]) {
  FrameRecordHeader h;
  std::memcpy(h.tag, in, 16);
  h.magic = GetBE32(in + 16);
  h.word20 = GetBE32(in + 20);
  h.time = GetBE32(in + 24);
  h.dataLength = GetBE32(in + 28);
  h.backLink = GetBE32(in + 32);
  h.word36 = GetBE32(in + 36);
  h.segmentKey = GetBE32(in + 40);
  h.eventMask = GetBE32(in + 44);
  std::memcpy(h.recorder, in + 48, 32);
  h.timeSec = GetBE32(in + 80);
  h.timeUsec = GetBE32(in + 84);
  h.word88 = GetBE32(in + 88);
  h.nameCrc = GetBE32(in + 92);
  std::memcpy(h.name, in + 96, 32);
  std::memcpy(h.descriptor, in + 128, 64);
  return h;
}

// The fields cover all 64 bytes: the head at 0-15, nine words at 16-51 and the tail at 52-63.
void EncodeAudioHeader(const AudioRecordHeader& h, uint8_t out[kAudioRecordHeaderSize]) {
  std::memcpy(out, h.head, 16);
  PutBE32(out + 16, h.magic);
  PutBE32(out + 20, h.word20);
  PutBE32(out + 24, h.time);
  PutBE32(out + 28, h.payloadLength);
  PutBE32(out + 32, h.segmentKey);
  PutBE32(out + 36, h.mask36);
  PutBE32(out + 40, h.timeSec);
  PutBE32(out + 44, h.timeUsec);
  PutBE32(out + 48, h.mask);
  std::memcpy(out + 52, h.tail, 12);
}

AudioRecordHeader DecodeAudioHeader(const uint8_t in[kAudioRecordHeaderSize]) {
  AudioRecordHeader h;
  std::memcpy(h.head, in, 16);
  h.magic = GetBE32(in + 16);
  h.word20 = GetBE32(in + 20);
  h.time = GetBE32(in + 24);
  h.payloadLength = GetBE32(in + 28);
  h.segmentKey = GetBE32(in + 32);
  h.mask36 = GetBE32(in + 36);
  h.timeSec = GetBE32(in + 40);
  h.timeUsec = GetBE32(in + 44);
  h.mask = GetBE32(in + 48);
  std::memcpy(h.tail, in + 52, 12);
  return h;
}

int AudioBlockRank(uint32_t mask, int channel) {
  if (channel < 0 || channel > 15 || !((mask >> channel) & 1)) return -1;
  // This counts the set bits below the channel's bit. Example: mask 0b1011 (channels 0, 1, 3) and
  // channel 3 gives popcount(0b0011) = 2, so that channel's block starts 2 × 48 = 96 bytes after
  // the record header. Channel 0 masks with 0 and gets rank 0.
  return std::popcount(mask & ((1u << channel) - 1) & 0xFFFF);
}

// Bits 16-31 are not counted; for example, 0x1000F names 4 blocks.
int AudioBlockCount(uint32_t mask) { return std::popcount(mask & 0xFFFF); }

std::string CameraNameOf(const FrameRecordHeader& h) {
  // The CRC is taken over all 32 bytes, padding included, so the field's bytes after the text must
  // match what the writer checksummed.
  if (Crc32(0, h.name, sizeof h.name) == h.nameCrc) {
    size_t n = 0;
    while (n < sizeof h.name && h.name[n]) ++n;
    return std::string(reinterpret_cast<const char*>(h.name), n);
  }
  char buf[16];
  // FrameChannel is 0-15, so the fallback runs from "CH1" to "CH16" and fits buf.
  std::snprintf(buf, sizeof buf, "CH%d", FrameChannel(h) + 1);
  return buf;
}

// Example: base "yard" gives "yard" for part 0, "yard_007" for part 7 and "yard_1234" for part
// 1234, since %03u only pads to three digits. With an empty base, pcSeconds 0x5F3A2B1C gives
// "5f3a2b1c" and part is not used.
std::string SetName(std::string_view baseName, uint32_t part, uint32_t pcSeconds) {
  char buf[16];
  if (baseName.empty()) {
    std::snprintf(buf, sizeof buf, "%x", pcSeconds);
    return buf;
  }
  if (part == 0) return std::string(baseName);
  std::snprintf(buf, sizeof buf, "_%03u", part);
  return std::string(baseName) + buf;
}

// The length limit is inclusive, so a 100-character name passes it.
bool IsValidBaseName(std::string_view name) { return name.size() <= kMaxBaseName && IsSafeFileName(name); }

std::string SetFilePath(const std::string& folder, std::string_view name, const char* ext) {
  return JoinPath(folder, std::string(name) + "." + ext);
}

std::string CompanionPath(const std::string& idxPath, const char* ext) {
  std::string p = idxPath;
  // A path shorter than three characters is returned unchanged.
  if (p.size() < 3) return p;
  // Each of the last three characters is replaced by the matching character of ext, and ext must
  // have at least three. Example: "a.Idx" with "vid" gives "a.Vid", because only the first of the
  // three was upper case. The path's ending is not checked.
  for (size_t i = 0; i < 3; ++i) {
    char& c = p[p.size() - 3 + i];
    const bool upper = std::isupper(static_cast<unsigned char>(c));
    c = upper ? char(std::toupper(static_cast<unsigned char>(ext[i]))) : ext[i];
  }
  return p;
}

std::string DownloadFolder(const std::string& base) { return JoinPath(base, "Download"); }

}  // namespace vidarc
