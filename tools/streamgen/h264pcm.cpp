/*
 * Writes H.264 bitstreams by hand and draws the pictures they carry. Bits packs values most
 * significant bit first and writes Exp-Golomb codes. ParameterSets and Slice build their RBSPs
 * with it, and MakeNal adds the start code, the header byte and emulation prevention. KeyFrame
 * resets frame_num and picture order count and codes every macroblock as I_PCM; PFrame advances
 * both counters and codes only the changed macroblocks, counting the rest into skip runs.
 * DrawTestPicture fills an I420 buffer through FillRect, which clips each rectangle and also
 * covers the matching chroma samples.
 */
#include "h264pcm.h"

#include <algorithm>
#include <cstring>

namespace streamgen {
namespace {

class Bits {
 public:
  // Writes the low n bits of value, highest first; any bits above n are dropped.
  void Put(uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) Bit((value >> i) & 1);
  }
  void Bit(int b) {
    // A partial byte stays in m_cur until eight bits are gathered, so Out holds only complete
    // bytes.
    m_cur = uint8_t((m_cur << 1) | (b & 1));
    if (++m_n == 8) {
      m_out.push_back(m_cur);
      m_cur = 0;
      m_n = 0;
    }
  }
  void Ue(uint32_t v) {
    // Exp-Golomb writes len zeros, then v + 1 in len + 1 bits; v = 5 gives x = 6 = 110, len = 2,
    // written 00110. The 64-bit x keeps v + 1 from wrapping.
    uint64_t x = uint64_t(v) + 1;
    int len = 0;
    while ((x >> len) > 1) ++len;
    Put(0, len);
    Put(uint32_t(x), len + 1);
  }
  // Positive v maps to 2v - 1 and any other value to -2v, so 2 becomes 3 and -1 becomes 2.
  void Se(int v) { Ue(v > 0 ? uint32_t(2 * v - 1) : uint32_t(-2 * v)); }
  bool Aligned() const { return m_n == 0; }
  void AlignZero() {
    while (m_n != 0) Bit(0);
  }
  void Trailing() {
    Bit(1);
    AlignZero();
  }
  // Appends whole bytes directly, so the writer has to be byte aligned when this is called.
  void Bytes(const uint8_t* p, size_t n) { m_out.insert(m_out.end(), p, p + n); }
  std::vector<uint8_t>& Out() { return m_out; }

 private:
  std::vector<uint8_t> m_out;
  uint8_t m_cur = 0;
  int m_n = 0;
};

// Compares the 16x16 luma block and both 8x8 chroma blocks of macroblock (mx, my); the U plane
// starts at w*h and V one chroma plane after it.
bool MbDiffers(const uint8_t* a, const uint8_t* b, int w, int h, int mx, int my) {
  for (int y = 0; y < 16; ++y)
    if (std::memcmp(a + (my * 16 + y) * w + mx * 16, b + (my * 16 + y) * w + mx * 16, 16)) return true;
  const int cw = w / 2, ch = h / 2;
  for (int plane = 0; plane < 2; ++plane) {
    size_t off = size_t(w) * h + size_t(plane) * cw * ch;
    for (int y = 0; y < 8; ++y)
      if (std::memcmp(a + off + (my * 8 + y) * cw + mx * 8, b + off + (my * 8 + y) * cw + mx * 8, 8)) return true;
  }
  return false;
}

void PutPcm(Bits& bits, const uint8_t* img, int w, int h, int mx, int my) {
  bits.AlignZero();  // pcm_alignment_zero_bit
  // 384 bytes: 256 luma samples, then 64 U and 64 V, each block in raster order.
  uint8_t mb[384];
  int k = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) mb[k++] = img[(my * 16 + y) * w + mx * 16 + x];
  const int cw = w / 2, ch = h / 2;
  for (int plane = 0; plane < 2; ++plane) {
    size_t off = size_t(w) * h + size_t(plane) * cw * ch;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) mb[k++] = img[off + (my * 8 + y) * cw + mx * 8 + x];
  }
  bits.Bytes(mb, sizeof mb);
}

}  // namespace

std::vector<uint8_t> MakeNal(uint8_t header, const std::vector<uint8_t>& rbsp) {
  std::vector<uint8_t> out = {0, 0, 0, 1, header};
  out.reserve(rbsp.size() + rbsp.size() / 64 + 8);
  int zeros = 0;
  for (uint8_t b : rbsp) {
    // After two zero bytes, a byte of 0..3 would form a reserved pattern, so a 3 is inserted
    // first: 00 00 01 becomes 00 00 03 01. The zero count restarts after the inserted byte.
    if (zeros >= 2 && b <= 3) {
      out.push_back(3);
      zeros = 0;
    }
    out.push_back(b);
    zeros = b == 0 ? zeros + 1 : 0;
  }
  return out;
}

