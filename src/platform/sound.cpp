#include "platform/sound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QByteArray>
#include <QIODevice>
#include <QMediaDevices>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/trace.h"

namespace vidarc {

namespace {

// How long Close waits for a stream's thread to end.
constexpr unsigned long kThreadEndMs = 10000;

QAudioFormat ToQt(const PcmFormat& f) {
  QAudioFormat q;
  q.setSampleRate(f.sampleRate);
  q.setChannelCount(f.channels);
  q.setSampleFormat(QAudioFormat::Int16);
  return q;
}

// A thread with an event loop and a context object living on it; work is
// handed over as functions.
class StreamThread {
 public:
  StreamThread() {
    m_ctx = new QObject;
    m_ctx->moveToThread(&m_thread);
    m_thread.start();
  }
  ~StreamThread() { End(); }

  QObject* Context() const { return m_ctx; }
  // Runs f on the thread and waits for it. Qt orders the call and the
  // return with locks a race detector does not see; the release and acquire
  // on `order` state the same order where it can.
  template <class F>
  void Run(F&& f) {
    if (!m_ctx) return;
    std::atomic<int> order{0};
    order.store(1, std::memory_order_release);
    QMetaObject::invokeMethod(
        m_ctx,
        [&order, &f] {
          (void)order.load(std::memory_order_acquire);
          f();
          order.store(2, std::memory_order_release);
        },
        Qt::BlockingQueuedConnection);
    (void)order.load(std::memory_order_acquire);
  }
  // Posts f to the thread (ordered after what the caller did before, as Run).
  template <class F>
  void Post(F&& f) {
    if (!m_ctx) return;
    auto order = std::make_shared<std::atomic<bool>>(false);
    order->store(true, std::memory_order_release);
    QMetaObject::invokeMethod(
        m_ctx,
        [order, fn = std::forward<F>(f)]() mutable {
          (void)order->load(std::memory_order_acquire);
          fn();
        },
        Qt::QueuedConnection);
  }
  void End() {
    if (!m_ctx) return;
    m_thread.quit();
    if (m_thread.wait(kThreadEndMs)) {
      delete m_ctx;  // its thread has ended: safe from here
    } else {
      Trace("sound stream thread did not end; its objects are left behind");
    }
    m_ctx = nullptr;
  }

 private:
  QThread m_thread;
  QObject* m_ctx = nullptr;
};

// ---- Output ------------------------------------------------------------------

// The device is given little at a time: its own buffer holds a quarter of a
// second, and the refill thread tops it up from the stream's ring. Once the
// stream has played something, the refill thread keeps the device going with
// silence while the ring is empty, so that the device never runs dry (which
// would hold back the next sound until its buffer filled again).
class QtSoundOutput final : public ISoundOutput {
 public:
  static constexpr int kDeviceMs = 250;
  static constexpr int kRefillMs = 20;
  static constexpr int kLeadMs = 80;  // the least the device holds while playing

  ~QtSoundOutput() override { Close(); }

  bool Open(const PcmFormat& format, size_t bufferBytes) override {
    if (m_stream || bufferBytes == 0 || format.BytesPerFrame() <= 0) return false;
    {
      std::lock_guard<std::mutex> g(m_lock);
      m_ring.assign(bufferBytes, 0);
      m_head = m_size = 0;
    }
    m_frameBytes = size_t(format.BytesPerFrame());
    m_bytesPerSec = int64_t(format.sampleRate) * format.BytesPerFrame();
    m_stream = std::make_unique<StreamThread>();
    bool ok = false;
    m_stream->Run([&] { ok = OpenOnThread(format); });
    if (!ok) Close();
    return ok;
  }

  size_t Write(const uint8_t* data, size_t n) override {
    size_t taken = 0;
    {
      std::lock_guard<std::mutex> g(m_lock);
      if (!m_stream || m_ring.empty()) return 0;
      taken = std::min(n, m_ring.size() - m_size) / m_frameBytes * m_frameBytes;
      for (size_t i = 0; i < taken; ++i) m_ring[(m_head + m_size + i) % m_ring.size()] = data[i];
      m_size += taken;
    }
    if (taken) m_stream->Post([this] { Refill(); });
    return taken;
  }

