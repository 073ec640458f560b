#pragma once
// G.726 audio for the simulated recorder, made with FFmpeg's own encoder so
// that the client's codec is checked against an independent implementation.
#include <cstdint>
#include <vector>

namespace streamgen {

constexpr int kAudioBlockBytes = 48;     // 128 codes of 3 bits
constexpr int kAudioBlockSamples = 128;  // at 8000 Hz

// A tone per channel (300 Hz + 100 Hz x channel), `blocks` blocks long,
// encoded at 24 kbit/s with codes packed least significant first. Empty when
// the encoder is not available.
std::vector<uint8_t> MakeG726Tone(int channel, int blocks);

// The 16-bit samples that MakeG726Tone encodes, for comparisons.
std::vector<int16_t> ToneSamples(int channel, int samples);

// FFmpeg's g726le at 24 kbit/s, 8000 Hz, mono: 16-bit samples to packed
// codes (a whole number of bytes when the count is a multiple of 8), and
// packed codes to samples (every whole code of the bytes). Empty when the
// codec is not available.
std::vector<uint8_t> FfmpegG726Encode(const std::vector<int16_t>& pcm);
std::vector<int16_t> FfmpegG726Decode(const std::vector<uint8_t>& codes);

}  // namespace streamgen
