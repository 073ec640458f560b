#pragma once
// Stand-ins for the display, the source of the frames and the decoder,
// recording what the decoding thread asks of them.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "media/decode/picturedecoder.h"
#include "timescale.h"
#include "media/decode/videohost.h"
#include "media/decode/videoqueue.h"

namespace fakes {

// Keeps the last picture handed over per channel (giving the one before
// back, as the display's hand-over does) and counts the hand-overs.
class Display : public vidarc::IVideoDisplay {
 public:
  bool WantsPlanes() const override { return yuv; }
  // Pictures never wait here: each is as good as shown once handed over.
  bool PictureWaiting(int, vidarc::IPictureWaiter*) override { return false; }
  void ForgetWaiter(int, vidarc::IPictureWaiter*) override {}
  void Publish(vidarc::VideoPicture& pic) override {
    std::lock_guard<std::mutex> g(m);
    const int c = pic.channel & 15;
    ++published;
    ++flags[pic.flags & 3];
    std::swap(last[c], pic);
  }
  // A copy of the last picture's bytes (in their stored order; a lent
  // picture's planes packed, lines as shown) and its fields.
  std::vector<uint8_t> Bytes(int c) {
    std::lock_guard<std::mutex> g(m);
    const vidarc::VideoPicture copy = last[c].IsLent() ? last[c].Copy() : vidarc::VideoPicture{};
    const vidarc::VideoPicture& p = last[c].IsLent() ? copy : last[c];
    if (!p.buffer) return {};
    return std::vector<uint8_t>(p.buffer.get(), p.buffer.get() + vidarc::PictureBytes(p.order, p.width, p.height));
  }
  template <class F>
  auto With(int c, F f) {
    std::lock_guard<std::mutex> g(m);
    return f(last[c]);
  }

  std::atomic<bool> yuv{true};
  std::atomic<int> published{0};
  std::atomic<int> flags[4]{};

 private:
  std::mutex m;
  vidarc::VideoPicture last[16];
};

class Host : public vidarc::IVideoHost {
 public:
  bool IsDropped(int c) override { return (dropMask >> c) & 1; }
  bool PlaybackTime(uint32_t* t) override {
    *t = clockTime;
    return hasClock;
  }
  uint8_t DeinterlaceSetting(int) override { return deinterlace; }
  vidarc::HMODULE Mpeg4Library() override { return mpeg4; }
  vidarc::HMODULE H264Library() override { return h264; }
  void PostPlainMessage(vidarc::WPARAM which) override {
    std::lock_guard<std::mutex> g(m);
    messages.push_back(which);
  }

  std::atomic<uint32_t> dropMask{0};
  std::atomic<bool> hasClock{false};
  std::atomic<uint32_t> clockTime{0};
  std::atomic<uint8_t> deinterlace{1};
  vidarc::HMODULE mpeg4 = nullptr, h264 = nullptr;
  std::mutex m;
  std::vector<vidarc::WPARAM> messages;
};

// A decoder that records the pictures it is given: each item's data starts
// with its id byte; a key frame that starts a stream gets "HDR" in front.
// It writes a combed picture (even lines 0, odd lines 255) with the id as
// its first byte, in the layout a real decoder of its kind uses.
class Decoder : public vidarc::IPictureDecoder {
 public:
  struct Shared {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::vector<uint8_t>> calls;  // the bytes handed to Decode
    std::vector<int> kinds;                   // kinds asked for
    std::vector<bool> rgb;                    // the output asked for
    bool gateClosed = false;                  // Decode waits while set
    bool refuse = false;
    bool openOk = true;
    std::vector<uint8_t> paddingSeen;         // bytes behind the data (all zero)
    std::vector<bool> doubleAsked;            // DoubleLinesOnOutput's wishes
  };
  Decoder(std::shared_ptr<Shared> s, vidarc::DecoderKind kind, bool rgb) : m_s(std::move(s)), m_kind(kind), m_rgb(rgb) {}
  vidarc::DecoderKind Kind() const override { return m_kind; }
  bool Open() override { return m_s->openOk; }
  size_t StreamHeader(int, int, const uint8_t*, size_t, uint8_t* out, size_t cap) override {
    if (cap < 3) return 0;
    std::memcpy(out, "HDR", 3);
    return 3;
  }
  bool Decode(const uint8_t* buf, size_t n, int w, int h, uint8_t* frame, vidarc::PlaneOrder* order) override {
    std::unique_lock<std::mutex> g(m_s->m);
    m_s->cv.wait(g, [&] { return !m_s->gateClosed; });
    m_s->calls.emplace_back(buf, buf + n);
    m_s->paddingSeen.assign(buf + n, buf + n + vidarc::kDecodePadding);
    *order = m_kind == vidarc::kDecoderMpeg4 ? vidarc::PlaneOrder::kYv12
             : m_rgb                         ? vidarc::PlaneOrder::kBgr24TopDown
                                             : vidarc::PlaneOrder::kI420;
    const size_t line = vidarc::IsPlanar(*order) ? size_t(w) : size_t(w) * 3;
    for (int r = 0; r < h; ++r) std::memset(frame + size_t(r) * line, (r & 1) ? 255 : 0, line);
    frame[0] = buf[0] == 'H' && n > 3 ? buf[3] : buf[0];
    return !m_s->refuse;
  }
  bool DoubleLinesOnOutput(bool wanted) override {
    std::lock_guard<std::mutex> g(m_s->m);
    m_s->doubleAsked.push_back(wanted);
    return false;
  }
  void Close() override {}

 private:
  std::shared_ptr<Shared> m_s;
  vidarc::DecoderKind m_kind;
  bool m_rgb;
};

// A planar picture's planes in I420 order (Y, U, V) as it is shown,
// whatever order they were written in and whether the decoder lent them;
// empty for a 24-bit or empty picture.
inline std::vector<uint8_t> I420Of(const vidarc::VideoPicture& shown) {
  if (!shown.IsValid() || !vidarc::IsPlanar(shown.order)) return {};
  const vidarc::VideoPicture p = shown.Copy();
  const size_t y = size_t(p.width) * p.height, c = y / 4;
  std::vector<uint8_t> out(p.PlaneY(), p.PlaneY() + y);
  out.insert(out.end(), p.PlaneU(), p.PlaneU() + c);
  out.insert(out.end(), p.PlaneV(), p.PlaneV() + c);
  return out;
}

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
  return vidarc::VideoQueueItem::Make(fi, 0, data.data(), data.size());
}

// Polls until `done` holds or the generous limit passes.
inline bool WaitFor(const std::function<bool()>& done, int limitMs = 20000) {
  const auto until = std::chrono::steady_clock::now() + testutil::Scaled(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace fakes
