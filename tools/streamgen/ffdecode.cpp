#include "ffdecode.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace streamgen {

// Decodes a list of compressed packets with FFmpeg's decoder for `codecId`. It returns the decoded
// pictures, in output order, as tightly packed I420 buffers of w x h x 3 / 2 bytes. Frames of
// another size or pixel format are dropped, and a missing or unopenable decoder yields an empty
// list.
std::vector<std::vector<uint8_t>> FfmpegDecode(int codecId, const std::vector<std::vector<uint8_t>>& packets, int w, int h) {
  std::vector<std::vector<uint8_t>> out;
  const AVCodec* codec = avcodec_find_decoder(AVCodecID(codecId));
  if (!codec) return out;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  if (!c) return out;
  // Low delay and a single thread keep the decoder from holding frames back across packets.
  c->flags |= AV_CODEC_FLAG_LOW_DELAY;
  c->thread_count = 1;
  if (avcodec_open2(c, codec, nullptr) < 0) {
    avcodec_free_context(&c);
    return out;
  }
  AVPacket* pkt = av_packet_alloc();
  AVFrame* f = av_frame_alloc();
  auto take = [&] {
    while (avcodec_receive_frame(c, f) == 0) {
      if (f->width == w && f->height == h && f->format == AV_PIX_FMT_YUV420P) {
        // Rows are copied one at a time because linesize may exceed the width; the chroma planes
        // are w/2 x h/2.
        std::vector<uint8_t> p(size_t(w) * h * 3 / 2);
        uint8_t* u = p.data() + size_t(w) * h;
        uint8_t* v = u + size_t(w / 2) * (h / 2);
        for (int y = 0; y < h; ++y) std::memcpy(&p[size_t(y) * w], f->data[0] + y * f->linesize[0], size_t(w));
        for (int y = 0; y < h / 2; ++y) {
          std::memcpy(u + size_t(y) * (w / 2), f->data[1] + y * f->linesize[1], size_t(w / 2));
          std::memcpy(v + size_t(y) * (w / 2), f->data[2] + y * f->linesize[2], size_t(w / 2));
        }
        out.push_back(std::move(p));
      }
      av_frame_unref(f);
    }
  };
  for (const auto& data : packets) {
    std::vector<uint8_t> padded(data);
    // The FFmpeg decoder may read past a packet's end, so AV_INPUT_BUFFER_PADDING_SIZE zero bytes
    // follow the data while `size` keeps the real length.
    padded.resize(data.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    pkt->data = padded.data();
    pkt->size = int(data.size());
    avcodec_send_packet(c, pkt);
    take();
  }
  // A null packet drains the frames the decoder still holds.
  avcodec_send_packet(c, nullptr);
  take();
  av_frame_free(&f);
  av_packet_free(&pkt);
  avcodec_free_context(&c);
  return out;
}

}  // namespace streamgen
