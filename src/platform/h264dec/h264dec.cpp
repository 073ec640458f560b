// The H.264 decoder library: one libavcodec decoder per caller's block, one
// thread each, low delay so that a key frame yields its picture in the same
// call. The picture goes into the caller's buffer in the format the block
// names, or stays here for a view until the next call, or is lent to the
// caller until it gives the reference back.
#include "h264dec.h"

#include <climits>
#include <cstring>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#define H264_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Bytes 0-7 of the block hold the decoder's address; bytes 28 and 32 the
// size of the last picture written (for callers that want to know it).
constexpr size_t kStateWord = 0;
constexpr size_t kLastWidthWord = 28;
constexpr size_t kLastHeightWord = 32;

struct Decoder {
  AVCodecContext* ctx = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  AVFrame* spare = nullptr;
  // The picture in 4:2:0 for a view, when the stream is of another format.
  AVFrame* planar = nullptr;
  SwsContext* sws = nullptr;
  // The caller's bytes with zeroed padding behind, in a counted buffer: the
  // decoder then takes a reference to it instead of copying the packet.
  AVBufferRef* input = nullptr;
};

int32_t GetWord(const void* block, size_t at) {
  int32_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(block) + at, 4);
  return v;
}
void SetWord(void* block, size_t at, int32_t v) { std::memcpy(static_cast<uint8_t*>(block) + at, &v, 4); }

Decoder* GetDecoder(const void* block) {
  Decoder* d;
  std::memcpy(&d, static_cast<const uint8_t*>(block) + kStateWord, sizeof d);
  return d;
}
void SetDecoder(void* block, Decoder* d) { std::memcpy(static_cast<uint8_t*>(block) + kStateWord, &d, sizeof d); }

void Destroy(Decoder* d) {
  if (!d) return;
  avcodec_free_context(&d->ctx);
  av_packet_free(&d->packet);
  av_frame_free(&d->frame);
  av_frame_free(&d->spare);
  av_frame_free(&d->planar);
  av_buffer_unref(&d->input);
  sws_freeContext(d->sws);
  delete d;
}

void CopyPlane(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int width, int rows) {
  for (int y = 0; y < rows; ++y) std::memcpy(dst + size_t(y) * dstStride, src + size_t(y) * srcStride, size_t(width));
}

// Writes the frame into `out`; false when the conversion could not be set up.
bool WritePicture(Decoder* d, const AVFrame* f, int32_t format, uint8_t* out) {
  const int w = f->width, h = f->height;
  const int cw = (w + 1) / 2, ch = (h + 1) / 2;
  const auto src = static_cast<AVPixelFormat>(f->format);
  if (format != kH264OutBgr24 && (src == AV_PIX_FMT_YUV420P || src == AV_PIX_FMT_YUVJ420P)) {
    CopyPlane(out, w, f->data[0], f->linesize[0], w, h);
    CopyPlane(out + size_t(w) * h, cw, f->data[1], f->linesize[1], cw, ch);
    CopyPlane(out + size_t(w) * h + size_t(cw) * ch, cw, f->data[2], f->linesize[2], cw, ch);
    return true;
  }
  const AVPixelFormat dstFormat = format == kH264OutBgr24 ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_YUV420P;
  d->sws = sws_getCachedContext(d->sws, w, h, src, w, h, dstFormat, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!d->sws) return false;
  uint8_t* planes[4] = {out, nullptr, nullptr, nullptr};
  int strides[4] = {w * 3, 0, 0, 0};
  if (dstFormat == AV_PIX_FMT_YUV420P) {
    planes[1] = out + size_t(w) * h;
    planes[2] = planes[1] + size_t(cw) * ch;
    strides[0] = w;
    strides[1] = strides[2] = cw;
  }
  return sws_scale(d->sws, f->data, f->linesize, 0, h, planes, strides) == h;
}

// Decodes `length` bytes; on kH264Picture d->frame holds the newest picture
// they gave (of a size that fits the output).
int DecodeBytes(Decoder* d, const uint8_t* data, int length) {
  // The picture a view lent out goes now.
  av_frame_unref(d->frame);
  // The buffer is reused while the decoder holds no reference to it and it
  // is large enough; else a new one is made (the old one goes with its last
  // reference).
  const size_t need = size_t(length) + AV_INPUT_BUFFER_PADDING_SIZE;
  if (!d->input || size_t(d->input->size) < need || !av_buffer_is_writable(d->input)) {
    av_buffer_unref(&d->input);
    if (need > size_t(INT_MAX) || !(d->input = av_buffer_alloc(need))) return kH264NoPicture;
  }
  std::memcpy(d->input->data, data, size_t(length));
  std::memset(d->input->data + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
  d->packet->buf = d->input;  // lent: taken back below, before anything unreferences the packet
  d->packet->data = d->input->data;
  d->packet->size = length;

  int rc = avcodec_send_packet(d->ctx, d->packet);
  if (rc == AVERROR(EAGAIN)) {
    // A picture is still waiting inside: take it out, then hand over ours.
    while (avcodec_receive_frame(d->ctx, d->frame) == 0) av_frame_unref(d->frame);
    rc = avcodec_send_packet(d->ctx, d->packet);
  }
  d->packet->buf = nullptr;
  d->packet->data = nullptr;
  d->packet->size = 0;
  if (rc == AVERROR_INVALIDDATA) return kH264BadData;
  if (rc < 0) return kH264Reopen;

  // Keep the newest picture these bytes gave.
  bool have = false;
  while (avcodec_receive_frame(d->ctx, d->spare) == 0) {
    av_frame_unref(d->frame);
    av_frame_move_ref(d->frame, d->spare);
    have = true;
  }
  if (!have) return kH264NoPicture;

  const AVFrame* f = d->frame;
  if (f->width <= 0 || f->height <= 0 || f->width > kH264MaxWidth || f->height > kH264MaxHeight) {
    av_frame_unref(d->frame);
    return kH264TooLarge;
  }
  return kH264Picture;
}

}  // namespace

