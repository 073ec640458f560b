/*
 * Records what the decoding thread asks of the display and host, and returns values a test sets.
 * Display and Host keep most of their state in atomics that a test can read while the thread runs;
 * strings and lists sit behind their own mutex instead. Decoder shares one Shared block with the
 * test, so the test can close a gate, inspect the bytes it was handed, or make it refuse, even
 * after the thread has destroyed the decoder. Item builds queue items for the thread, and WaitFor
 * polls until the thread's effects show.
 */
#pragma once
// Stand-ins for the display window, the owner and the decoder, recording what
// the decoding thread asks of them.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/decode/picturedecoder.h"
#include "media/decode/videohost.h"
#include "media/decode/videoqueue.h"

namespace fakes {

class Display : public vidarc::IVideoDisplay {
 public:
  // Sizes all 16 buffers to kFrameBufferBytes up front, so GetFrameBuffer hands out zeroed,
  // writable memory for every channel 0 to 15.
  Display() {
    for (auto& b : frames) b.assign(vidarc::kFrameBufferBytes, 0);
  }
  int DisplayMode() override { return mode; }
  int OsdFontPointSize() override { return 12; }
  void ClearZoom() override { ++zoomCleared; }
  void SetDecoderKind(int kind) override { decoderKind = kind; }
  void SetOsdTime(int c, uint32_t t) override { osdTime[c] = t; }
  // Channels index fixed arrays of 16, so c must lie in 0 to 15 here and in every other
  // per-channel member.
  std::mutex& ChannelLock(int c) override { return locks[c]; }
  void SetPictureSize(int c, int w, int h) override {
    width[c] = w;
    height[c] = h;
  }
  bool EnsureChannelSurface(int, int, int) override {
    ++surfaces;
    return true;
  }
  bool IsYuvMode() override { return yuv; }
  uint8_t* GetFrameBuffer(int c) override { return frames[c].data(); }
  void ClearFrameBuffer(int c) override {
    ++clears;
    std::fill(frames[c].begin(), frames[c].end(), 0);
  }
  void MarkFrameShown(int) override {}
  void DrawChannel(int) override { ++draws; }
  void ConvertToRgb(int, int, int) override { ++conversions; }
  // Copies the first w*3*h bytes, then writes row y from row h-1-y; with h=240, row 0 takes row
  // 239. It assumes 3 bytes a pixel, no row padding, and w*3*h no more than kFrameBufferBytes.
  void FlipRgb(int c, int w, int h) override {
    ++flips;
    const size_t row = size_t(w) * 3;
    std::vector<uint8_t> tmp(frames[c].begin(), frames[c].begin() + long(row * h));
    for (int y = 0; y < h; ++y) std::memcpy(&frames[c][size_t(y) * row], &tmp[size_t(h - 1 - y) * row], row);
  }
  void DoubleLines(int, int, int, bool rgb) override { ++(rgb ? doubledRgb : doubledYuv); }
  void DeinterlaceLuma(int, int, uint8_t*) override { ++deinterlaced; }
  int GetPaneWidth(int) override { return paneWidth; }
  int GetCaptionStyle() override { return captionStyle; }
  // The "1:" prefix lets a test tell a prepared name from the raw one passed in.
  std::string DrawChannelName(int, const std::string& name) override {
    ++namesPrepared;
    return "1:" + name;
  }
  int GetFps(int) override { return 7; }
  void CountFrame(int) override {}
  // The strings cannot be atomic, so a test must take m before reading line1 and line2.
  void StoreCaption(int, const std::string& l1, uint32_t, const std::string& l2, uint32_t) override {
    std::lock_guard<std::mutex> g(m);
    line1 = l1;
    line2 = l2;
  }
  void SetModeLineWidth(int, int) override {}
  void SetAudioMark(int, int state, int x) override {
    audioState = state;
    audioX = x;
  }

