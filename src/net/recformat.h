#pragma once
// The local recording file set: three files of one base name, an index
// (.idx), the video (.vid) and the audio (.aud). This header is the one home
// of the format: its constants, its records as plain host-order structs with
// their field-by-field encoding (every number big-endian, except the
// recorder's 64-byte frame descriptor, stored as it came), the tag that
// names the codec, and the names of the sets.
//
// .idx: header (64) | info block (128) | 1024 index block slots (256 each) |
//       pairs from 262,336 (8 each) | trailer (64)
// .vid: header (64) | frame records (192-byte header + data) | trailer (64)
// .aud: header (64) | audio records (64-byte header + 48 per channel) | trailer
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/records.h"

namespace vidarc {

constexpr uint32_t kRecVersionMagic = 0x20070516;
constexpr uint32_t kRecTrailerMagic = 0x19720505;
constexpr uint32_t kRecInfoMagic = 0xCAFECAFE;
constexpr uint32_t kIndexBlockMagic = 0xBC987302;
constexpr uint32_t kFrameRecordMagic = 0x20061123;
constexpr uint32_t kAudioRecordMagic = 0x2518F049;

constexpr uint32_t kIndexSlots = 1024;
constexpr uint32_t kIndexBlocksAt = 192;
constexpr uint32_t kIndexPairsAt = kIndexBlocksAt + kIndexSlots * kIndexBlockSize;  // 262,336
constexpr uint32_t kDataRecordsAt = 64;  // first frame or audio record
constexpr size_t kAudioBlockSize = 48;
// The largest record a writer takes (a D1 picture's worth of bytes).
constexpr size_t kRecordBufferSize = 1244160;
// A set rolls over to a continuation set after a record written above this
// offset, or once this many segments are finished.
constexpr uint32_t kRollOverOffset = 681574400;
constexpr uint32_t kRollOverSegments = 1022;
// Base names typed by the operator.
constexpr size_t kMaxBaseName = 100;

// The codec a set's tag names: "kestra16d" H.264 (Morvid family and every
// other), "kestra16" MPEG-4 (Kestra family). Readers compare without case.
enum class RecCodec : uint8_t { kNone = 0, kH264 = 1, kMpeg4 = 2 };
RecCodec CodecOfTag(const uint8_t tag[16]);
// Writes the codec's tag text into 16 bytes, zero-padded.
void PutTag(uint8_t tag[16], RecCodec codec);
// The codec of a recorder's model family (1 = Kestra).
inline RecCodec CodecOfFamily(int family) { return family == 1 ? RecCodec::kMpeg4 : RecCodec::kH264; }

// The sign a writer leaves in the word at 20 of a set's .idx header while
// the set is open, cleared as the last step of closing it: a set that
// carries it at start was left open by a program that died (or by a full
// disk), and only such a set is closed then. It names the writer, whose
// rules the closing follows. Readers do not look at the word (0 in every
// closed set).
constexpr uint32_t kSetOpenLiveBackup = 0x4F50454C;  // "OPEL"
constexpr uint32_t kSetOpenDownload = 0x4F504544;    // "OPED"

// RecFileHeader and RecFileTrailer (64 bytes, one layout).
struct RecFileHeader {
  uint8_t tag[16] = {};
  uint32_t magic = 0;      // kRecVersionMagic or kRecTrailerMagic
  uint32_t openMark = 0;   // at 20: .idx header of an open set (above), else 0
  uint32_t fileId = 0;     // at 32: header: this set's id; .idx trailer: the next set's id
  uint32_t lastFrame = 0;  // at 36: .vid and .aud trailers: the last frame record's offset
};
void EncodeFileHeader(const RecFileHeader& h, uint8_t out[kRecFileHeaderSize]);
RecFileHeader DecodeFileHeader(const uint8_t in[kRecFileHeaderSize]);

// RecInfoBlock (128 bytes at 64 of the .idx).
struct RecInfoBlock {
  uint8_t tag[16] = {};
  uint32_t magic = 0;
  int32_t start = 0;   // earliest segment start
  int32_t end = 0;     // latest segment end
  uint32_t count = 0;  // index blocks written
};
void EncodeInfoBlock(const RecInfoBlock& b, uint8_t out[kRecInfoBlockSize]);
RecInfoBlock DecodeInfoBlock(const uint8_t in[kRecInfoBlockSize]);

// IndexBlock (256 bytes, slot n at 192 + 256 n of the .idx).
struct IndexBlock {
  uint8_t tag[16] = {};
  uint32_t magic = 0;
  int32_t start = 0;            // recorder seconds of its first frame
  int32_t end = 0;              // and of its last
  uint32_t pairOffset = 0;      // .idx offset of its first pair
  uint32_t videoMask = 0;       // at 36, and again at 44
  uint32_t audioMask = 0;       // at 40
  uint32_t videoMask2 = 0;      // at 44
  uint8_t recorder[4] = {};     // bytes 48-51 of its last frame record (50: record kind)
  uint32_t eventMask = 0;       // at 52: field 44 of its last frame record
  uint32_t videoBytes[16] = {};  // downloads: video record bytes per channel (low 32 bits)
  uint32_t audioShare[16] = {};  // downloads: last audio record length / its channel count
};
void EncodeIndexBlock(const IndexBlock& b, uint8_t out[kIndexBlockSize]);
IndexBlock DecodeIndexBlock(const uint8_t in[kIndexBlockSize]);

struct IndexPair {
  uint32_t vid = 0;  // a frame record's offset in the .vid
  uint32_t aud = 0;  // the last audio record written before it (0: none yet in the set)
};
void EncodeIndexPair(const IndexPair& p, uint8_t out[kIndexPairSize]);
IndexPair DecodeIndexPair(const uint8_t in[kIndexPairSize]);

// FrameRecordHeader (192 bytes).
struct FrameRecordHeader {
  uint8_t tag[16] = {};
  uint32_t magic = 0;
  uint32_t word20 = 0;
  uint32_t time = 0;        // recorder seconds
  uint32_t dataLength = 0;  // encoded bytes after the header
  uint32_t backLink = 0;    // the previous record's offset (64 for the first)
  uint32_t word36 = 0;
  uint32_t segmentKey = 0;
  uint32_t eventMask = 0;
  uint8_t recorder[32] = {};  // bytes 48-79 as received
  uint32_t timeSec = 0;
  uint32_t timeUsec = 0;
  uint32_t word88 = 0;
  uint32_t nameCrc = 0;     // CRC-32 of the name field
  uint8_t name[32] = {};
  uint8_t descriptor[64] = {};  // the recorder's descriptor, little-endian words
};
void EncodeFrameHeader(const FrameRecordHeader& h, uint8_t out[kFrameRecordHeaderSize]);
FrameRecordHeader DecodeFrameHeader(const uint8_t in[kFrameRecordHeaderSize]);
// The frame's channel (descriptor byte 36, low nibble).
inline int FrameChannel(const FrameRecordHeader& h) { return h.descriptor[36] & 15; }

// AudioRecordHeader (64 bytes).
struct AudioRecordHeader {
  uint8_t head[16] = {};
  uint32_t magic = 0;
  uint32_t word20 = 0;
  uint32_t time = 0;           // recorder seconds
  uint32_t payloadLength = 0;  // 48 x the channels of the mask at 48
  uint32_t segmentKey = 0;
  uint32_t mask36 = 0;
  uint32_t timeSec = 0;
  uint32_t timeUsec = 0;
  uint32_t mask = 0;           // at 48: the blocks that follow
  uint8_t tail[12] = {};
};
void EncodeAudioHeader(const AudioRecordHeader& h, uint8_t out[kAudioRecordHeaderSize]);
AudioRecordHeader DecodeAudioHeader(const uint8_t in[kAudioRecordHeaderSize]);

// The rank of `channel` among the set bits 0-15 of `mask` (the block an
// audio record holds for it); -1 when the channel is not in the mask.
int AudioBlockRank(uint32_t mask, int channel);
// The number of 48-byte blocks a mask names.
int AudioBlockCount(uint32_t mask);

// The camera name of a frame: its name field when the CRC-32 of the field
// matches, else "CH<channel + 1>".
std::string CameraNameOf(const FrameRecordHeader& h);

// ---- Names ----
// The name of set `part` of a recording: the base name for part 0, then
// "<base>_%03d"; without a base name the PC's seconds in lower-case hex.
std::string SetName(std::string_view baseName, uint32_t part, uint32_t pcSeconds);
// A base name the operator may give: a safe single file name of at most
// kMaxBaseName characters. The empty name (hex names) is checked apart.
bool IsValidBaseName(std::string_view name);
// "<folder>/<name>.<ext>" for ext "idx", "vid" or "aud".
std::string SetFilePath(const std::string& folder, std::string_view name, const char* ext);
// The path of a companion file: the index path with its last three
// characters replaced ("vid", "aud"), the case of each kept.
std::string CompanionPath(const std::string& idxPath, const char* ext);
// The folder of the recording sets under a data folder (or, in player-only
// mode, under the current folder).
std::string DownloadFolder(const std::string& base);

}  // namespace vidarc
