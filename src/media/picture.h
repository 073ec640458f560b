#pragma once
// Pictures as the decoders write them and the display window shows them:
// the size limits of a channel's picture, the order of its chroma planes,
// the display modes (where the pictures come from) and the decoder kinds.
// Every part of the program that sizes, orders or labels a picture takes
// these from here.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace vidarc {

// The largest picture of a channel (D1 in PAL) and the smallest side taken.
constexpr int kMaxPictureWidth = 720;
constexpr int kMaxPictureHeight = 576;
constexpr int kMinPictureSide = 16;

// A decoder's output buffer: room for the largest picture in 24-bit form.
constexpr size_t kFrameBufferBytes = size_t(kMaxPictureWidth) * kMaxPictureHeight * 3;  // 1,244,160

// Whether a picture of width x height may be decoded and shown: descriptor
// sizes go up to 4080 and are checked against this before anything is sized
// by them.
constexpr bool FitsFrameBuffer(int width, int height) {
  return width >= kMinPictureSide && height >= kMinPictureSide && width <= kMaxPictureWidth &&
         height <= kMaxPictureHeight;
}

// Where the display window's pictures come from (the display mode).
enum DisplayMode : int {
  kDisplayIdle = 0,
  kDisplayLive = 1,
  kDisplayRemotePlay = 2,
  kDisplayLocalPlay = 3,
};

// Which decoder wrote a picture.
enum DecoderKind : int {
  kDecoderMpeg4 = 1,  // xvidcore: planar, V plane before U (YV12)
  kDecoderH264 = 4,   // the H.264 decoder library: planar with U first (I420), or 24-bit
};

// How a picture's bytes are laid out.
enum class PlaneOrder : uint8_t {
  kI420,            // Y, then U, then V, each chroma plane a quarter of Y
  kYv12,            // Y, then V, then U
  kBgr24TopDown,    // 3 bytes a pixel (blue, green, red), top row first
  kBgr24BottomUp,   // the same, bottom row first
};

constexpr bool IsPlanar(PlaneOrder o) { return o == PlaneOrder::kI420 || o == PlaneOrder::kYv12; }

// The bytes a picture of width x height takes in a layout.
constexpr size_t PictureBytes(PlaneOrder o, int width, int height) {
  return IsPlanar(o) ? size_t(width) * size_t(height) * 3 / 2 : size_t(width) * size_t(height) * 3;
}

// The buffer a picture is written into: kFrameBufferBytes, zeroed. Pages a
// picture never reaches are never touched (the allocation comes zeroed from
// the system), so a small picture costs only its own bytes.
struct FreeBuffer {
  void operator()(uint8_t* p) const { std::free(p); }
};
using PictureBuffer = std::unique_ptr<uint8_t, FreeBuffer>;
inline PictureBuffer NewPictureBuffer() {
  return PictureBuffer(static_cast<uint8_t*>(std::calloc(kFrameBufferBytes, 1)));
}

// Flags of a picture.
enum PictureFlag : uint32_t {
  kPictureStreamStart = 1,  // the first picture of a stream (a key frame after a restart)
  kPictureLinesDoubled = 2,  // an interlaced picture shown from one field
};

// One decoded picture as a decoding thread hands it to the display: a value
// that owns its buffer. Moving it hands the buffer on; nothing is copied.
struct VideoPicture {
  int channel = -1;
  int width = 0, height = 0;
  PlaneOrder order = PlaneOrder::kI420;
  uint32_t frameTime = 0;     // live: the recorder's time of the frame; playback: the clock's
  uint32_t streamSerial = 0;  // the stream it belongs to
  uint32_t flags = 0;         // PictureFlag bits
  uint64_t serial = 0;        // counts the channel's hand-overs (set by the hand-over)
  char name[32] = {};         // the camera name in the frame's descriptor
  PictureBuffer buffer;       // kFrameBufferBytes; null until first written

  // Whether the picture can be shown: a buffer and a size that fits it (even
  // sides for a planar one, whose chroma planes are a quarter of Y).
  bool IsValid() const {
    return buffer && FitsFrameBuffer(width, height) && (!IsPlanar(order) || ((width | height) & 1) == 0);
  }
  // The three planes of a planar picture in Y, U, V order (null for a 24-bit one).
  const uint8_t* PlaneY() const { return IsPlanar(order) ? buffer.get() : nullptr; }
  const uint8_t* PlaneU() const { return Chroma(order == PlaneOrder::kI420 ? 0 : 1); }
  const uint8_t* PlaneV() const { return Chroma(order == PlaneOrder::kI420 ? 1 : 0); }
  // Line `row` of a 24-bit picture counted from the top (null for a planar one).
  const uint8_t* RgbLine(int row) const {
    if (IsPlanar(order) || !buffer || row < 0 || row >= height) return nullptr;
    const int stored = order == PlaneOrder::kBgr24TopDown ? row : height - 1 - row;
    return buffer.get() + size_t(stored) * size_t(width) * 3;
  }

 private:
  const uint8_t* Chroma(int k) const {
    if (!IsPlanar(order) || !buffer) return nullptr;
    const size_t y = size_t(width) * size_t(height);
    return buffer.get() + y + size_t(k) * (y / 4);
  }
};

}  // namespace vidarc
