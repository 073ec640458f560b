#include "media/audio/g726codec.h"

#include <cstdlib>

namespace vidarc {

namespace {

// The 24 kbit/s tables, indexed by the code. The quantiser's decision levels
// and the inverse quantiser's outputs are log2 magnitudes normalised by the
// scale factor (7 fractional bits); W is the scale factor multiplier (4
// fractional bits) and F the transition weight of the speed control.
constexpr int kQuantLevels[3] = {8, 218, 331};
constexpr int kDqln[8] = {-2048, 135, 273, 373, 373, 273, 135, -2048};
constexpr int kW[8] = {-4, 30, 137, 582, 582, 137, 30, -4};
constexpr int kF[8] = {0, 1, 2, 7, 7, 2, 1, 0};

// Reset values of the scale factors.
constexpr int kYlReset = 34816;
constexpr int kYuMin = 544;
constexpr int kYuMax = 5120;

// The number of bits a non-negative value needs (0 for 0), at most 15.
int BitLength(int v) {
  int n = 0;
  while (n < 15 && v >= (1 << n)) ++n;
  return n;
}

// The coder's sums are 16-bit two's complement.
int Wrap16(int v) { return int(int16_t(uint16_t(unsigned(v) & 0xFFFFu))); }

}  // namespace

// ---- One state -------------------------------------------------------------

void G726State::Reset() {
  m_yl = kYlReset;
  m_yu = kYuMin;
  m_dms = 0;
  m_dml = 0;
  m_ap = 0;
  for (int& a : m_a) a = 0;
  for (int& b : m_b) b = 0;
  for (int& p : m_pk) p = 0;
  for (Float11& f : m_dq) f = Float11{};
  for (Float11& f : m_sr) f = Float11{};
  m_td = 0;
  m_sez = 0;
  m_se = 0;
}

G726State::Float11 G726State::ToFloat(int magnitude, int sign) {
  Float11 f;
  f.sign = sign ? 1 : 0;
  f.exp = BitLength(magnitude);
  f.mant = magnitude == 0 ? 32 : (magnitude << 6) >> f.exp;
  return f;
}

// A coefficient (14 bits, two's complement) times a floating-point value, in
// the coder's own reduced precision.
int G726State::FloatMultiply(int coefficient, const Float11& f) {
  const int mag = coefficient > 0 ? coefficient : (-coefficient) & 0x1FFF;
  const int exp = BitLength(mag) - 6;
  const int mant = mag == 0 ? 32 : exp >= 0 ? mag >> exp : mag << -exp;
  const int productExp = exp + f.exp - 13;
  const int productMant = (mant * f.mant + 0x30) >> 4;
  const int product = productExp >= 0 ? (productMant << productExp) & 0x7FFF : productMant >> -productExp;
  return ((coefficient < 0) != (f.sign != 0)) ? -product : product;
}

void G726State::Predict() {
  int sezi = 0;
  for (int i = 0; i < 6; ++i) sezi += FloatMultiply(m_b[i] >> 2, m_dq[i]);
  sezi = Wrap16(sezi);
  const int sei = Wrap16(sezi + FloatMultiply(m_a[1] >> 2, m_sr[1]) + FloatMultiply(m_a[0] >> 2, m_sr[0]));
  m_sez = sezi >> 1;
  m_se = sei >> 1;
}

int G726State::StepSize() const {
  if (m_ap >= 256) return m_yu;
  int y = m_yl >> 6;
  const int dif = m_yu - y;
  const int al = m_ap >> 2;
  if (dif > 0)
    y += (dif * al) >> 6;
  else if (dif < 0)
    y += (dif * al + 0x3F) >> 6;
  return y;
}

int G726State::Adapt(int code, int y) {
  // The quantised difference from its log: sign from the code's top bit.
  const int dqs = code >> 2;
  const int dql = kDqln[code] + (y >> 2);
  const int dqmag = dql < 0 ? 0 : ((128 + (dql & 127)) << 7) >> (14 - ((dql >> 7) & 15));
  const int dq = dqs ? -dqmag : dqmag;

  const int sr = Wrap16(m_se + dq);
  const int dqsez = dq + m_sez;  // the pole predictor's input
  const int pk0 = dqsez < 0 ? 1 : 0;
  const bool sigpk = dqsez == 0;

  // Transition detector: a large difference while a tone was seen.
  const int ylint = m_yl >> 15;
  const int ylfrac = (m_yl >> 10) & 0x1F;
  const int thr1 = (32 + ylfrac) << ylint;
  const int thr2 = ylint > 9 ? 31 << 10 : thr1;
  const int dqthr = (thr2 + (thr2 >> 1)) >> 1;
  const bool tr = m_td != 0 && dqmag > dqthr;

  // Scale factors.
  int yu = y + (((kW[code] << 5) - y) >> 5);
  if (yu < kYuMin) yu = kYuMin;
  if (yu > kYuMax) yu = kYuMax;
  m_yu = yu;
  m_yl += m_yu + ((-m_yl) >> 6);

  // Predictor coefficients; a transition resets them.
  int a2p = 0;
  if (tr) {
    for (int& a : m_a) a = 0;
    for (int& b : m_b) b = 0;
  } else {
    const int pks1 = pk0 ^ m_pk[0];
    a2p = m_a[1] - (m_a[1] >> 7);
    if (!sigpk) {
      const int fa1 = pks1 ? m_a[0] : -m_a[0];
      if (fa1 < -8191)
        a2p -= 0x100;
      else if (fa1 > 8191)
        a2p += 0xFF;
      else
        a2p += fa1 >> 5;
      a2p += (pk0 ^ m_pk[1]) ? -0x80 : 0x80;
      if (a2p < -12288) a2p = -12288;
      if (a2p > 12288) a2p = 12288;
    }
    m_a[1] = a2p;

    m_a[0] -= m_a[0] >> 8;
    if (!sigpk) m_a[0] += pks1 ? -192 : 192;
    const int a1ul = 15360 - a2p;
    if (m_a[0] < -a1ul) m_a[0] = -a1ul;
    if (m_a[0] > a1ul) m_a[0] = a1ul;

    for (int i = 0; i < 6; ++i) {
      m_b[i] -= m_b[i] >> 8;
      if (dqmag != 0) m_b[i] += (dqs == m_dq[i].sign) ? 128 : -128;
    }
  }

  // Delay lines.
  for (int i = 5; i > 0; --i) m_dq[i] = m_dq[i - 1];
  m_dq[0] = ToFloat(dqmag, dqs);
  m_sr[1] = m_sr[0];
  m_sr[0] = ToFloat(sr < 0 ? (-sr) & 0x7FFF : sr, sr < 0);
  m_pk[1] = m_pk[0];
  m_pk[0] = pk0;

  // Tone detector: little correlation between neighbouring samples.
  m_td = tr ? 0 : (a2p < -11776 ? 1 : 0);

  // Speed control.
  const int fi = kF[code] << 9;
  m_dms += (fi - m_dms) >> 5;
  m_dml += ((fi << 2) - m_dml) >> 7;
  if (tr)
    m_ap = 256;
  else if (y < 1536 || m_td || std::abs((m_dms << 2) - m_dml) >= (m_dml >> 3))
    m_ap += (0x200 - m_ap) >> 4;
  else
    m_ap += (-m_ap) >> 4;
  return sr;
}

int G726State::Encode(int16_t sample) {
  Predict();
  const int y = StepSize();
  const int d = (int(sample) >> 2) - m_se;
  const int dqm = std::abs(d);
  const int exp = BitLength(dqm >> 1);
  const int dl = (exp << 7) + (((dqm << 7) >> exp) & 0x7F);
  const int dln = dl - (y >> 2);
  int i = 0;
  while (i < 3 && dln >= kQuantLevels[i]) ++i;
  const int code = d < 0 ? 7 - i : (i == 0 ? 7 : i);
  Adapt(code, y);
  return code;
}

int16_t G726State::Decode(int code) {
  Predict();
  const int y = StepSize();
  const int out = Adapt(code & 7, y) * 4;
  if (out > 32767) return 32767;
  if (out < -32768) return -32768;
  return int16_t(out);
}

// ---- The codec ---------------------------------------------------------------

void CG726Codec::PackGroup(const uint8_t codes[8], uint8_t out[3]) {
  uint32_t v = 0;
  for (int k = 0; k < 8; ++k) v |= uint32_t(codes[k] & 7) << (3 * k);
  out[0] = uint8_t(v);
  out[1] = uint8_t(v >> 8);
  out[2] = uint8_t(v >> 16);
}

void CG726Codec::UnpackGroup(const uint8_t in[3], uint8_t codes[8]) {
  const uint32_t v = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16;
  for (int k = 0; k < 8; ++k) codes[k] = uint8_t((v >> (3 * k)) & 7);
}

void CG726Codec::Reset() {
  m_encoder.Reset();
  m_decoder.Reset();
}

int CG726Codec::Decode(const uint8_t* codes, int byteCount, int16_t* samples, int capacity) {
  if (byteCount < 0 || (byteCount > 0 && !codes)) return -1;
  const int count = int(int64_t(byteCount) * 8 / kBitsPerCode);
  if (!samples) return count;
  if (capacity < count) return -1;
  for (int k = 0; k < count; ++k) {
    // Code k starts at bit 3k of the stream; it may reach into the next byte.
    const size_t bit = size_t(k) * kBitsPerCode;
    const size_t at = bit >> 3;
    unsigned v = codes[at];
    if (at + 1 < size_t(byteCount)) v |= unsigned(codes[at + 1]) << 8;
    samples[k] = m_decoder.Decode(int((v >> (bit & 7)) & 7));
  }
  return count;
}

int CG726Codec::Encode(const int16_t* samples, int sampleCount, uint8_t* out, int capacity) {
  if (sampleCount < 0) return -1;
  const int groups = sampleCount / 8;
  const int bytes = groups * 3;
  if (!out) return bytes;
  if (capacity < bytes || (groups > 0 && !samples)) return -1;
  for (int g = 0; g < groups; ++g) {
    uint8_t codes[8];
    for (int k = 0; k < 8; ++k) codes[k] = uint8_t(m_encoder.Encode(samples[g * 8 + k]));
    PackGroup(codes, out + g * 3);
  }
  return bytes;
}

}  // namespace vidarc
