#pragma once
// Two-way audio: the PC's microphone to the recorder. Records 8000 Hz mono
// in buffers of 2048 samples (0.256 s), encodes each to a 768-byte piece of
// G.726 at 24 kbit/s, queues it (at most 200 pieces: the oldest goes when
// the sender falls behind) and sends one piece every 100 ms as a MIKE_DATA
// message through the connection's sender: 3000 bytes a second.
//
// Threads: the capture thread encodes and queues; the sender thread sends;
// the owner (user-interface thread) makes and destroys. Both threads take
// the queue's lock for every change of the queue. DestroyWindow stops the
// sender first (nothing is sent after it returns), then the capture, joins
// both threads in bounded time and frees every queued piece.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "media/audio/g726codec.h"
#include "media/audio/soundin.h"
#include "media/audio/mikesender.h"

namespace vidarc {

// The main window's side of two-way audio.
class IMikeHost {
 public:
  virtual ~IMikeHost() = default;
  // The microphone could not be opened, or stopped with an error: two-way
  // audio cannot go on. Called at most once per uplink, from the thread that
  // made it or from the capture thread; the host posts itself a message and
  // ends the uplink from there, never from inside this call.
  virtual void MicrophoneFailed() = 0;
};

// The sender's pace.
class IMikePacer {
 public:
  virtual ~IMikePacer() = default;
  // Waits ms milliseconds; false, at once, once Cancel has been called.
  virtual bool Wait(int ms) = 0;
  virtual void Cancel() = 0;
};
// Waits on the steady clock.
std::unique_ptr<IMikePacer> MakeSteadyPacer();

class CAudioMikeThread : private ISoundInOwner {
 public:
  static constexpr int kFramesPerBuffer = 2048;
  static constexpr size_t kPieceBytes = kFramesPerBuffer / 8 * 3;
  static constexpr size_t kMaxQueued = 200;
  static constexpr int kSendIntervalMs = 100;

  // Starts the capture on `capture` (the default input device when null)
  // and the sender on `pacer` (the steady clock when null). A capture that
  // cannot start is reported to the host; nothing is sent then.
  CAudioMikeThread(IMikeHost* host, IMikeSender* sender, std::unique_ptr<ISoundCapture> capture = nullptr,
                   std::unique_ptr<IMikePacer> pacer = nullptr);
  ~CAudioMikeThread() override;
  CAudioMikeThread(const CAudioMikeThread&) = delete;
  CAudioMikeThread& operator=(const CAudioMikeThread&) = delete;

  // Stops the uplink as described above; safe to call more than once.
  void DestroyWindow();

  bool IsCapturing() const { return m_pSoundIn && m_pSoundIn->IsRecording(); }
  size_t QueuedCount() const;

 private:
  void OnSoundData(const uint8_t* data, size_t length) override;
  void OnSoundFailed() override;
  void SenderThread();
  void ReportFailure();

  IMikeHost* m_pOwner;
  IMikeSender* m_pSender;
  std::unique_ptr<IMikePacer> m_pPacer;
  std::atomic<bool> m_bStop{false};
  std::atomic<bool> m_bFailureReported{false};
  std::thread m_sender;

  mutable std::mutex m_csQueue;
  std::deque<CAudioBuffer> m_queue;
  bool m_bClosed = false;  // the queue takes no more

  // The capture thread's own.
  CG726Codec m_Codec;
  std::vector<int16_t> m_samples;

  std::unique_ptr<CSoundIn> m_pSoundIn;
};

}  // namespace vidarc
