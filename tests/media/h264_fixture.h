#pragma once
// A test-only H.264 writer whose pictures have exactly known pixels: key
// frames made only of I_PCM macroblocks (raw samples) and P frames in which
// every macroblock is skipped (a copy of the previous picture). The slice
// headers fit the parameter sets that the program writes itself.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fixture {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> y, u, v;  // planar 4:2:0
};

// A picture of pseudo-random samples (seeded), or of one colour.
Picture RandomPicture(int width, int height, uint32_t seed);
Picture FlatPicture(int width, int height, uint8_t y, uint8_t u, uint8_t v);

// One IDR access unit without parameter sets, behind a four-byte start code.
std::vector<uint8_t> IdrPcm(const Picture& p, uint32_t pocLsb = 0);
// One P access unit that skips every macroblock.
std::vector<uint8_t> SkipP(int width, int height, uint32_t frameNum, uint32_t pocLsb);

// The picture as I420 bytes (Y, U, V).
std::vector<uint8_t> I420(const Picture& p);

}  // namespace fixture
