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

}  // namespace streamgen
