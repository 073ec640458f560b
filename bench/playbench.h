#pragma once
// What the playback benchmarks share: processor time, the display core in
// its YUV mode, and the sixteen channels' camera-like D1 H.264 loops with
// libavcodec alone decoding them as a player queues them.
#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "h264camera.h"
#include "rounds.h"
#include "media/display/screenwndcore.h"
#include "tests/fakes/barecore.h"

namespace playbench {

constexpr int kW = 704, kH = 480, kFps = 30, kLoop = 60, kKeyEvery = 30;

inline double CpuSeconds(clockid_t id) {
  timespec ts;
  clock_gettime(id, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The display core in its YUV mode (as with a working GPU).
using fakes::YuvCore;

// The display core of the playback benchmarks: sixteen frame buffers in the
// YUV draw mode, shown in the 16-pane layout.
inline void ShowSixteenPanes(vidarc::CScreenCore& core) {
  core.CreateFrameBuffers(16);
  core.SetDrawMode(true);
  core.Layout().SetLayout(14);
}

struct Loop {
  std::vector<std::vector<uint8_t>> frames;  // each with zeroed padding behind
  std::vector<bool> key;
};

// Each channel's camera-like loop (libx264; empty without it), made once.
inline const std::vector<Loop>& CameraLoops() {
  static const std::vector<Loop> loops = [] {
    std::vector<Loop> all(16);
    for (int c = 0; c < 16; ++c) {
      auto s = streamgen::CameraH264Loop(c, kW, kH, kLoop, kKeyEvery);
      for (size_t i = 0; i < s->packets.size(); ++i) {
        auto f = s->packets[i];
        f.resize(f.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        all[size_t(c)].frames.push_back(std::move(f));
        all[size_t(c)].key.push_back(s->key[i]);
      }
    }
    return all;
  }();
  return loops;
}

// libavcodec alone on `frames` frames of every channel's loop, one thread
// touring the processors (benchrig::CpuTour), the decoder library's settings
// (one thread, low delay), the channels interleaved as they are played:
// processor seconds per frame. With
// `countOpening` the opening of the sixteen decoders counts too (for a
// client whose measured time includes opening its own). With `keysOnly`
// each channel's frames are its loop's key frames in turn (what the fast
// forward speeds show).
inline double LibavcodecPerFrame(int frames, bool countOpening, bool keysOnly = false) {
  const auto& loops = CameraLoops();
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<AVCodecContext*> ctx(16);
  // Each channel's frames in the order they are decoded (loop indices).
  std::vector<std::vector<size_t>> order(16);
  for (size_t c = 0; c < 16; ++c)
    for (size_t i = 0; i < loops[c].frames.size(); ++i)
      if (!keysOnly || loops[c].key[i]) order[c].push_back(i);
  benchrig::CpuTour tour;
  double t0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  for (auto& c : ctx) {
    c = avcodec_alloc_context3(codec);
    c->thread_count = 1;
    c->flags |= AV_CODEC_FLAG_LOW_DELAY;
    avcodec_open2(c, codec, nullptr);
  }
  if (!countOpening) t0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  int64_t decoded = 0;
  for (int i = 0; i < frames; ++i)
    for (size_t c = 0; c < 16; ++c) {
      if (order[c].empty()) continue;
      const auto& d = loops[c].frames[order[c][size_t(i) % order[c].size()]];
      packet->data = const_cast<uint8_t*>(d.data());
      packet->size = int(d.size() - AV_INPUT_BUFFER_PADDING_SIZE);
      avcodec_send_packet(ctx[c], packet);
      while (avcodec_receive_frame(ctx[c], frame) == 0) {
        benchmark::DoNotOptimize(frame->data[0]);
        ++decoded;
        av_frame_unref(frame);
      }
      tour.Step();
    }
  const double seconds = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0;
  for (auto& c : ctx) avcodec_free_context(&c);
  av_frame_free(&frame);
  av_packet_free(&packet);
  return decoded ? seconds / double(decoded) : 0;
}

}  // namespace playbench