  size_t Queued() override {
    std::lock_guard<std::mutex> g(m_lock);
    return m_size + m_inDevice.load();
  }

  void Drop() override {
    if (!m_stream) return;
    m_stream->Run([this] {
      {
        std::lock_guard<std::mutex> g(m_lock);
        m_head = m_size = 0;
      }
      Restart();
    });
  }

  void SetVolume(float gain) override {
    m_gain = gain;
    if (m_stream)
      m_stream->Post([this] {
        if (m_sink) m_sink->setVolume(m_gain.load());
      });
  }

  void Close() override {
    if (!m_stream) return;
    m_stream->Run([this] {
      delete m_timer;
      m_timer = nullptr;
      if (m_sink) m_sink->stop();
      delete m_sink;
      m_sink = nullptr;
      m_io = nullptr;
    });
    m_stream.reset();
    std::lock_guard<std::mutex> g(m_lock);
    m_ring.clear();
    m_head = m_size = 0;
    m_inDevice = 0;
  }

 private:
  // ---- On the stream's thread.
  bool OpenOnThread(const PcmFormat& format) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return false;
    m_sink = new QAudioSink(device, ToQt(format), m_stream->Context());
    m_sink->setBufferSize(qsizetype(Bytes(kDeviceMs)));
    m_sink->setVolume(m_gain.load());
    m_timer = new QTimer(m_stream->Context());
    m_timer->setInterval(kRefillMs);
    QObject::connect(m_timer, &QTimer::timeout, m_stream->Context(), [this] { Refill(); });
    Restart();
    if (!m_io || m_sink->error() != QAudio::NoError) {
      delete m_timer;
      m_timer = nullptr;
      delete m_sink;
      m_sink = nullptr;
      m_io = nullptr;
      return false;
    }
    return true;
  }

  // Starts the device afresh: whatever it held is forgotten.
  void Restart() {
    if (!m_sink) return;
    m_sink->stop();
    m_io = m_sink->start();
    m_written = 0;
    m_realEnd = 0;
    m_inDevice = 0;
    m_timer->stop();
  }

  size_t Bytes(int ms) const { return size_t(m_bytesPerSec * ms / 1000) / m_frameBytes * m_frameBytes; }

  // Gives the device what the ring holds, or silence to keep it going, and
  // works out how much of the ring's sound the device has not played yet.
  void Refill() {
    if (!m_sink || !m_io) return;
    bool more = false;
    {
      std::lock_guard<std::mutex> g(m_lock);
      qsizetype room = m_sink->bytesFree();
      while (room > 0 && m_size > 0) {
        const size_t run = std::min({size_t(room), m_size, m_ring.size() - m_head}) / m_frameBytes * m_frameBytes;
        if (run == 0) break;
        const qint64 written = m_io->write(reinterpret_cast<const char*>(&m_ring[m_head]), qint64(run));
        if (written <= 0) break;
        m_head = (m_head + size_t(written)) % m_ring.size();
        m_size -= size_t(written);
        m_written += written;
        m_realEnd = m_written;
        room -= qsizetype(written);
      }
      const int64_t played = m_sink->processedUSecs() * m_bytesPerSec / 1000000;
      const int64_t held = m_written - played;
      if (m_size == 0 && m_written > 0 && held < int64_t(Bytes(kLeadMs)) && room > 0) {
        const size_t pad = std::min(size_t(room), Bytes(kLeadMs));
        m_silence.assign(pad, 0);
        const qint64 written = m_io->write(m_silence.data(), qint64(pad));
        if (written > 0) m_written += written;
      }
      m_inDevice = size_t(std::max<int64_t>(0, m_realEnd - played));
      more = m_size > 0 || m_written > 0;
    }
    if (more && !m_timer->isActive()) m_timer->start();
  }

