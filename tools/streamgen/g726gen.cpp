#include "g726gen.h"

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace streamgen {

std::vector<int16_t> ToneSamples(int channel, int samples) {
  std::vector<int16_t> s(size_t(samples > 0 ? samples : 0));
  const double f = 300.0 + 100.0 * channel;
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(8000.0 * std::sin(2.0 * M_PI * f * double(i) / 8000.0));
  return s;
}

std::vector<uint8_t> MakeG726Tone(int channel, int blocks) {
  std::vector<uint8_t> out;
  const AVCodec* codec = avcodec_find_encoder_by_name("g726le");
  if (!codec || blocks <= 0) return out;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->sample_rate = 8000;
  ctx->bit_rate = 24000;
  ctx->sample_fmt = AV_SAMPLE_FMT_S16;
  av_channel_layout_default(&ctx->ch_layout, 1);
  if (avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return out;
  }
  const int total = blocks * kAudioBlockSamples;
  std::vector<int16_t> pcm = ToneSamples(channel, total);
  const int chunk = ctx->frame_size > 0 ? ctx->frame_size : kAudioBlockSamples;
  AVFrame* frame = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  auto drain = [&] {
    while (avcodec_receive_packet(ctx, pkt) == 0) {
      out.insert(out.end(), pkt->data, pkt->data + pkt->size);
      av_packet_unref(pkt);
    }
  };
  for (int pos = 0; pos < total; pos += chunk) {
    int n = std::min(chunk, total - pos);
    frame->nb_samples = n;
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = 8000;
    av_channel_layout_default(&frame->ch_layout, 1);
    if (av_frame_get_buffer(frame, 0) < 0) break;
    std::copy(pcm.begin() + pos, pcm.begin() + pos + n, reinterpret_cast<int16_t*>(frame->data[0]));
    if (avcodec_send_frame(ctx, frame) < 0) break;
    drain();
    av_frame_unref(frame);
  }
  avcodec_send_frame(ctx, nullptr);
  drain();
  av_packet_free(&pkt);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  out.resize(std::min(out.size(), size_t(blocks) * kAudioBlockBytes));
  return out;
}

}  // namespace streamgen
