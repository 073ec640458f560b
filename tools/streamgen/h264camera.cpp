#include "h264camera.h"

#include <algorithm>

#include "ffdecode.h"
#include "h264pcm.h"
#include "madeonce.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace streamgen {
namespace {

H264Stream Encode(int channel, int w, int h, int frames, int keyInterval) {
  H264Stream out;
  out.width = w;
  out.height = h;
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  // Without libx264, or with no frames, the stream keeps its size but holds no packets.
  if (!codec || frames <= 0) return out;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->width = w;
  c->height = h;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->time_base = AVRational{1, 30};
  // A non-positive interval makes the whole loop one group, so only picture 0 is forced to be a
  // key frame.
  c->gop_size = keyInterval > 0 ? keyInterval : frames;
  // With no B pictures the packets come out in picture order, so key[i] belongs to packets[i].
  c->max_b_frames = 0;
  c->bit_rate = 1500000;
  c->thread_count = 1;
  av_opt_set(c->priv_data, "preset", "veryfast", 0);
  av_opt_set(c->priv_data, "profile", "baseline", 0);
  av_opt_set(c->priv_data, "tune", "zerolatency", 0);
  // Parameter sets before every key frame, no key frames of its own choosing.
  av_opt_set(c->priv_data, "x264-params", "scenecut=0:repeat-headers=1:open-gop=0", 0);
  AVFrame* f = av_frame_alloc();
  AVPacket* p = av_packet_alloc();
  if (avcodec_open2(c, codec, nullptr) == 0 && f && p) {
    f->format = c->pix_fmt;
    f->width = w;
    f->height = h;
    av_frame_get_buffer(f, 0);
    auto drain = [&] {
      while (avcodec_receive_packet(c, p) == 0) {
        out.packets.emplace_back(p->data, p->data + p->size);
        out.key.push_back((p->flags & AV_PKT_FLAG_KEY) != 0);
        av_packet_unref(p);
      }
    };
    std::vector<uint8_t> pic;
    // The noise state is seeded per channel and carried across pictures, so each picture gets new
    // noise while every run repeats the same sequence.
    uint32_t noise = uint32_t(channel) * 2654435761u + 1;
    for (int n = 0; n < frames; ++n) {
      DrawTestPicture(channel, n, w, h, pic);
      // A sensor's noise, different in every picture, so that the encoder
      // spends a camera's bits on it instead of skipping flat areas.
      for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
        noise = noise * 1664525u + 1013904223u;
        // The top four bits give 0..15, and subtracting 8 shifts the value by -8..+7; the result
        // is clamped to 0..255.
        pic[i] = uint8_t(std::clamp(int(pic[i]) + int(noise >> 28) - 8, 0, 255));
      }
      av_frame_make_writable(f);
      // The I420 layout is w*h luma bytes, followed by U and then V, each (w/2)*(h/2) bytes.
      const uint8_t* planes[3] = {pic.data(), pic.data() + w * h, pic.data() + w * h + (w / 2) * (h / 2)};
      for (int i = 0; i < 3; ++i) {
        const int pw = i ? w / 2 : w, ph = i ? h / 2 : h;
        // Rows are copied one at a time because the frame's linesize may be wider than the
        // picture.
        for (int y = 0; y < ph; ++y) std::copy(planes[i] + y * pw, planes[i] + (y + 1) * pw, f->data[i] + y * f->linesize[i]);
      }
      f->pts = n;
      // With an interval of 30, pictures 0, 30 and 60 are forced to be I, and the type of every
      // other picture is left to the encoder.
      f->pict_type = n % c->gop_size == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
      avcodec_send_frame(c, f);
      drain();
    }
    avcodec_send_frame(c, nullptr);
    drain();
  }
  av_packet_free(&p);
  av_frame_free(&f);
  avcodec_free_context(&c);
  return out;
}

}  // namespace

std::shared_ptr<const H264Stream> CameraH264Loop(int channel, int w, int h, int frames, int keyInterval) {
  // The lambda runs inside call_once before this function returns, so capturing the arguments by
  // reference holds; later callers with the same key get the same stream.
  return MadeOnce<H264Stream>(StreamKey{channel, w, h, frames, keyInterval},
                              [&] { return Encode(channel, w, h, frames, keyInterval); });
}

std::vector<std::vector<uint8_t>> DecodeH264(const std::vector<std::vector<uint8_t>>& packets, int w, int h) {
  return FfmpegDecode(AV_CODEC_ID_H264, packets, w, h);
}

}  // namespace streamgen