H264PcmWriter::H264PcmWriter(int width, int height)
    : m_w(width), m_h(height), m_mbw(width / 16), m_mbh(height / 16) {}

std::vector<uint8_t> H264PcmWriter::ParameterSets() const {
  Bits s;
  s.Put(66, 8);  // baseline
  s.Put(0, 8);   // constraint flags and reserved bits
  s.Put(30, 8);  // level 3.0
  s.Ue(0);       // seq_parameter_set_id
  // 4 + 5 gives the 9-bit frame_num that Slice writes.
  s.Ue(5);       // log2_max_frame_num_minus4
  s.Ue(0);       // pic_order_cnt_type
  // 4 + 6 gives the 10-bit picture order count that Slice writes.
  s.Ue(6);       // log2_max_pic_order_cnt_lsb_minus4
  s.Ue(1);       // num_ref_frames
  s.Bit(0);      // gaps_in_frame_num_value_allowed_flag
  // The picture's width and height in macroblocks, each minus one.
  s.Ue(uint32_t(m_mbw - 1));
  s.Ue(uint32_t(m_mbh - 1));
  s.Bit(1);  // frame_mbs_only_flag
  s.Bit(1);  // direct_8x8_inference_flag
  s.Bit(0);  // frame_cropping_flag
  s.Bit(0);  // vui_parameters_present_flag
  s.Trailing();
  Bits p;
  p.Ue(0);   // pic_parameter_set_id
  p.Ue(0);   // seq_parameter_set_id
  p.Bit(0);  // entropy_coding_mode_flag
  p.Bit(0);  // pic_order_present_flag
  p.Ue(0);   // num_slice_groups_minus1
  p.Ue(0);   // num_ref_idx_l0_active_minus1
  p.Ue(0);   // num_ref_idx_l1_active_minus1
  p.Bit(0);  // weighted_pred_flag
  // weighted_bipred_idc, in two bits.
  p.Put(0, 2);
  p.Se(0);   // pic_init_qp_minus26
  p.Se(0);   // pic_init_qs_minus26
  p.Se(2);   // chroma_qp_index_offset
  p.Bit(0);  // deblocking_filter_control_present_flag
  p.Bit(1);  // constrained_intra_pred_flag
  p.Bit(0);  // redundant_pic_cnt_present_flag
  p.Trailing();
  // The sequence set comes first in the output, then the picture set, each NAL unit with its own
  // start code.
  std::vector<uint8_t> out = MakeNal(0x67, s.Out());
  std::vector<uint8_t> pps = MakeNal(0x68, p.Out());
  out.insert(out.end(), pps.begin(), pps.end());
  return out;
}

std::vector<uint8_t> H264PcmWriter::KeyFrame(const uint8_t* i420) {
  // frame_num and picture order count restart at 0 for the IDR slice, and idr_pic_id is bumped
  // afterwards, so the first key frame uses 0 and the next one uses 1.
  m_frameNum = 0;
  m_poc = 0;
  auto out = Slice(i420, nullptr, true);
  ++m_idrId;
  return out;
}

std::vector<uint8_t> H264PcmWriter::PFrame(const uint8_t* i420, const uint8_t* previous) {
  // Wraps at 512 and 1024 to fit the 9- and 10-bit fields. The picture order count rises by 2 per
  // picture, so after a key frame the pairs are 1 and 2, then 2 and 4.
  m_frameNum = (m_frameNum + 1) % 512;
  m_poc = (m_poc + 2) % 1024;
  return Slice(i420, previous, false);
}

std::vector<uint8_t> H264PcmWriter::Slice(const uint8_t* img, const uint8_t* prev, bool idr) {
  Bits b;
  b.Ue(0);               // first_mb_in_slice
  b.Ue(idr ? 7 : 5);     // slice_type: I or P, all slices of the picture alike
  b.Ue(0);               // pic_parameter_set_id
  // 9 bits, matching log2_max_frame_num_minus4 = 5 in the sequence set.
  b.Put(uint32_t(m_frameNum), 9);
  if (idr) b.Ue(uint32_t(m_idrId % 65536));
  b.Put(uint32_t(m_poc), 10);
  // A P slice keeps the default reference count and list and uses sliding-window marking; an IDR
  // slice writes the two marking flags instead.
  if (!idr) {
    b.Bit(0);  // num_ref_idx_active_override_flag
    b.Bit(0);  // ref_pic_list_reordering_flag_l0
    b.Bit(0);  // adaptive_ref_pic_marking_mode_flag
  } else {
    b.Bit(0);  // no_output_of_prior_pics_flag
    b.Bit(0);  // long_term_reference_flag
  }
  b.Se(0);  // slice_qp_delta
  uint32_t skip = 0;
  for (int my = 0; my < m_mbh; ++my)
    for (int mx = 0; mx < m_mbw; ++mx) {
      if (!idr) {
        // Unchanged macroblocks are not written; they only add to the skip run that comes before
        // the next coded macroblock.
        if (!MbDiffers(img, prev, m_w, m_h, mx, my)) {
          ++skip;
          continue;
        }
        // If macroblocks 0..2 are unchanged and 3 has changed, this writes ue(3), then mb_type 30,
        // then the PCM samples.
        b.Ue(skip);
        skip = 0;
        // In P slices the intra mb_types are offset by 5, so I_PCM's 25 becomes 30.
        b.Ue(5 + 25);  // I_PCM inside a P slice
      } else {
        b.Ue(25);  // I_PCM
      }
      PutPcm(b, img, m_w, m_h, mx, my);
    }
  // A skip run that reaches the end of the picture is written here; a P picture with no change at
  // all is a single run.
  if (!idr && skip) b.Ue(skip);
  b.Trailing();
  return MakeNal(idr ? 0x65 : 0x41, b.Out());
}

