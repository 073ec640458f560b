#pragma once
// Stand-ins for the sound devices, the connection's sender and the uplink's
// clock, run on the test's own clock and recording what reaches them.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/audio/mikethread.h"
#include "timescale.h"
#include "net/protocol.h"
#include "net/screennet.h"
#include "platform/sound.h"

namespace fakes {

// Waits (polling, with a generous limit) until pred holds.
inline bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 30000) {
  const auto end = std::chrono::steady_clock::now() + testutil::Scaled(timeoutMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The pitch of a tone: rising zero crossings over the time between the
// first and the last of them, interpolated between samples.
inline double ToneHz(const std::vector<int16_t>& s, int rate) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      const double t = double(i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  return crossings < 2 ? 0.0 : double(crossings - 1) * rate / (last - first);
}

// How close x is to ref: the power of ref over the power of their
// difference, in dB (999 when equal).
inline double SnrDb(const std::vector<int16_t>& ref, const std::vector<int16_t>& x) {
  double s = 0, n = 0;
  for (size_t i = 0; i < ref.size() && i < x.size(); ++i) {
    s += double(ref[i]) * ref[i];
    const double d = double(ref[i]) - x[i];
    n += d * d;
  }
  return n == 0 ? 999.0 : 10.0 * std::log10(s / n);
}

// ---- Sound output ------------------------------------------------------------

// A sound output stream that plays 8000 frames of 16-bit stereo a second of
// the test's clock. It records every frame it plays with the number of the
// write it came from, where it ran dry while playing, every gain and every
// write (its size, and its left channel whether or not it found room).
class TestSink {
 public:
  static constexpr int kFramesPerMs = 8;
  static constexpr size_t kFrameBytes = 4;

  struct Frame {
    int16_t left;
    int16_t right;
    int write;  // which write (0, 1, ...) it came from
  };

  // Set before the stream is opened: the open then fails.
  bool failOpen = false;

  int64_t NowMs() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_nowMs;
  }
  // Moves the clock on and plays what is queued meanwhile.
  void Advance(int64_t ms) {
    std::lock_guard<std::mutex> g(m_lock);
    m_nowMs += ms;
    for (int64_t f = 0; f < ms * kFramesPerMs; ++f) {
      if (m_queue.empty()) {
        if (m_playing) m_dryAt.push_back(m_played.size());
        m_playing = false;
        break;
      }
      m_played.push_back(m_queue.front());
      m_queue.pop_front();
      m_playing = true;
    }
  }
  std::vector<Frame> Played() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_played;
  }
  std::vector<size_t> DryAt() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_dryAt;
  }
  std::vector<size_t> Writes() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_writes;
  }
  std::vector<float> Volumes() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_volumes;
  }
  // The left samples of every write, in order: what the writer decoded.
  std::vector<int16_t> WrittenLeft() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_writtenLeft;
  }
  size_t BufferBytes() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_bufferBytes;
  }
  vidarc::PcmFormat Format() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_format;
  }
  bool IsOpen() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_open;
  }

  // The played frames as segments of writes: each write shows as its
  // label (the left sample / 100, "S" for silence), with ' when only part of
  // it was played; "|" where the stream ran dry.
  std::string Render(size_t framesPerWrite) {
    std::lock_guard<std::mutex> g(m_lock);
    std::string out;
    size_t dry = 0;
    auto dryMarks = [&](size_t at) {
      for (; dry < m_dryAt.size() && m_dryAt[dry] == at; ++dry) out += " |";
    };
    for (size_t i = 0; i < m_played.size();) {
      dryMarks(i);
      size_t j = i + 1;
      while (j < m_played.size() && m_played[j].write == m_played[i].write) ++j;
      const int v = m_played[i].left;
      out += " " + (v == 0 ? std::string("S") : std::to_string(v / 100));
      if (j - i < framesPerWrite) out += "'";
      i = j;
    }
    dryMarks(m_played.size());
    return out.empty() ? out : out.substr(1);
  }

  // ISoundOutput's side.
  bool Open(const vidarc::PcmFormat& format, size_t bufferBytes) {
    std::lock_guard<std::mutex> g(m_lock);
    if (failOpen) return false;
    m_format = format;
    m_bufferBytes = bufferBytes;
    m_open = true;
    return true;
  }
  size_t Write(const uint8_t* data, size_t n) {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_open) return 0;
    const size_t room = m_bufferBytes - m_queue.size() * kFrameBytes;
    const size_t taken = std::min(n, room) / kFrameBytes * kFrameBytes;
    const int write = int(m_writes.size());
    m_writes.push_back(n);
    for (size_t at = 0; at + kFrameBytes <= n; at += kFrameBytes) {
      int16_t left;
      std::memcpy(&left, data + at, 2);
      m_writtenLeft.push_back(left);
    }
    for (size_t at = 0; at < taken; at += kFrameBytes) {
      Frame f;
      std::memcpy(&f.left, data + at, 2);
      std::memcpy(&f.right, data + at + 2, 2);
      f.write = write;
      m_queue.push_back(f);
    }
    return taken;
  }
  size_t Queued() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_queue.size() * kFrameBytes;
  }
  void Drop() {
    std::lock_guard<std::mutex> g(m_lock);
    m_queue.clear();
    m_playing = false;
  }
  void SetVolume(float gain) {
    std::lock_guard<std::mutex> g(m_lock);
    m_volumes.push_back(gain);
  }
  void Close() {
    std::lock_guard<std::mutex> g(m_lock);
    m_open = false;
    m_queue.clear();
  }

 private:
  std::mutex m_lock;
  int64_t m_nowMs = 0;
  bool m_open = false;
  bool m_playing = false;
  vidarc::PcmFormat m_format;
  size_t m_bufferBytes = 0;
  std::deque<Frame> m_queue;
  std::vector<Frame> m_played;
  std::vector<size_t> m_dryAt;
  std::vector<size_t> m_writes;
  std::vector<int16_t> m_writtenLeft;
  std::vector<float> m_volumes;
};

