#pragma once
// A minimal H.264 writer for test streams: key frames made of I_PCM
// macroblocks and P frames that skip every macroblock except the ones that
// changed, which are sent again as I_PCM. Every pixel is carried losslessly, so
// a decoder's output can be compared with the source picture exactly.
//
// The streams fit the baseline parameter sets the client writes in front of a
// key frame (frame_num in 9 bits, picture order count in 10 bits, one
// reference frame, CAVLC, no deblocking control), and carry no parameter sets
// of their own, as the recorder's streams do not.
#include <cstdint>
#include <vector>

namespace streamgen {

class H264PcmWriter {
 public:
  H264PcmWriter(int width, int height);

  int Width() const { return m_w; }
  int Height() const { return m_h; }

  // The sequence and picture parameter sets for this size, with start codes.
  std::vector<uint8_t> ParameterSets() const;

  // One access unit (start code + slice NAL) for a planar I420 picture.
  std::vector<uint8_t> KeyFrame(const uint8_t* i420);
  // A P frame against the previous picture: macroblocks whose pixels differ
  // from `previous` are sent, the rest skipped.
  std::vector<uint8_t> PFrame(const uint8_t* i420, const uint8_t* previous);

 private:
  std::vector<uint8_t> Slice(const uint8_t* i420, const uint8_t* previous, bool idr);
  int m_w, m_h, m_mbw, m_mbh;
  int m_frameNum = 0;
  int m_idrId = 0;
  int m_poc = 0;
};

// Wraps an RBSP into a NAL unit with a 4-byte start code and emulation
// prevention bytes.
std::vector<uint8_t> MakeNal(uint8_t header, const std::vector<uint8_t>& rbsp);

// A distinguishable moving test picture for a channel: a background colour
// per channel, the channel number drawn in large blocks, and a box that moves
// with the frame index. Planar I420 of width x height.
void DrawTestPicture(int channel, int frameIndex, int width, int height, std::vector<uint8_t>& i420);

}  // namespace streamgen
