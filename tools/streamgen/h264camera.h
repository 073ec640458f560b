#pragma once
// Camera-like H.264 test streams made by libx264 (through libavcodec): the
// same moving test picture per channel as the lossless streams, but coded
// the way a camera codes it, a few kilobytes per picture. Every key frame
// carries the encoder's own parameter sets in front, which take over from
// the ones the client writes, so the stream decodes whatever its settings.
// Used to measure the client at a realistic bit rate.
#include <cstdint>
#include <memory>
#include <vector>

namespace streamgen {

struct H264Stream {
  int width = 0, height = 0;
  std::vector<std::vector<uint8_t>> packets;  // one access unit per picture
  std::vector<bool> key;
};

// The looped test picture of one channel (DrawTestPicture for frame indexes
// 0 .. frames - 1), baseline profile, a key frame every `keyInterval`
// pictures starting with the first. Made once per process and request; empty
// when libx264 is not there.
std::shared_ptr<const H264Stream> CameraH264Loop(int channel, int width, int height, int frames, int keyInterval);

// FFmpeg's own decoding of H.264 access units, one I420 picture per picture.
std::vector<std::vector<uint8_t>> DecodeH264(const std::vector<std::vector<uint8_t>>& packets, int width, int height);

}  // namespace streamgen
