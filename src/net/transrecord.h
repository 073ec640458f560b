#pragma once
// The unit the connection queues to the recording writers, and the builders
// that turn live data into the records a live backup writes.
//
// A TransRecord is one allocation:
//   bytes 0-15   the message's header as four host-order words (command in
//                bits 7-15 of word 0: TRANS_DATA for a record, TRANS_ON_DONE
//                or TRANS_ON_FAIL to close the set)
//   byte 16      kind: 1 a frame record, any other value an audio record
//   bytes 17-20  the record's length, host order
//   bytes 21-    the record as it goes to the file
#include <cstddef>
#include <cstdint>
#include <memory>

#include "net/recformat.h"

namespace vidarc {

constexpr size_t kTransRecordHeadSize = 21;
constexpr uint8_t kTransKindAudio = 0;
constexpr uint8_t kTransKindFrame = 1;

struct TransRecord {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;  // bytes held, head included

  uint16_t Command() const;
  uint8_t Kind() const { return size > 16 ? bytes[16] : 0; }
  // The length the head claims.
  uint32_t DataLength() const;
  uint8_t* Data() { return bytes.get() + kTransRecordHeadSize; }
  const uint8_t* Data() const { return bytes.get() + kTransRecordHeadSize; }
  // Whether the head is there and claims exactly the bytes that follow.
  bool Whole() const { return size >= kTransRecordHeadSize && DataLength() == size - kTransRecordHeadSize; }
};

// One TransRecord: `words` is the header in host order, whose command bits
// become `command` (the parameter bits 0-6 and the rest are kept); the data
// is `a` then `b`. *size receives the whole allocation's size.
std::unique_ptr<uint8_t[]> MakeTransRecord(const uint32_t words[4], uint16_t command, uint8_t kind,
                                           const uint8_t* a, size_t na, const uint8_t* b, size_t nb, size_t* size);

// ---- Live backup records ----

// A live video frame as the connection has it.
struct LiveFrame {
  const uint32_t* header = nullptr;     // the received header, host order, channel bits set
  uint32_t frameTime = 0;               // word 3 of the header: recorder seconds
  const uint8_t* descriptor = nullptr;  // the 64-byte descriptor as received
  uint32_t timeSec = 0;                 // the descriptor's times
  uint32_t subSec = 0;
  const uint8_t* data = nullptr;        // the encoded frame
  size_t length = 0;
  uint32_t streamSerial = 0;            // the segment key
  const char* cameraName = nullptr;     // the channel's 32-byte name field
  RecCodec codec = RecCodec::kH264;     // by the recorder's model family
};
// The frame record of a live frame: a FrameRecordHeader (tag, magic, frame
// time, length, back link 0 for the writer to fill, 0xFFFF at 36 and 44, the
// serial as segment key, the descriptor's times, the name with its CRC-32,
// the descriptor) and the encoded frame.
std::unique_ptr<uint8_t[]> BuildLiveFrameRecord(const LiveFrame& f, size_t* size);

// A live audio block as the connection has it: the whole message, whose
// first 64 bytes are the block's head (audio mask in the word at 36) and
// whose 48-byte records follow in the order of that mask's bits.
struct LiveAudio {
  const uint32_t* header = nullptr;  // the received header, host order
  uint32_t frameTime = 0;            // word 3 of the header
  const uint8_t* message = nullptr;
  size_t length = 0;
  uint32_t streamSerial = 0;
  uint16_t backupMask = 0;  // the channels shown when live video started
  bool audioOn = false;     // the recorder's audio is on
};
// The audio record of a live audio block: one block for each channel in
// both the block's mask and the backup mask, taken by its rank in the
// block's mask, in ascending channel order; the masks at 36 and 48 name
// exactly those channels. Null (nothing to write) while the recorder's audio
// is off, when no channel is in both masks, or when the message is shorter
// than the records its mask names.
std::unique_ptr<uint8_t[]> BuildLiveAudioRecord(const LiveAudio& a, size_t* size);

}  // namespace vidarc
