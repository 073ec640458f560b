/*
 * Turns 16-bit PCM into packed 3-bit G.726 codes and back through libavcodec's g726le codec, and
 * makes the per-channel test tone. OpenG726 sets up encoder and decoder alike, mono 16-bit at 8000
 * Hz. The encoder is fed frames in chunks, drained after each one and flushed at the end, while
 * the decoder is fed packets of whole byte groups and every frame it returns is collected.
 * MakeG726Tone chains ToneSamples into the encoder and trims the result to whole blocks.
 */
#include "g726gen.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace streamgen {

namespace {

constexpr int kRate = 8000;
constexpr int kCodeBits = 3;

AVCodecContext* OpenG726(const AVCodec* codec) {
  if (!codec) return nullptr;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  if (!ctx) return nullptr;
  ctx->sample_rate = kRate;
  // 8000 samples a second times 3 bits per code gives the 24 kbit/s rate.
  ctx->bit_rate = kRate * kCodeBits;
  ctx->bits_per_coded_sample = kCodeBits;
  ctx->sample_fmt = AV_SAMPLE_FMT_S16;
  av_channel_layout_default(&ctx->ch_layout, 1);
  // On a failed open avcodec_free_context sets ctx to null, so callers see the same null as for a
  // missing codec.
  if (avcodec_open2(ctx, codec, nullptr) < 0) avcodec_free_context(&ctx);
  return ctx;
}

}  // namespace

std::vector<int16_t> ToneSamples(int channel, int samples) {
  // A zero or negative count gives an empty vector.
  std::vector<int16_t> s(size_t(samples > 0 ? samples : 0));
  // Channel 0 is 300 Hz and channel 2 is 500 Hz; the amplitude of 8000 stays well inside the
  // 16-bit range.
  const double f = 300.0 + 100.0 * channel;
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(8000.0 * std::sin(2.0 * M_PI * f * double(i) / 8000.0));
  return s;
}

std::vector<uint8_t> FfmpegG726Encode(const std::vector<int16_t>& pcm) {
  std::vector<uint8_t> out;
  AVCodecContext* ctx = OpenG726(avcodec_find_encoder_by_name("g726le"));
  if (!ctx) return out;
  const int total = int(pcm.size());
  // An encoder that reports no fixed frame size is fed 128-sample chunks, the size of one audio
  // block.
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
    frame->sample_rate = kRate;
    av_channel_layout_default(&frame->ch_layout, 1);
    // A failed allocation or send stops the feed, but control still reaches the flush and cleanup
    // below.
    if (av_frame_get_buffer(frame, 0) < 0) break;
    std::copy(pcm.begin() + pos, pcm.begin() + pos + n, reinterpret_cast<int16_t*>(frame->data[0]));
    if (avcodec_send_frame(ctx, frame) < 0) break;
    drain();
    av_frame_unref(frame);
  }
  // A null frame signals the end of the stream, and the drain then collects whatever the encoder
  // still holds.
  avcodec_send_frame(ctx, nullptr);
  drain();
  av_packet_free(&pkt);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  return out;
}

std::vector<int16_t> FfmpegG726Decode(const std::vector<uint8_t>& codes) {
  std::vector<int16_t> out;
  AVCodecContext* ctx = OpenG726(avcodec_find_decoder_by_name("g726le"));
  if (!ctx) return out;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // Packets of whole 3-byte groups, so that no code straddles two packets.
  constexpr size_t kPacket = 3 * 256;
  for (size_t pos = 0; pos < codes.size(); pos += kPacket) {
    // A full packet is 768 bytes, which is 256 groups of 8 codes, or 2048 samples.
    const size_t n = std::min(kPacket, codes.size() - pos);
    if (av_new_packet(pkt, int(n)) < 0) break;
    std::copy(codes.begin() + long(pos), codes.begin() + long(pos + n), pkt->data);
    const int sent = avcodec_send_packet(ctx, pkt);
    av_packet_unref(pkt);
    if (sent < 0) break;
    while (avcodec_receive_frame(ctx, frame) == 0) {
      const int16_t* s = reinterpret_cast<const int16_t*>(frame->data[0]);
      out.insert(out.end(), s, s + frame->nb_samples);
      av_frame_unref(frame);
    }
  }
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  return out;
}

std::vector<uint8_t> MakeG726Tone(int channel, int blocks) {
  if (blocks <= 0) return {};
  std::vector<uint8_t> out = FfmpegG726Encode(ToneSamples(channel, blocks * kAudioBlockSamples));
  // 128 codes of 3 bits make 48 bytes, so the output is cut to blocks x 48 bytes and never padded;
  // 2 blocks keep at most 96 bytes.
  out.resize(std::min(out.size(), size_t(blocks) * kAudioBlockBytes));
  return out;
}

}  // namespace streamgen