  std::unique_ptr<StreamThread> m_stream;
  size_t m_frameBytes = 4;
  int64_t m_bytesPerSec = 32000;
  // The bytes not yet given to the device, taken by Write on any thread.
  std::mutex m_lock;
  std::vector<uint8_t> m_ring;
  size_t m_head = 0;
  size_t m_size = 0;
  std::atomic<size_t> m_inDevice{0};
  std::atomic<float> m_gain{1.0f};
  // The stream thread's own: bytes given to the device since its start, and
  // where the last of the ring's sound ends among them.
  QAudioSink* m_sink = nullptr;
  QIODevice* m_io = nullptr;
  QTimer* m_timer = nullptr;
  int64_t m_written = 0;
  int64_t m_realEnd = 0;
  std::vector<char> m_silence;
};

// ---- Capture -----------------------------------------------------------------

class QtSoundCapture final : public ISoundCapture {
 public:
  ~QtSoundCapture() override { Close(); }

  bool Open(const PcmFormat& format, size_t bufferBytes, ISoundCaptureSink* sink) override {
    if (m_stream || !sink || bufferBytes == 0) return false;
    m_stream = std::make_unique<StreamThread>();
    bool ok = false;
    m_stream->Run([&] { ok = OpenOnThread(format, bufferBytes, sink); });
    if (!ok) Close();
    return ok;
  }

  void Close() override {
    if (!m_stream) return;
    m_stream->Run([this] {
      if (m_source) {
        QObject::disconnect(m_source, nullptr, m_stream->Context(), nullptr);
        m_source->stop();
      }
      delete m_source;
      m_source = nullptr;
      m_io = nullptr;
      m_sink = nullptr;
      m_pending.clear();
    });
    m_stream.reset();
  }

 private:
  bool OpenOnThread(const PcmFormat& format, size_t bufferBytes, ISoundCaptureSink* sink) {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) return false;
    m_source = new QAudioSource(device, ToQt(format), m_stream->Context());
    m_source->setBufferSize(qsizetype(bufferBytes));
    m_io = m_source->start();
    if (!m_io || m_source->error() != QAudio::NoError) {
      delete m_source;
      m_source = nullptr;
      m_io = nullptr;
      return false;
    }
    m_sink = sink;
    m_bufferBytes = bufferBytes;
    m_pending.reserve(qsizetype(bufferBytes * 2));
    QObject::connect(m_io, &QIODevice::readyRead, m_stream->Context(), [this] { Pull(); });
    QObject::connect(m_source, &QAudioSource::stateChanged, m_stream->Context(), [this](QAudio::State s) {
      if (s == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError && m_sink && !m_failed) {
        m_failed = true;
        m_sink->OnCaptureFailed();
      }
    });
    return true;
  }

  void Pull() {
    if (!m_io || !m_sink) return;
    m_pending.append(m_io->readAll());
    qsizetype at = 0;
    while (m_pending.size() - at >= qsizetype(m_bufferBytes)) {
      m_sink->OnCaptured(reinterpret_cast<const uint8_t*>(m_pending.constData() + at), m_bufferBytes);
      at += qsizetype(m_bufferBytes);
    }
    if (at) m_pending.remove(0, at);
  }

  std::unique_ptr<StreamThread> m_stream;
  // The capture thread's own.
  QAudioSource* m_source = nullptr;
  QIODevice* m_io = nullptr;
  ISoundCaptureSink* m_sink = nullptr;
  size_t m_bufferBytes = 0;
  QByteArray m_pending;
  bool m_failed = false;
};

}  // namespace

std::unique_ptr<ISoundOutput> MakeSoundOutput() { return std::make_unique<QtSoundOutput>(); }
std::unique_ptr<ISoundCapture> MakeSoundCapture() { return std::make_unique<QtSoundCapture>(); }

bool HasSoundOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }
bool HasSoundInput() { return !QMediaDevices::audioInputs().isEmpty(); }

}  // namespace vidarc
