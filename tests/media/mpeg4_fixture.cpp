#include "mpeg4_fixture.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace fixture {

std::vector<uint8_t> Source(int w, int h, int n) {
  std::vector<uint8_t> p(size_t(w) * h * 3 / 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p[size_t(y) * w + x] = uint8_t(128 + 60 * std::sin((x + 3 * n) / 9.0) * std::cos((y - 2 * n) / 13.0));
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x) {
      p[size_t(w) * h + size_t(y) * (w / 2) + x] = uint8_t(100 + x / 4);
      p[size_t(w) * h * 5 / 4 + size_t(y) * (w / 2) + x] = uint8_t(150 - y / 3);
    }
  return p;
}

Encoded Encode(int w, int h, int frames) {
  Encoded e;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) return e;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->width = w;
  c->height = h;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->time_base = AVRational{1001, 30000};
  c->gop_size = 6;
  c->max_b_frames = 0;
  c->flags |= AV_CODEC_FLAG_QSCALE;
  c->global_quality = FF_QP2LAMBDA * 3;
  av_opt_set_int(c->priv_data, "mpeg_quant", 1, 0);
  if (avcodec_open2(c, codec, nullptr) < 0) {
    avcodec_free_context(&c);
    return e;
  }
  AVFrame* f = av_frame_alloc();
  f->format = c->pix_fmt;
  f->width = w;
  f->height = h;
  av_frame_get_buffer(f, 0);
  AVPacket* pkt = av_packet_alloc();
  auto drain = [&] {
    while (avcodec_receive_packet(c, pkt) == 0) {
      e.packets.emplace_back(pkt->data, pkt->data + pkt->size);
      av_packet_unref(pkt);
    }
  };
  for (int n = 0; n < frames; ++n) {
    auto src = Source(w, h, n);
    av_frame_make_writable(f);
    for (int y = 0; y < h; ++y) std::memcpy(f->data[0] + y * f->linesize[0], &src[size_t(y) * w], w);
    for (int y = 0; y < h / 2; ++y) {
      std::memcpy(f->data[1] + y * f->linesize[1], &src[size_t(w) * h + size_t(y) * (w / 2)], w / 2);
      std::memcpy(f->data[2] + y * f->linesize[2], &src[size_t(w) * h * 5 / 4 + size_t(y) * (w / 2)], w / 2);
    }
    f->pts = n;
    avcodec_send_frame(c, f);
    drain();
    e.sources.push_back(std::move(src));
  }
  avcodec_send_frame(c, nullptr);
  drain();
  av_packet_free(&pkt);
  av_frame_free(&f);
  avcodec_free_context(&c);
  return e;
}

std::vector<std::vector<uint8_t>> ReferenceDecode(const std::vector<std::vector<uint8_t>>& packets, int w, int h) {
  std::vector<std::vector<uint8_t>> out;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->flags |= AV_CODEC_FLAG_LOW_DELAY;
  avcodec_open2(c, codec, nullptr);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* f = av_frame_alloc();
  auto take = [&] {
    while (avcodec_receive_frame(c, f) == 0) {
      std::vector<uint8_t> p(size_t(w) * h * 3 / 2);
      for (int y = 0; y < h; ++y) std::memcpy(&p[size_t(y) * w], f->data[0] + y * f->linesize[0], w);
      for (int y = 0; y < h / 2; ++y) {
        std::memcpy(&p[size_t(w) * h + size_t(y) * (w / 2)], f->data[1] + y * f->linesize[1], w / 2);
        std::memcpy(&p[size_t(w) * h * 5 / 4 + size_t(y) * (w / 2)], f->data[2] + y * f->linesize[2], w / 2);
      }
      out.push_back(std::move(p));
      av_frame_unref(f);
    }
  };
  for (const auto& data : packets) {
    std::vector<uint8_t> padded(data);
    padded.resize(data.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    pkt->data = padded.data();
    pkt->size = int(data.size());
    avcodec_send_packet(c, pkt);
    take();
  }
  avcodec_send_packet(c, nullptr);
  take();
  av_frame_free(&f);
  av_packet_free(&pkt);
  avcodec_free_context(&c);
  return out;
}

double Psnr(const uint8_t* a, const uint8_t* b, size_t n) {
  double se = 0;
  for (size_t i = 0; i < n; ++i) se += double(a[i] - b[i]) * double(a[i] - b[i]);
  if (se == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 * double(n) / se);
}

std::vector<uint8_t> StripHeaders(const std::vector<uint8_t>& p) {
  for (size_t i = 0; i + 3 < p.size(); ++i)
    if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1 && p[i + 3] == 0xB6) return {p.begin() + long(i), p.end()};
  return p;
}

}  // namespace fixture
