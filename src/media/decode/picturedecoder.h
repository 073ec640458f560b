#pragma once
// What a decoding thread needs of a decoder: set-up, the header put in front
// of the key frame that starts a stream, one picture into an output buffer
// (or lent by reference), and the close.
#include <cstddef>
#include <cstdint>

#include "media/picture.h"

namespace vidarc {

// Zeroed bytes behind the encoded bytes handed to a decoder: decoders read
// ahead.
constexpr size_t kDecodePadding = 64;
// Room in front of a stream's first key frame for the header a decoder puts
// there (the H.264 parameter sets, the MPEG-4 object layer header).
constexpr size_t kStreamHeaderRoom = 32;

class IPictureDecoder {
 public:
  virtual ~IPictureDecoder() = default;
  virtual DecoderKind Kind() const = 0;
  // Once when the loop starts; false when the decoder could not be opened
  // (the loop still goes on).
  virtual bool Open() = 0;
  // The header that goes in front of the key frame that starts a stream of
  // width x height whose bytes are `data`; returns its length (0: none).
  virtual size_t StreamHeader(int width, int height, const uint8_t* data, size_t n, uint8_t* out, size_t capacity) = 0;
  // Decodes the n bytes at `buffer` (with kDecodePadding zeroed bytes behind
  // them) into `frame` (kFrameBufferBytes bytes) for a picture of width x
  // height; false when the picture is to be dropped. *order receives the
  // layout the picture was written in.
  virtual bool Decode(const uint8_t* buffer, size_t n, int width, int height, uint8_t* frame, PlaneOrder* order) = 0;
  // The same, but a decoder that can lend its own picture does so instead of
  // writing `frame`: `loan` then holds the picture's planes (kI420, at least
  // width x height, unchanged until the loan is released) and `frame` is
  // left alone. Lent pictures are never doubled (the display doubles them
  // as it reads them). Decoders that cannot lend write `frame`.
  virtual bool DecodeOrLend(const uint8_t* buffer, size_t n, int width, int height, uint8_t* frame,
                            PlaneOrder* order, PictureLoan* loan) {
    (void)loan;
    return Decode(buffer, n, width, height, frame, order);
  }
  // Asks that the pictures of the next Decode calls come out as DoubleLines
  // would leave them (one field shown) when `wanted`; true when this decoder
  // writes them so itself, else the caller doubles the lines afterwards.
  virtual bool DoubleLinesOnOutput(bool wanted) = 0;
  // Once when the loop ends.
  virtual void Close() = 0;
};

}  // namespace vidarc