H264_EXPORT int PT_H264dec_Uninit(void* block) {
  if (!block) return -1;
  Destroy(GetDecoder(block));
  SetDecoder(block, nullptr);
  SetWord(block, kH264BlockOpenWord, 0);
  return 0;
}

H264_EXPORT int PT_H264dec_Init(void* block) {
  if (!block) return -1;
  if (GetWord(block, kH264BlockOpenWord) != 0 && GetDecoder(block)) PT_H264dec_Uninit(block);
  SetDecoder(block, nullptr);
  SetWord(block, kH264BlockOpenWord, 0);

  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (!codec) return -2;
  auto* d = new (std::nothrow) Decoder;
  if (!d) return -3;
  d->ctx = avcodec_alloc_context3(codec);
  d->packet = av_packet_alloc();
  d->frame = av_frame_alloc();
  d->spare = av_frame_alloc();
  if (!d->ctx || !d->packet || !d->frame || !d->spare) {
    Destroy(d);
    return -3;
  }
  d->ctx->thread_count = 1;
  d->ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
  if (avcodec_open2(d->ctx, codec, nullptr) < 0) {
    Destroy(d);
    return -4;
  }
  SetDecoder(block, d);
  SetWord(block, kH264BlockOpenWord, 1);
  return 0;
}

H264_EXPORT int PT_H264dec_GetOneFrame(void* block, const uint8_t* data, int length, uint8_t* output) {
  if (!block) return kH264BadData;
  Decoder* d = GetDecoder(block);
  if (!d || GetWord(block, kH264BlockOpenWord) == 0) return kH264Reopen;
  if (!data || length <= 0 || !output) return kH264NoPicture;
  int result = DecodeBytes(d, data, length);
  if (result != kH264Picture) return result;
  const AVFrame* f = d->frame;
  if (!WritePicture(d, f, GetWord(block, kH264BlockFormatWord), output)) {
    result = kH264BadData;
  } else {
    SetWord(block, kLastWidthWord, f->width);
    SetWord(block, kLastHeightWord, f->height);
  }
  av_frame_unref(d->frame);
  return result;
}

namespace {

// Decodes `length` bytes into the picture a view shows: on kH264Picture
// *out is the 4:2:0 frame (the decoder's own, or the library's conversion).
// `room`: the caller gave somewhere to put the view.
int DecodeForView(void* block, const uint8_t* data, int length, bool room, const AVFrame** out) {
  if (!block) return kH264BadData;
  Decoder* d = GetDecoder(block);
  if (!d || GetWord(block, kH264BlockOpenWord) == 0) return kH264Reopen;
  if (!data || length <= 0 || !room) return kH264NoPicture;
  const int result = DecodeBytes(d, data, length);
  if (result != kH264Picture) return result;
  const AVFrame* f = d->frame;
  const auto format = static_cast<AVPixelFormat>(f->format);
  if (format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVJ420P) {
    // Another layout is turned into 4:2:0 in a frame of the library's.
    const int w = f->width, h = f->height;
    if (!d->planar) d->planar = av_frame_alloc();
    if (!d->planar) return kH264BadData;
    if (d->planar->width != w || d->planar->height != h) {
      av_frame_unref(d->planar);
      d->planar->format = AV_PIX_FMT_YUV420P;
      d->planar->width = w;
      d->planar->height = h;
      if (av_frame_get_buffer(d->planar, 0) < 0) return kH264BadData;
    }
    // A caller may still hold the last conversion: the next one goes into
    // a buffer of its own then.
    if (av_frame_make_writable(d->planar) < 0) return kH264BadData;
    d->sws = sws_getCachedContext(d->sws, w, h, format, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr,
                                  nullptr);
    if (!d->sws || sws_scale(d->sws, f->data, f->linesize, 0, h, d->planar->data, d->planar->linesize) != h)
      return kH264BadData;
    f = d->planar;
  }
  SetWord(block, kLastWidthWord, f->width);
  SetWord(block, kLastHeightWord, f->height);
  *out = f;
  return kH264Picture;
}

void FillView(const AVFrame* f, H264Planes* view) {
  for (int i = 0; i < 3; ++i) {
    view->plane[i] = f->data[i];
    view->stride[i] = f->linesize[i];
  }
  view->width = f->width;
  view->height = f->height;
}

}  // namespace

H264_EXPORT int PT_H264dec_GetOneFrameView(void* block, const uint8_t* data, int length, H264Planes* view) {
  const AVFrame* f = nullptr;
  const int result = DecodeForView(block, data, length, view != nullptr, &f);
  if (result == kH264Picture) FillView(f, view);
  return result;
}

H264_EXPORT int PT_H264dec_GetOneFrameRef(void* block, const uint8_t* data, int length, H264Planes* view,
                                          void** frame) {
  if (frame) *frame = nullptr;
  const AVFrame* f = nullptr;
  const int result = DecodeForView(block, data, length, view && frame, &f);
  if (result != kH264Picture) return result;
  // A reference of the caller's own: the decoder's pool hands the buffers
  // out again only once every reference to them is gone.
  AVFrame* lent = av_frame_clone(f);
  if (!lent) return kH264BadData;
  FillView(lent, view);
  *frame = lent;
  return kH264Picture;
}

H264_EXPORT void PT_H264dec_ReleaseFrame(void* frame) {
  AVFrame* f = static_cast<AVFrame*>(frame);
  av_frame_free(&f);
}