class TestSoundOutput : public vidarc::ISoundOutput {
 public:
  explicit TestSoundOutput(std::shared_ptr<TestSink> sink) : m_sink(std::move(sink)) {}
  bool Open(const vidarc::PcmFormat& format, size_t bufferBytes) override { return m_sink->Open(format, bufferBytes); }
  size_t Write(const uint8_t* data, size_t n) override { return m_sink->Write(data, n); }
  size_t Queued() override { return m_sink->Queued(); }
  void Drop() override { m_sink->Drop(); }
  void SetVolume(float gain) override { m_sink->SetVolume(gain); }
  void Close() override { m_sink->Close(); }

 private:
  std::shared_ptr<TestSink> m_sink;
};

// ---- Sound capture -----------------------------------------------------------

// A microphone the test plays into: Deliver hands whole buffers to the
// capture's sink from the calling thread (standing for the capture thread).
class TestMicrophone {
 public:
  bool failOpen = false;

  bool IsOpen() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_sink != nullptr;
  }
  int Closes() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_closes;
  }
  vidarc::PcmFormat Format() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_format;
  }
  size_t BufferBytes() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_bufferBytes;
  }
  // Hands the samples over in whole buffers; a rest is kept for the next
  // call. Nothing reaches a closed capture.
  void Deliver(const std::vector<int16_t>& samples) {
    std::lock_guard<std::mutex> g(m_lock);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(samples.data());
    m_pending.insert(m_pending.end(), p, p + samples.size() * 2);
    while (m_sink && m_pending.size() >= m_bufferBytes) {
      m_sink->OnCaptured(m_pending.data(), m_bufferBytes);
      m_pending.erase(m_pending.begin(), m_pending.begin() + long(m_bufferBytes));
    }
  }
  void Fail() {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_sink) m_sink->OnCaptureFailed();
  }

  bool Open(const vidarc::PcmFormat& format, size_t bufferBytes, vidarc::ISoundCaptureSink* sink) {
    std::lock_guard<std::mutex> g(m_lock);
    if (failOpen || m_sink) return false;
    m_format = format;
    m_bufferBytes = bufferBytes;
    m_sink = sink;
    return true;
  }
  void Close() {
    std::lock_guard<std::mutex> g(m_lock);
    m_sink = nullptr;
    m_pending.clear();
    ++m_closes;
  }

 private:
  std::mutex m_lock;
  vidarc::ISoundCaptureSink* m_sink = nullptr;
  vidarc::PcmFormat m_format;
  size_t m_bufferBytes = 0;
  std::vector<uint8_t> m_pending;
  int m_closes = 0;
};

