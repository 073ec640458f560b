#pragma once
// MPEG-4 Part 2 test streams made by FFmpeg's mpeg4 encoder, set up exactly as
// the client's video object layer template declares: object type 4, low
// delay (no B pictures), time increment resolution 30000 without a fixed
// rate, MPEG quantisation without custom matrices, no quarter-pixel motion, no
// resync markers, no data partitioning, interlaced coding for heights 480 and
// 576 only. A recorder of the Kestra family sends each picture from its
// picture start code on, every header in front cut away; the client puts its
// own template in front of the key frame that starts a stream.
#include <cstdint>
#include <memory>
#include <vector>

namespace streamgen {

struct Mpeg4Stream {
  int width = 0, height = 0;
  // One packet per picture as the encoder wrote it (key frames carry the
  // encoder's own headers in front).
  std::vector<std::vector<uint8_t>> packets;
  std::vector<bool> key;  // the picture is intra coded
};

// Encodes planar I420 pictures of width x height (multiples of 16); a key
// frame every `keyInterval` pictures, starting with the first. The result is
// empty when the encoder is missing or refuses the size.
Mpeg4Stream EncodeMpeg4(const std::vector<std::vector<uint8_t>>& i420, int width, int height, int keyInterval);

// What the recorder sends of a packet: everything from the picture start code
// (00 00 01 B6) on. A packet without one is returned whole.
std::vector<uint8_t> CutToPicture(const std::vector<uint8_t>& packet);

// FFmpeg's own decoding of packets that carry their headers, one I420 picture
// per picture decoded.
std::vector<std::vector<uint8_t>> DecodeMpeg4(const std::vector<std::vector<uint8_t>>& packets, int width,
                                              int height);

// The looped test picture of one channel (DrawTestPicture for frame indexes
// 0 .. frames - 1) as an MPEG-4 stream. Made at first use and kept for the
// life of the process, so every recorder and test that asks for the same
// channel, size, length and key interval gets the same packets.
std::shared_ptr<const Mpeg4Stream> Mpeg4TestLoop(int channel, int width, int height, int frames, int keyInterval);

}  // namespace streamgen
