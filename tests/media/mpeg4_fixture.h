#pragma once
// An MPEG-4 stream made by the test stream generator (FFmpeg's encoder set up
// as the program's layer header template declares) from a smooth source,
// FFmpeg's own decode of it, and the cut that leaves only what the recorder
// sends.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fixture {

struct Encoded {
  std::vector<std::vector<uint8_t>> packets;
  std::vector<std::vector<uint8_t>> sources;  // I420
};

std::vector<uint8_t> Source(int w, int h, int n);
Encoded Encode(int w, int h, int frames);
// FFmpeg's own decode of the original packets, as I420.
std::vector<std::vector<uint8_t>> ReferenceDecode(const std::vector<std::vector<uint8_t>>& packets, int w, int h);
double Psnr(const uint8_t* a, const uint8_t* b, size_t n);
// Cuts everything in front of the picture start code, as the recorder sends.
std::vector<uint8_t> StripHeaders(const std::vector<uint8_t>& p);

}  // namespace fixture
