#pragma once
// Pictures as the decoders write them and the display window shows them:
// the size limits of a channel's picture, the order of its chroma planes,
// the display modes (where the pictures come from) and the decoder kinds.
// Every part of the program that sizes, orders or labels a picture takes
// these from here.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// A picture that stays the decoder's: it lends the display its own planes
// (Y, U, V, rows `stride` bytes apart) instead of copying them into a
// buffer. The decoder writes nothing into them while the hold lives;
// releasing the hold gives them back (any thread).
struct ReleaseLoan {
  void (*release)(void*) = nullptr;
  void operator()(void* p) const {
    if (release) release(p);
  }
};
struct PictureLoan {
  std::unique_ptr<void, ReleaseLoan> hold;
  const uint8_t* plane[3] = {};
  int32_t stride[3] = {};
  explicit operator bool() const { return hold != nullptr; }
};

// One decoded picture as a decoding thread hands it to the display: a value
// that owns its buffer, or holds the decoder's loan of the picture. Moving it
// hands either on; nothing is copied.
//
// A lent picture is always kI420 and is left as the decoder made it: when it
// is to be shown line-doubled (kPictureLinesDoubled) its odd lines are still
// there, and Line() answers each odd line with the even line above it. A
// picture in a buffer was doubled in place; Line() reads it as it stands.
struct VideoPicture {
  int channel = -1;
  int width = 0, height = 0;
  PlaneOrder order = PlaneOrder::kI420;
  uint32_t frameTime = 0;     // live: the recorder's time of the frame; playback: the clock's
  uint32_t streamSerial = 0;  // the stream it belongs to
  uint32_t flags = 0;         // PictureFlag bits
  uint64_t serial = 0;        // counts the channel's hand-overs (set by the hand-over)
  uint32_t hold = 0;          // the producer's token of a picture held until it is due (0: none)
  char name[32] = {};         // the camera name in the frame's descriptor
  PictureBuffer buffer;       // kFrameBufferBytes; null until first written
  PictureLoan loan;           // when held, the picture is the decoder's planes (buffer unused)

  bool IsLent() const { return bool(loan); }
  // Whether the picture can be shown: a buffer or a loan and a size that
  // fits (even sides for a planar one, whose chroma planes are a quarter of Y).
  bool IsValid() const {
    if (IsLent() ? order != PlaneOrder::kI420 : !buffer) return false;
    return FitsFrameBuffer(width, height) && (!IsPlanar(order) || ((width | height) & 1) == 0);
  }
  // The three planes of a planar picture in Y, U, V order (null for a
  // 24-bit one); their rows are Stride(0) and Stride(1) bytes apart.
  const uint8_t* PlaneY() const { return Plane(0); }
  const uint8_t* PlaneU() const { return Plane(1); }
  const uint8_t* PlaneV() const { return Plane(2); }
  const uint8_t* Plane(int k) const {
    if (!IsPlanar(order) || k < 0 || k > 2) return nullptr;
    if (IsLent()) return loan.plane[k];
    if (k == 0) return buffer.get();
    return Chroma(k == 1 ? (order == PlaneOrder::kI420 ? 0 : 1) : (order == PlaneOrder::kI420 ? 1 : 0));
  }
  int Stride(int k) const {
    if (IsLent()) return k >= 0 && k <= 2 ? loan.stride[k] : 0;
    return k == 0 ? width : width / 2;
  }
  // Line `row` of plane k (0 Y, 1 U, 2 V) as the picture is shown: a lent
  // picture shown from one field gives each odd line as the even one above.
  // Null outside the plane.
  const uint8_t* Line(int k, int row) const {
    const uint8_t* p = Plane(k);
    const int rows = k == 0 ? height : height / 2;
    if (!p || row < 0 || row >= rows) return nullptr;
    if (IsLent() && (flags & kPictureLinesDoubled) && (row & 1)) --row;
    return p + size_t(row) * size_t(Stride(k));
  }
  // Line `row` of a 24-bit picture counted from the top (null for a planar one).
  const uint8_t* RgbLine(int row) const {
    if (IsPlanar(order) || !buffer || row < 0 || row >= height) return nullptr;
    const int stored = order == PlaneOrder::kBgr24TopDown ? row : height - 1 - row;
    return buffer.get() + size_t(stored) * size_t(width) * 3;
  }

  // A copy in a buffer of its own, laid out as a buffer picture is (planes
  // packed, lines as shown); its serial and other fields as they are. An
  // invalid picture gives an empty one.
  VideoPicture Copy() const {
    VideoPicture out;
    if (!IsValid()) return out;
    out.buffer = NewPictureBuffer();
    if (!out.buffer) return out;
    out.channel = channel;
    out.width = width;
    out.height = height;
    out.order = order;
    out.frameTime = frameTime;
    out.streamSerial = streamSerial;
    out.flags = flags;
    out.serial = serial;
    std::memcpy(out.name, name, sizeof out.name);
    if (!IsLent()) {
      std::memcpy(out.buffer.get(), buffer.get(), PictureBytes(order, width, height));
      return out;
    }
    uint8_t* to = out.buffer.get();
    for (int k = 0; k < 3; ++k) {
      const size_t line = size_t(k ? width / 2 : width);
      const int rows = k ? height / 2 : height;
      for (int r = 0; r < rows; ++r, to += line) std::memcpy(to, Line(k, r), line);
    }
    return out;
  }

 private:
  const uint8_t* Chroma(int k) const {
    if (!IsPlanar(order) || !buffer) return nullptr;
    const size_t y = size_t(width) * size_t(height);
    return buffer.get() + y + size_t(k) * (y / 4);
  }
};

}  // namespace vidarc
