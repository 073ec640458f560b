#include "media/decode/h264header.h"

namespace vidarc {

bool CH264HeaderWriter::MakeHeaders(int width, int height, uint8_t* out, size_t capacity, size_t* length) {
  if (length) *length = 0;
  if (!out || width < 16 || height < 16) return false;
  CBitWriter& w = m_writer;

  // Sequence parameter set: baseline profile, level 3.0, frame numbers of 9
  // bits and picture order counts of 10 bits (what the recorder's slice
  // headers carry), one reference frame, progressive frames.
  w.Reset();
  w.PutBits(32, 1);  // start code
  w.PutBits(8, 0x67);
  w.PutBits(8, 66);  // profile_idc
  w.PutBits(4, 0);   // constraint flags
  w.PutBits(4, 0);   // reserved
  w.PutBits(8, 30);  // level_idc
  w.PutUe(0);        // seq_parameter_set_id
  w.PutUe(5);        // log2_max_frame_num_minus4
  w.PutUe(0);        // pic_order_cnt_type
  w.PutUe(6);        // log2_max_pic_order_cnt_lsb_minus4
  w.PutUe(1);        // num_ref_frames
  w.PutBits(1, 0);   // gaps_in_frame_num_value_allowed_flag
  w.PutUe(uint32_t(width / 16 - 1));
  w.PutUe(uint32_t(height / 16 - 1));
  w.PutBits(1, 1);  // frame_mbs_only_flag
  w.PutBits(1, 1);  // direct_8x8_inference_flag
  w.PutBits(1, 0);  // frame_cropping_flag
  w.PutBits(1, 0);  // vui_parameters_present_flag
  w.PutTrailingBits();

  // Picture parameter set: CAVLC, one slice group, chroma QP offset 2,
  // constrained intra prediction.
  w.PutBits(32, 1);
  w.PutBits(8, 0x68);
  w.PutUe(0);       // pic_parameter_set_id
  w.PutUe(0);       // seq_parameter_set_id
  w.PutBits(1, 0);  // entropy_coding_mode_flag
  w.PutBits(1, 0);  // pic_order_present_flag
  w.PutUe(0);       // num_slice_groups_minus1
  w.PutUe(0);       // num_ref_idx_l0_active_minus1
  w.PutUe(0);       // num_ref_idx_l1_active_minus1
  w.PutBits(1, 0);  // weighted_pred_flag
  w.PutBits(2, 0);  // weighted_bipred_idc
  w.PutSe(0);       // pic_init_qp_minus26
  w.PutSe(0);       // pic_init_qs_minus26
  w.PutSe(2);       // chroma_qp_index_offset
  w.PutBits(1, 0);  // deblocking_filter_control_present_flag
  w.PutBits(1, 1);  // constrained_intra_pred_flag
  w.PutBits(1, 0);  // redundant_pic_cnt_present_flag
  w.PutTrailingBits();

  if (!w.Ok()) return false;
  const size_t n = w.CopyOut(out, capacity);
  if (n == 0) return false;
  if (length) *length = n;
  return true;
}

}  // namespace vidarc
