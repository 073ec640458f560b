#include "mpeg4gen.h"

#include <cstring>

#include "ffdecode.h"
#include "h264pcm.h"
#include "madeonce.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace streamgen {

namespace {

// The only heights that are coded interlaced.
bool IsInterlacedHeight(int h) { return h == 480 || h == 576; }

void CopyIn(const uint8_t* src, int w, int h, AVFrame* f) {
  // The source planes are tightly packed, while destination rows step by linesize, which may be
  // wider.
  for (int y = 0; y < h; ++y) std::memcpy(f->data[0] + y * f->linesize[0], src + size_t(y) * w, size_t(w));
  const uint8_t* u = src + size_t(w) * h;
  const uint8_t* v = u + size_t(w / 2) * (h / 2);
  for (int y = 0; y < h / 2; ++y) {
    std::memcpy(f->data[1] + y * f->linesize[1], u + size_t(y) * (w / 2), size_t(w / 2));
    std::memcpy(f->data[2] + y * f->linesize[2], v + size_t(y) * (w / 2), size_t(w / 2));
  }
}

}  // namespace

Mpeg4Stream EncodeMpeg4(const std::vector<std::vector<uint8_t>>& i420, int w, int h, int keyInterval) {
  Mpeg4Stream out;
  out.width = w;
  out.height = h;
  // A size that is not a multiple of 16, or an interval below 1, gives an empty stream with only
  // the size filled in.
  if (w < 16 || h < 16 || (w % 16) || (h % 16) || keyInterval < 1) return out;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) return out;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  if (!c) return out;
  c->width = w;
  c->height = h;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  // 30000 ticks a second: the pictures' time increments take the 15 bits the
  // template's resolution gives them.
  c->time_base = AVRational{1001, 30000};
  c->gop_size = keyInterval;
  c->max_b_frames = 0;
  c->thread_count = 1;  // the same packets on every run
  // With QSCALE, global_quality fixes the quantiser at 3 for every picture instead of aiming at a
  // bit rate.
  c->flags |= AV_CODEC_FLAG_QSCALE;
  c->global_quality = FF_QP2LAMBDA * 3;
  if (IsInterlacedHeight(h)) c->flags |= AV_CODEC_FLAG_INTERLACED_DCT;
  av_opt_set_int(c->priv_data, "mpeg_quant", 1, 0);
  // Key frames only where asked for, never on a scene change.
  av_opt_set_int(c->priv_data, "sc_threshold", 1000000000, 0);
  if (avcodec_open2(c, codec, nullptr) < 0) {
    avcodec_free_context(&c);
    return out;
  }
  AVFrame* f = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  bool ok = f && pkt;
  if (ok) {
    f->format = c->pix_fmt;
    f->width = w;
    f->height = h;
    ok = av_frame_get_buffer(f, 0) >= 0;
  }
  auto drain = [&] {
    while (avcodec_receive_packet(c, pkt) == 0) {
      out.packets.emplace_back(pkt->data, pkt->data + pkt->size);
      out.key.push_back((pkt->flags & AV_PKT_FLAG_KEY) != 0);
      av_packet_unref(pkt);
    }
  };
  const size_t need = size_t(w) * h * 3 / 2;
  for (size_t n = 0; ok && n < i420.size(); ++n) {
    // A picture shorter than w*h*3/2 bytes stops the encoding and, through ok, empties the result.
    if (i420[n].size() < need || av_frame_make_writable(f) < 0) {
      ok = false;
      break;
    }
    CopyIn(i420[n].data(), w, h, f);
    f->pts = int64_t(n);
    // With an interval of 12, pictures 0, 12 and 24 are forced to be I.
    f->pict_type = n % size_t(keyInterval) == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    f->top_field_first = 1;
    if (avcodec_send_frame(c, f) < 0) ok = false;
    drain();
  }
  avcodec_send_frame(c, nullptr);
  drain();
  av_packet_free(&pkt);
  av_frame_free(&f);
  avcodec_free_context(&c);
  // A packet count other than the picture count, like any failure, empties packets and key
  // together, so neither is left out of step with the pictures.
  if (!ok || out.packets.size() != i420.size()) {
    out.packets.clear();
    out.key.clear();
  }
  return out;
}

std::vector<uint8_t> CutToPicture(const std::vector<uint8_t>& p) {
  // Returns from the first 00 00 01 B6 on, so any headers in front of a key picture are cut away.
  for (size_t i = 0; i + 3 < p.size(); ++i)
    if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1 && p[i + 3] == 0xB6) return {p.begin() + long(i), p.end()};
  return p;
}

std::vector<std::vector<uint8_t>> DecodeMpeg4(const std::vector<std::vector<uint8_t>>& packets, int w, int h) {
  return FfmpegDecode(AV_CODEC_ID_MPEG4, packets, w, h);
}

std::shared_ptr<const Mpeg4Stream> Mpeg4TestLoop(int channel, int w, int h, int frames, int keyInterval) {
  // The lambda runs inside call_once before this function returns, so capturing the arguments by
  // reference holds.
  return MadeOnce<Mpeg4Stream>(StreamKey{channel, w, h, frames, keyInterval}, [&] {
    // A negative frame count gives no pictures, and EncodeMpeg4 then returns a stream with no
    // packets.
    std::vector<std::vector<uint8_t>> pictures(size_t(frames > 0 ? frames : 0));
    for (int i = 0; i < frames; ++i) DrawTestPicture(channel, i, w, h, pictures[size_t(i)]);
    return EncodeMpeg4(pictures, w, h, keyInterval);
  });
}

}  // namespace streamgen
