#pragma once
// Sound output and capture: the stand-ins for the streaming sound buffer
// and the wave-in device. Each stream runs a thread of its own with an event
// loop that owns the Qt Multimedia object (QAudioSink or QAudioSource); the
// methods below hand work over to it and wait for it where they return an
// answer.
//
// Threads: a stream's methods may be called from any thread except its own,
// by one caller at a time (the owner serialises them). Capture data reaches
// its sink on the capture thread. Close() is bounded: it ends the thread, and
// no sink call is made after it returns.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vidarc {

// Linear 16-bit PCM.
struct PcmFormat {
  int sampleRate = 8000;
  int channels = 1;
  int bitsPerSample = 16;
  constexpr int BytesPerFrame() const { return bitsPerSample / 8 * channels; }
};

// A stream of sound to the default output device. Plays what it is given
// in order, as soon as it has it; when it runs out it plays silence until
// the next write.
class ISoundOutput {
 public:
  virtual ~ISoundOutput() = default;
  // Opens the device for `format` with room for `bufferBytes` not yet
  // played. False without a device or when it cannot be opened.
  virtual bool Open(const PcmFormat& format, size_t bufferBytes) = 0;
  // Queues bytes behind those not yet played; returns how many it took
  // (fewer when the room runs out, none when not open).
  virtual size_t Write(const uint8_t* data, size_t n) = 0;
  // Bytes taken and not yet played.
  virtual size_t Queued() = 0;
  // Forgets every byte not yet played.
  virtual void Drop() = 0;
  // The gain the stream plays at, 0 to 1 (linear).
  virtual void SetVolume(float gain) = 0;
  // Stops the device and ends the stream's thread.
  virtual void Close() = 0;
};

// Where captured sound goes, on the capture thread.
class ISoundCaptureSink {
 public:
  virtual ~ISoundCaptureSink() = default;
  // One whole capture buffer.
  virtual void OnCaptured(const uint8_t* data, size_t bytes) = 0;
  // The device stopped with an error after it had been opened.
  virtual void OnCaptureFailed() = 0;
};

// Sound from the default input device, delivered in buffers of a fixed size.
class ISoundCapture {
 public:
  virtual ~ISoundCapture() = default;
  // Opens the device and starts recording into buffers of `bufferBytes`.
  // False without a device or when it cannot be opened or started.
  virtual bool Open(const PcmFormat& format, size_t bufferBytes, ISoundCaptureSink* sink) = 0;
  // Stops recording and ends the capture thread; a partly filled buffer is
  // dropped.
  virtual void Close() = 0;
};

// The streams on the system's default devices.
std::unique_ptr<ISoundOutput> MakeSoundOutput();
std::unique_ptr<ISoundCapture> MakeSoundCapture();

// Whether the system has an output or input device now.
bool HasSoundOutput();
bool HasSoundInput();

}  // namespace vidarc