  std::atomic<int> mode{vidarc::kModeLive};
  std::atomic<bool> yuv{true};
  std::atomic<int> decoderKind{0}, zoomCleared{0}, surfaces{0}, clears{0}, draws{0}, conversions{0}, flips{0},
      doubledRgb{0}, doubledYuv{0}, deinterlaced{0}, namesPrepared{0};
  std::atomic<int> paneWidth{360}, captionStyle{0};
  std::atomic<int> audioState{-9}, audioX{0};
  std::atomic<int> width[16]{}, height[16]{};
  std::atomic<uint32_t> osdTime[16]{};
  std::mutex locks[16];
  std::vector<uint8_t> frames[16];
  std::mutex m;
  std::string line1, line2;
};

class Host : public vidarc::IVideoHost {
 public:
  vidarc::IVideoDisplay* Display() override { return display; }
  bool HasConnection() override { return connection; }
  int ModelFamily() override { return family; }
  // Bit c of dropMask drops channel c; a mask of 4 drops channel 2 alone.
  bool IsLiveDropped(int c) override { return (dropMask >> c) & 1; }
  // Writes clockTime even when hasClock is false; only the return value says whether the time
  // counts.
  bool PlaybackClockTime(int, uint32_t* t) override {
    *t = clockTime;
    return hasClock;
  }
  void SetMainClockTime(uint32_t t) override { mainClock = t; }
  std::string OwnCameraName(int) override {
    std::lock_guard<std::mutex> g(m);
    return ownName;
  }
  std::string RecorderCameraName(int) override { return "REC"; }
  // Copies facts whatever hasAudioSource holds, as PlaybackClockTime does.
  bool GetAudioFacts(int, vidarc::AudioFacts* f) override {
    *f = facts;
    return hasAudioSource;
  }
  int AudioChannelState(int, int) override { return audioChannelState; }
  uint8_t DeinterlaceSetting(int) override { return deinterlace; }
  vidarc::HMODULE Mpeg4Library() override { return mpeg4; }
  vidarc::HMODULE H264Library() override { return h264; }
  // Appended under m in arrival order, so a test reads messages only while holding m.
  void PostPlainMessage(vidarc::WPARAM which) override {
    std::lock_guard<std::mutex> g(m);
    messages.push_back(which);
  }

  vidarc::IVideoDisplay* display = nullptr;
  std::atomic<bool> connection{true};
  std::atomic<int> family{2};
  std::atomic<uint32_t> dropMask{0};
  std::atomic<bool> hasClock{false};
  std::atomic<uint32_t> clockTime{0}, mainClock{0};
  vidarc::AudioFacts facts{};
  std::atomic<bool> hasAudioSource{true};
  std::atomic<int> audioChannelState{0};
  std::atomic<uint8_t> deinterlace{1};
  vidarc::HMODULE mpeg4 = nullptr, h264 = nullptr;
  std::mutex m;
  std::string ownName;
  std::vector<vidarc::WPARAM> messages;
};

// A decoder that records the pictures it is given: each item's data starts
// with its id byte; a key frame that starts a stream gets "HDR" in front.
class Decoder : public vidarc::IPictureDecoder {
 public:
  // Owned through shared_ptr by the test and by each Decoder, so it outlives a decoder the thread
  // has closed.
  struct Shared {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::vector<uint8_t>> calls;  // the bytes handed to Decode
    std::vector<int> kinds;                   // kinds asked for
    bool gateClosed = false;                  // Decode waits while set
    bool refuse = false;
    bool openOk = true;
    std::vector<uint8_t> paddingSeen;         // bytes behind the data (all zero)
  };
  Decoder(std::shared_ptr<Shared> s, int kind) : m_s(std::move(s)), m_kind(kind) {}
  int Kind() const override { return m_kind; }
  bool Open() override { return m_s->openOk; }
  // Ignores every input; with cap under 3 it writes nothing and returns 0.
  size_t StreamHeader(int, int, const uint8_t*, size_t, uint8_t* out, size_t cap) override {
    if (cap < 3) return 0;
    std::memcpy(out, "HDR", 3);
    return 3;
  }
  // A test that clears gateClosed must notify cv, or a waiting Decode never wakes. The call also
  // reads kDecodePadding bytes past n, so the caller must supply that padding. The id byte goes to
  // frame[0] whether or not refuse is set.
  bool Decode(const uint8_t* buf, size_t n, int, int, uint8_t* frame) override {
    std::unique_lock<std::mutex> g(m_s->m);
    m_s->cv.wait(g, [&] { return !m_s->gateClosed; });
    m_s->calls.emplace_back(buf, buf + n);
    m_s->paddingSeen.assign(buf + n, buf + n + vidarc::kDecodePadding);
    frame[0] = buf[0];
    return !m_s->refuse;
  }
  void Close() override {}

 private:
  std::shared_ptr<Shared> m_s;
  int m_kind;
};

// Every item gets flag 1 and the name "ITEMCAM" with its terminating zero (8 bytes); frameLength
// always matches the data passed.
inline std::unique_ptr<vidarc::VideoQueueItem> Item(int channel, int type, uint32_t serial, int w, int h,
                                                    std::vector<uint8_t> data) {
  vidarc::FrameInfo fi{};
  fi.channel = uint8_t(channel);
  fi.frameType = uint8_t(type);
  fi.flag = 1;
  fi.width = uint16_t(w);
  fi.height = uint16_t(h);
  fi.streamSerial = serial;
  fi.frameLength = uint32_t(data.size());
  std::memcpy(fi.channelName, "ITEMCAM", 8);
  return vidarc::VideoQueueItem::Make(fi, nullptr, data.data(), data.size());
}

// Polls until `done` holds or the generous limit passes.
inline bool WaitFor(const std::function<bool()>& done, int limitMs = 20000) {
  // Uses the steady clock so wall-clock changes do not move the limit. done runs on the caller's
  // thread every 5 ms, about 4000 times for the default 20000 ms.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace fakes
