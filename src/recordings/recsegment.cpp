/*
 * Checks that a frame or audio record lies whole in its file between the data area's start and a
 * bound, before its bytes are trusted.
 */
#include "recordings/recsegment.h"

namespace vidarc {

bool WholeFrameAt(const IRecSource& vid, uint64_t offset, uint64_t limit, FrameRecordHeader* head) {
  // The room left is compared by subtraction (limit − offset), so a large offset or length cannot
  // overflow a sum.
  if (offset < kDataRecordsAt || offset > limit || limit - offset < kFrameRecordHeaderSize) return false;
  uint8_t raw[kFrameRecordHeaderSize];
  if (!vid.ReadAt(offset, raw, sizeof raw)) return false;
  *head = DecodeFrameHeader(raw);
  if (head->magic != kFrameRecordMagic) return false;
  return head->dataLength <= limit - offset - kFrameRecordHeaderSize;
}

bool WholeAudioAt(const IRecSource* aud, uint64_t offset, uint64_t limit, AudioRecordHeader* head) {
  if (!aud || offset < kDataRecordsAt || offset > limit || limit - offset < kAudioRecordHeaderSize) return false;
  uint8_t raw[kAudioRecordHeaderSize];
  if (!aud->ReadAt(offset, raw, sizeof raw)) return false;
  *head = DecodeAudioHeader(raw);
  if (head->magic != kAudioRecordMagic) return false;
  // The payload must be exactly one block for each channel of its mask, whatever length the header
  // gives.
  if (head->payloadLength != kAudioBlockSize * size_t(AudioBlockCount(head->mask))) return false;
  return head->payloadLength <= limit - offset - kAudioRecordHeaderSize;
}

}  // namespace vidarc
