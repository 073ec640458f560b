#pragma once
// The sequence and picture parameter sets that the recorder's H.264 streams
// leave out. They are written in front of the first key frame of every
// stream so that the decoder knows the picture size and the coding tools.
#include <cstddef>
#include <cstdint>

#include "media/decode/bitwriter.h"

namespace vidarc {

class CH264HeaderWriter {
 public:
  // Room enough for both sets at any size the frame buffer takes.
  static constexpr size_t kMaxHeaderLength = 32;

  CH264HeaderWriter() = default;
  virtual ~CH264HeaderWriter() = default;

  // Writes the SPS and the PPS, each behind a four-byte start code, for a
  // picture of width x height (whole macroblocks; the rest is cut off) into
  // out; returns false when they do not fit `capacity` or the size has no
  // whole macroblock. *length receives the byte count.
  bool MakeHeaders(int width, int height, uint8_t* out, size_t capacity, size_t* length);

 private:
  CBitWriter m_writer;
};

}  // namespace vidarc
