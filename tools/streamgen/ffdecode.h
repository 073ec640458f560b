#pragma once
// FFmpeg's own decoding of a stream's packets (codecId: an AVCodecID), one
// I420 picture of width x height per picture decoded; pictures of another
// size or format are left out. The reference the client's decoders are
// checked against.
#include <cstdint>
#include <vector>

namespace streamgen {

std::vector<std::vector<uint8_t>> FfmpegDecode(int codecId, const std::vector<std::vector<uint8_t>>& packets, int width,
                                               int height);

}  // namespace streamgen
