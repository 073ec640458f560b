/*
 * Builds H.264 access units bit by bit: Bits writes fields most significant bit first, a slice is
 * written into it and closed with Trailing, and Nal wraps the bytes in a start code and header.
 * Pictures come from a seeded linear congruential generator, so equal seeds give equal pixels.
 */
#include "h264_fixture.h"

namespace fixture {
namespace {

class Bits {
 public:
  void Put(int n, uint32_t v) {
    for (int i = n - 1; i >= 0; --i) PutBit((v >> i) & 1);
  }
  // Unsigned Exp-Golomb: with x = v + 1 and k the index of its highest set bit, writes k zeros
  // then x in k + 1 bits; v = 7 gives x = 8, k = 3, bits 0001000.
  void Ue(uint32_t v) {
    uint64_t x = uint64_t(v) + 1;
    int k = 0;
    while ((x >> (k + 1)) != 0) ++k;
    Put(k, 0);
    Put(k + 1, uint32_t(x));
  }
  // Maps positives to odd codes and the rest to even ones: 1 gives 1, -1 gives 2, 0 gives 0.
  void Se(int32_t v) { Ue(v > 0 ? uint32_t(2 * v - 1) : uint32_t(-2 * v)); }
  void Align() {
    while (m_n % 8) PutBit(0);
  }
  void Trailing() {
    PutBit(1);
    Align();
  }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 private:
  // A zero byte is appended at each byte boundary, so only set bits need writing and Align pads
  // with zeros.
  void PutBit(uint32_t b) {
    if (m_n % 8 == 0) m_bytes.push_back(0);
    if (b) m_bytes.back() |= uint8_t(0x80 >> (m_n % 8));
    ++m_n;
  }
  std::vector<uint8_t> m_bytes;
  size_t m_n = 0;
};

// Start code, NAL header, then the payload with emulation prevention.
std::vector<uint8_t> Nal(uint8_t header, const std::vector<uint8_t>& rbsp) {
  std::vector<uint8_t> out = {0, 0, 0, 1, header};
  int zeros = 0;
  for (uint8_t b : rbsp) {
    // After two zero bytes, a byte of 0 to 3 gets 0x03 put before it, so 00 00 01 becomes 00 00 03
    // 01.
    if (zeros >= 2 && b <= 3) {
      out.push_back(3);
      zeros = 0;
    }
    out.push_back(b);
    zeros = b == 0 ? zeros + 1 : 0;
  }
  return out;
}

uint32_t Next(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return s >> 24;
}

}  // namespace

Picture RandomPicture(int width, int height, uint32_t seed) {
  Picture p{width, height, {}, {}, {}};
  p.y.resize(size_t(width) * height);
  p.u.resize(size_t(width / 2) * (height / 2));
  p.v.resize(p.u.size());
  for (auto& b : p.y) b = uint8_t(Next(seed));
  for (auto& b : p.u) b = uint8_t(Next(seed));
  for (auto& b : p.v) b = uint8_t(Next(seed));
  return p;
}

Picture FlatPicture(int width, int height, uint8_t y, uint8_t u, uint8_t v) {
  Picture p{width, height, {}, {}, {}};
  p.y.assign(size_t(width) * height, y);
  p.u.assign(size_t(width / 2) * (height / 2), u);
  p.v.assign(p.u.size(), v);
  return p;
}

std::vector<uint8_t> IdrPcm(const Picture& p, uint32_t pocLsb) {
  Bits b;
  b.Ue(0);            // first_mb_in_slice
  b.Ue(7);            // slice_type: I, all slices
  b.Ue(0);            // pic_parameter_set_id
  b.Put(9, 0);        // frame_num
  b.Ue(0);            // idr_pic_id
  b.Put(10, pocLsb);  // pic_order_cnt_lsb
  b.Put(1, 0);        // no_output_of_prior_pics_flag
  b.Put(1, 0);        // long_term_reference_flag
  b.Se(0);            // slice_qp_delta
  // Width and height are taken as multiples of 16; leftover pixels are not written.
  const int mbw = p.width / 16, mbh = p.height / 16;
  for (int my = 0; my < mbh; ++my) {
    for (int mx = 0; mx < mbw; ++mx) {
      b.Ue(25);  // I_PCM
      b.Align();
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) b.Put(8, p.y[size_t(my * 16 + y) * p.width + mx * 16 + x]);
      for (const auto* plane : {&p.u, &p.v})
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x) b.Put(8, (*plane)[size_t(my * 8 + y) * (p.width / 2) + mx * 8 + x]);
    }
  }
  b.Trailing();
  // 0x65 is nal_ref_idc 3, type 5 (IDR slice).
  return Nal(0x65, b.Bytes());
}

std::vector<uint8_t> SkipP(int width, int height, uint32_t frameNum, uint32_t pocLsb) {
  Bits b;
  b.Ue(0);                   // first_mb_in_slice
  b.Ue(5);                   // slice_type: P, all slices
  b.Ue(0);                   // pic_parameter_set_id
  // Field widths must match the program's parameter sets; the masks keep values within them.
  b.Put(9, frameNum & 511);  // frame_num
  b.Put(10, pocLsb & 1023);  // pic_order_cnt_lsb
  b.Put(1, 0);               // num_ref_idx_active_override_flag
  b.Put(1, 0);               // ref_pic_list_reordering_flag_l0
  b.Put(1, 0);               // adaptive_ref_pic_marking_mode_flag
  b.Se(0);                   // slice_qp_delta
  // One run skips every macroblock, e.g. 352x240 gives 22 * 15 = 330.
  b.Ue(uint32_t((width / 16) * (height / 16)));  // mb_skip_run: all of them
  b.Trailing();
  // 0x41 is nal_ref_idc 2, type 1 (non-IDR slice).
  return Nal(0x41, b.Bytes());
}

std::vector<uint8_t> I420(const Picture& p) {
  std::vector<uint8_t> out(p.y);
  out.insert(out.end(), p.u.begin(), p.u.end());
  out.insert(out.end(), p.v.begin(), p.v.end());
  return out;
}

}  // namespace fixture