namespace {

// 5 x 7 block digits.
const char* const kDigits[10][7] = {
    {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"},
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {"#####", "....#", "....#", "#####", "#....", "#....", "#####"},
    {"#####", "....#", "....#", ".####", "....#", "....#", "#####"},
    {"#...#", "#...#", "#...#", "#####", "....#", "....#", "....#"},
    {"#####", "#....", "#....", "#####", "....#", "....#", "#####"},
    {"#####", "#....", "#....", "#####", "#...#", "#...#", "#####"},
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},
    {"#####", "#...#", "#...#", "#####", "#...#", "#...#", "#####"},
    {"#####", "#...#", "#...#", "#####", "....#", "....#", "#####"},
};

// Clips the rectangle to the picture, then covers every chroma sample that the luma area touches,
// rounding outward: luma columns 3..7 map to chroma columns 1..3.
void FillRect(std::vector<uint8_t>& img, int w, int h, int x0, int y0, int rw, int rh, uint8_t Y, uint8_t U, uint8_t V) {
  int x1 = std::min(w, x0 + rw), y1 = std::min(h, y0 + rh);
  x0 = std::max(0, x0);
  y0 = std::max(0, y0);
  for (int y = y0; y < y1; ++y) std::memset(img.data() + size_t(y) * w + x0, Y, size_t(std::max(0, x1 - x0)));
  const int cw = w / 2, ch = h / 2;
  // Chroma rows are rounded the same way and kept below h/2.
  for (int y = y0 / 2; y < (y1 + 1) / 2 && y < ch; ++y) {
    int cx0 = x0 / 2, cx1 = std::min(cw, (x1 + 1) / 2);
    if (cx1 <= cx0) continue;
    std::memset(img.data() + size_t(w) * h + size_t(y) * cw + cx0, U, size_t(cx1 - cx0));
    std::memset(img.data() + size_t(w) * h + size_t(cw) * ch + size_t(y) * cw + cx0, V, size_t(cx1 - cx0));
  }
}

}  // namespace

void DrawTestPicture(int channel, int frameIndex, int width, int height, std::vector<uint8_t>& img) {
  // Each call starts from zeros, so nothing from the buffer's previous content shows.
  img.assign(size_t(width) * height * 3 / 2, 0);
  // Distinct background hues per channel, kept well inside the legal range.
  uint8_t bgU = uint8_t(64 + (channel * 37) % 128);
  uint8_t bgV = uint8_t(64 + (channel * 71 + 40) % 128);
  // Luma is 60, 72, 84 or 96 by channel modulo 4, and U and V stay within 64..191; channel 5 gives
  // Y 72, U 121, V 75.
  FillRect(img, width, height, 0, 0, width, height, uint8_t(60 + (channel % 4) * 12), bgU, bgV);
  // The channel number (one-based), large, in the upper left quarter.
  int n = channel + 1;
  // Each digit cell is height/24 pixels but at least 4; a height of 288 gives 12.
  int cell = std::max(4, height / 24);
  int digits[2] = {n / 10, n % 10};
  int x = width / 10, y = height / 8;
  // Starting at d = 1 skips the tens digit for channel numbers 1..9. Each digit advances 6 cells,
  // five for the digit and one for the gap.
  for (int d = n >= 10 ? 0 : 1; d < 2; ++d) {
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 5; ++c)
        if (kDigits[digits[d]][r][c] == '#') FillRect(img, width, height, x + c * cell, y + r * cell, cell, cell, 235, 128, 128);
    x += 6 * cell;
  }
  // A box that travels along the lower half and wraps around.
  int box = std::max(16, height / 8) & ~1;
  int travel = std::max(1, width - box);
  int bx = (frameIndex * 8) % travel;
  int by = height / 2 + (height / 2 - box) / 2;
  // Even corners and an even size keep the box on whole chroma samples.
  FillRect(img, width, height, bx & ~1, by & ~1, box, box, 210, uint8_t(16 + (channel * 13) % 64), 220);
}

}  // namespace streamgen
