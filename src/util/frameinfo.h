#pragma once
// The recorder's 64-byte frame descriptor in front of every encoded frame, and
// the host-order record parsed from it that travels with each queued frame.
// Unlike every other record the descriptor's words are little-endian.
#include <cstddef>
#include <cstdint>

namespace vidarc {

constexpr size_t kFrameDescriptorSize = 64;
constexpr uint32_t kMaxDescriptorFrameLength = 0xFFFFF;

struct FrameInfo {
  uint8_t channel;
  uint8_t frameType;  // 0 key frame, 1 and 2 other pictures
  uint8_t flag;
  uint32_t timeSec;
  uint32_t subSec;
  uint32_t dataLength;    // set by the producer: encoded bytes that follow
  uint16_t width;
  uint16_t height;
  uint32_t streamSerial;  // set by the producer
  char channelName[32];   // set by the playback producers; live leaves it empty
  uint32_t frameLength;   // from the descriptor, clipped by the producer
};

// Fills channel, frame type, flag, the two times, width, height and frame
// length from `descriptor` (64 bytes); touches nothing else.
void ParseFrameDescriptor(const uint8_t* descriptor, FrameInfo* info);

// The producer's step after parsing: the frame length never exceeds the data
// that follows it.
inline void ClipFrameLength(FrameInfo* info) {
  if (info->frameLength > info->dataLength) info->frameLength = info->dataLength;
}

// Millisecond time that remote playback paces by.
inline uint64_t FrameTimeMs(const FrameInfo& info) {
  return uint64_t(info.timeSec) * 1000u + (info.subSec >> 10);
}

}  // namespace vidarc
