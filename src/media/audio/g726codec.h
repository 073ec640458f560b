#pragma once
// G.726 ADPCM at 24 kbit/s: 3-bit codes for 16-bit linear samples at
// 8000 Hz, as the recorder sends its audio and takes the microphone's.
//
// Codes are packed least significant first: in each group of 3 bytes
// b0 b1 b2, code k (0 to 7) is bits 3k to 3k + 2 of b0 + 256 b1 + 65536 b2,
// which is the same as reading the bytes as one bit stream from the low bit
// of the first byte.
//
// The encoder takes a 16-bit sample shifted right by 2 (the coder works on
// 14 bits); the decoder gives the reconstructed signal shifted left by 2,
// saturated to 16 bits. No locks: one object is used by one thread at a time.
#include <cstddef>
#include <cstdint>

namespace vidarc {

// One coder's state: the adaptive quantiser, the adaptive predictor, the
// speed control and the tone and transition detectors, from their reset
// values. The same state works both ways; a codec keeps one for each.
class G726State {
 public:
  G726State() { Reset(); }
  void Reset();

  // A 16-bit sample to its 3-bit code. A difference of +0 is sent as code 7,
  // so the encoder never makes code 0.
  int Encode(int16_t sample);
  // A 3-bit code (higher bits are ignored) to a 16-bit sample.
  int16_t Decode(int code);

 private:
  // The coder's 11-bit floating-point numbers: sign, 4-bit exponent and a
  // 6-bit mantissa with its leading one (32 for zero).
  struct Float11 {
    int sign = 0;
    int exp = 0;
    int mant = 32;
  };
  static Float11 ToFloat(int magnitude, int sign);
  static int FloatMultiply(int coefficient, const Float11& f);

  // The predictor's estimate for the next sample; sets m_sez and m_se.
  void Predict();
  // The quantiser's scale factor for the next sample.
  int StepSize() const;
  // Reconstructs the difference of a code and adapts the whole state to it.
  // Returns the reconstructed signal (14-bit range, 16-bit two's complement).
  int Adapt(int code, int y);

  int m_yl;      // slow (locked) scale factor, 19 bits
  int m_yu;      // fast (unlocked) scale factor
  int m_dms;     // short-term average of the quantised magnitude
  int m_dml;     // long-term average
  int m_ap;      // speed control
  int m_a[2];    // pole coefficients
  int m_b[6];    // zero coefficients
  int m_pk[2];   // signs of the last two partial reconstructed signals
  Float11 m_dq[6];  // the last six quantised differences
  Float11 m_sr[2];  // the last two reconstructed signals
  int m_td;      // tone detected
  int m_sez = 0;  // zero-predictor part of the estimate
  int m_se = 0;   // the estimate
};

class CG726Codec {
 public:
  static constexpr int kBitsPerCode = 3;
  static constexpr int kBlockBytes = 48;     // one audio block from the recorder
  static constexpr int kBlockSamples = 128;  // at 8000 Hz

  CG726Codec() = default;
  virtual ~CG726Codec() = default;

  // Decodes every whole code in byteCount bytes (8 codes per 3 bytes) with
  // the decoding state. Returns the number of samples, byteCount x 8 / 3:
  // only counted when samples is null, -1 when capacity (in samples) is
  // smaller or byteCount is negative.
  int Decode(const uint8_t* codes, int byteCount, int16_t* samples, int capacity);

  // Encodes whole groups of 8 samples with the encoding state into 3 bytes
  // each; samples after the last whole group are left alone (neither
  // encoded nor counted). Returns the bytes written, sampleCount / 8 x 3:
  // only counted when out is null, -1 when capacity (in bytes) is smaller or
  // sampleCount is negative.
  int Encode(const int16_t* samples, int sampleCount, uint8_t* out, int capacity);

  // Packing of one group: 8 codes <-> 3 bytes.
  static void PackGroup(const uint8_t codes[8], uint8_t out[3]);
  static void UnpackGroup(const uint8_t in[3], uint8_t codes[8]);

  // Both states back to their reset values.
  void Reset();

 private:
  G726State m_encoder;
  G726State m_decoder;
};

}  // namespace vidarc
