#include "platform/sound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QIODevice>
#include <QMediaDevices>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/trace.h"

#if defined(__SANITIZE_ADDRESS__)
#define VIDARC_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIDARC_LEAK_CHECKED 1
#endif
#endif
#ifdef VIDARC_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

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

// Qt makes a thread's own data in QThread's constructor and frees it when
// the last holder lets go, which after a stream's thread has ended can still
// be pending when the program ends. Those blocks are Qt's to free, so the
// leak check is told to pass over what the constructor allocates; a stream
// that is never closed is still reported, from the code that made it.
std::unique_ptr<QThread> NewStreamThread() {
#ifdef VIDARC_LEAK_CHECKED
  __lsan::ScopedDisabler qtFreesItsThreadData;
#endif
  return std::make_unique<QThread>();
}

// A thread with an event loop and a context object living on it; work is
// handed over as functions. The functions travel through a queue of our own
// under a mutex, and the event posted to the context only wakes the thread:
// Qt's event queue orders its hand-over with locks inside its library,
// which a race detector does not see, so nothing of ours rides in it.
class StreamThread {
 public:
  StreamThread() {
    m_ctx = new WakeTarget(*this);
    m_ctx->moveToThread(m_thread.get());
    m_thread->start();
  }
  ~StreamThread() { End(); }

  QObject* Context() const { return m_ctx; }
  // Runs f on the thread and waits for it (never call it from the thread).
  template <class F>
  void Run(F&& f) {
    if (!m_ctx) return;
    bool done = false;
    Queue([&] {
      f();
      std::lock_guard<std::mutex> g(m_lock);
      done = true;
      m_done.notify_all();
    });
    std::unique_lock<std::mutex> g(m_lock);
    m_done.wait(g, [&] { return done; });
  }
  // Posts f to the thread, after whatever was handed over before it.
  template <class F>
  void Post(F&& f) {
    if (m_ctx) Queue(std::function<void()>(std::forward<F>(f)));
  }
  void End() {
    if (!m_ctx) return;
    m_thread->quit();
    if (m_thread->wait(kThreadEndMs)) {
      // The thread has ended; the lock orders what it did before this.
      { std::lock_guard<std::mutex> g(m_lock); }
      delete m_ctx;
    } else {
      Trace("sound stream thread did not end; its objects are left behind");
    }
    m_ctx = nullptr;
  }

 private:
  // Any event the context gets runs what is queued; the wake-up event
  // itself carries nothing, so it is never read here.
  class WakeTarget : public QObject {
   public:
    explicit WakeTarget(StreamThread& owner) : m_owner(owner) {}
    bool event(QEvent* e) override {
      m_owner.RunQueued();
      return QObject::event(e);
    }

   private:
    StreamThread& m_owner;
  };

  void Queue(std::function<void()> f) {
    {
      std::lock_guard<std::mutex> g(m_lock);
      m_tasks.push_back(std::move(f));
    }
    QCoreApplication::postEvent(m_ctx, new QEvent(QEvent::User));
  }
  // On the thread. Events the context gets while a task runs (a child
  // added, say) leave the queue to the loop that runs it, in order.
  // Everything the thread does here ends under the lock, which End takes
  // once the thread has ended.
  void RunQueued() {
    std::unique_lock<std::mutex> g(m_lock);
    if (m_running) return;
    m_running = true;
    while (!m_tasks.empty()) {
      std::function<void()> f = std::move(m_tasks.front());
      m_tasks.pop_front();
      g.unlock();
      f();
      f = nullptr;
      g.lock();
    }
    m_running = false;
  }

  std::unique_ptr<QThread> m_thread = NewStreamThread();
  WakeTarget* m_ctx = nullptr;
  std::mutex m_lock;
  bool m_running = false;  // under m_lock: the thread is running tasks
  std::condition_variable m_done;
  std::deque<std::function<void()>> m_tasks;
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