class TestCapture : public vidarc::ISoundCapture {
 public:
  explicit TestCapture(std::shared_ptr<TestMicrophone> mic) : m_mic(std::move(mic)) {}
  ~TestCapture() override { Close(); }
  bool Open(const vidarc::PcmFormat& format, size_t bufferBytes, vidarc::ISoundCaptureSink* sink) override {
    m_open = m_mic->Open(format, bufferBytes, sink);
    return m_open;
  }
  void Close() override {
    if (m_open) m_mic->Close();
    m_open = false;
  }

 private:
  std::shared_ptr<TestMicrophone> m_mic;
  bool m_open = false;
};

// ---- The uplink's clock and the connection's sender --------------------------

// The sender's pace on the test's clock: a wait ends when the test has moved
// the clock past its end.
class TestPacer : public vidarc::IMikePacer {
 public:
  bool Wait(int ms) override {
    std::unique_lock<std::mutex> g(m_lock);
    ++m_waits;
    const int64_t until = m_nowMs + ms;
    m_cv.notify_all();
    m_cv.wait(g, [&] { return m_cancelled || m_nowMs >= until; });
    return !m_cancelled;
  }
  void Cancel() override {
    std::lock_guard<std::mutex> g(m_lock);
    m_cancelled = true;
    m_cv.notify_all();
  }
  // Test side: waits begun so far, and moving the clock.
  int Waits() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_waits;
  }
  void Advance(int ms) {
    std::lock_guard<std::mutex> g(m_lock);
    m_nowMs += ms;
    m_cv.notify_all();
  }
  int64_t NowMs() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_nowMs;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_cv;
  int64_t m_nowMs = 0;
  int m_waits = 0;
  bool m_cancelled = false;
};

// Forwards to a pacer the test keeps.
class SharedPacer : public vidarc::IMikePacer {
 public:
  explicit SharedPacer(std::shared_ptr<TestPacer> p) : m_p(std::move(p)) {}
  bool Wait(int ms) override { return m_p->Wait(ms); }
  void Cancel() override { m_p->Cancel(); }

 private:
  std::shared_ptr<TestPacer> m_p;
};

// The connection's sender: records every message as the 16 wire bytes of
// its header and its payload.
class TestSender : public vidarc::INetSender {
 public:
  bool SendHeader(vidarc::NetHeader header, const void* payload, size_t length) override {
    std::vector<uint8_t> m(vidarc::kNetHeaderSize);
    vidarc::EncodeHeader(header, m.data());
    const uint8_t* p = static_cast<const uint8_t*>(payload);
    if (length) m.insert(m.end(), p, p + length);
    std::lock_guard<std::mutex> g(m_lock);
    m_messages.push_back(std::move(m));
    return true;
  }
  bool SendRaw(const uint8_t* buf, size_t length) override {
    std::lock_guard<std::mutex> g(m_lock);
    m_messages.emplace_back(buf, buf + length);
    return true;
  }
  bool SendRawUntil(const uint8_t* buf, size_t length, const std::atomic<bool>&) override {
    return SendRaw(buf, length);
  }
  std::vector<std::vector<uint8_t>> Messages() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_messages;
  }
  size_t Count() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_messages.size();
  }

 private:
  std::mutex m_lock;
  std::vector<std::vector<uint8_t>> m_messages;
};

class TestMikeHost : public vidarc::IMikeHost {
 public:
  void MicrophoneFailed() override { ++failures; }
  std::atomic<int> failures{0};
};

}  // namespace fakes
