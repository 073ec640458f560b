#pragma once
// What a decoding thread needs of a decoder: set-up, the header put in front
// of the key frame that starts a stream, one picture into the channel's frame
// buffer, and the close.
#include <cstddef>
#include <cstdint>

namespace vidarc {

// The frame buffer of a channel: room for 720 x 576 in 24-bit form.
constexpr int kMaxPictureWidth = 720;
constexpr int kMaxPictureHeight = 576;
constexpr size_t kFrameBufferBytes = size_t(kMaxPictureWidth) * kMaxPictureHeight * 3;  // 1,244,160
// Zeroed bytes behind the data in the decode buffer: decoders read ahead.
constexpr size_t kDecodePadding = 64;

// Which decoder wrote the frame buffers; tells the display the order of the
// two chroma planes.
constexpr int kDecoderKindMpeg4 = 1;  // V plane, then U (YV12)
constexpr int kDecoderKindH264 = 4;   // U plane, then V (I420)

class IPictureDecoder {
 public:
  virtual ~IPictureDecoder() = default;
  virtual int Kind() const = 0;
  // Once when the loop starts; false when the decoder could not be opened
  // (the loop still goes on).
  virtual bool Open() = 0;
  // The header that goes in front of the key frame that starts a stream of
  // width x height whose bytes are `data`; returns its length (0: none).
  virtual size_t StreamHeader(int width, int height, const uint8_t* data, size_t n, uint8_t* out, size_t capacity) = 0;
  // Decodes the n bytes at `buffer` (with kDecodePadding zeroed bytes behind
  // them) into `frame` (kFrameBufferBytes bytes) for a picture of width x
  // height; false when the picture is to be dropped.
  virtual bool Decode(const uint8_t* buffer, size_t n, int width, int height, uint8_t* frame) = 0;
  // Once when the loop ends.
  virtual void Close() = 0;
};

}  // namespace vidarc
