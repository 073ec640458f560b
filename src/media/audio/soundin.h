#pragma once
// Microphone capture for two-way audio: the capture format, a byte buffer
// and the capture object that hands whole recorded buffers to its owner.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/sound.h"

namespace vidarc {

// A PCM capture format and the number of frames in each capture buffer.
// Setting the bits, the rate or the channels recomputes the block alignment
// (bits / 8 x channels) and the bytes a second (rate x block alignment).
class CWaveFormat {
 public:
  static constexpr int kFormatPcm = 1;
  // PCM, 8000 Hz, 1 channel, 16 bits, 20 frames a buffer.
  CWaveFormat();
  virtual ~CWaveFormat() = default;

  void SetChannels(int channels);
  void SetSamplesPerSec(int rate);
  void SetBitsPerSample(int bits);
  void SetFramesPerBuffer(int frames);

  int FormatTag() const { return m_wFormatTag; }
  int Channels() const { return m_nChannels; }
  int SamplesPerSec() const { return m_nSamplesPerSec; }
  int AvgBytesPerSec() const { return m_nAvgBytesPerSec; }
  int BlockAlign() const { return m_nBlockAlign; }
  int BitsPerSample() const { return m_wBitsPerSample; }
  int FramesPerBuffer() const { return m_nFramesPerBuffer; }
  size_t BufferBytes() const { return size_t(m_nBlockAlign) * size_t(m_nFramesPerBuffer); }
  PcmFormat Pcm() const { return PcmFormat{m_nSamplesPerSec, m_nChannels, m_wBitsPerSample}; }

 private:
  void Recompute();

  int m_wFormatTag = kFormatPcm;
  int m_nChannels = 1;
  int m_nSamplesPerSec = 8000;
  int m_nAvgBytesPerSec = 0;
  int m_nBlockAlign = 0;
  int m_wBitsPerSample = 16;
  int m_nFramesPerBuffer = 20;
};

// A byte buffer that either owns its bytes (made by length, zeroed) or
// wraps someone else's (never freed here). Moves, never copies.
class CAudioBuffer {
 public:
  CAudioBuffer() = default;
  explicit CAudioBuffer(size_t length);
  CAudioBuffer(uint8_t* data, size_t length);
  virtual ~CAudioBuffer();
  CAudioBuffer(CAudioBuffer&& other) noexcept;
  CAudioBuffer& operator=(CAudioBuffer&& other) noexcept;
  CAudioBuffer(const CAudioBuffer&) = delete;
  CAudioBuffer& operator=(const CAudioBuffer&) = delete;

  uint8_t* Data() { return m_pData; }
  const uint8_t* Data() const { return m_pData; }
  size_t Length() const { return m_nLength; }
  bool Owned() const { return m_bOwned; }

 private:
  void Free();

  uint8_t* m_pData = nullptr;
  size_t m_nLength = 0;
  bool m_bOwned = false;
};

// What a CSoundIn reports to, on its capture thread.
class ISoundInOwner {
 public:
  virtual ~ISoundInOwner() = default;
  // One whole recorded buffer.
  virtual void OnSoundData(const uint8_t* data, size_t length) = 0;
  // The device stopped with an error while recording.
  virtual void OnSoundFailed() = 0;
};

// Records from a capture device in buffers of the format's size and hands
// each to its owner on the capture thread.
//
// Threads: Start and Stop come from the owner's thread; the data arrives on
// the capture device's thread. Stop ends that thread (bounded) and no data
// arrives after it returns; it frees every buffer.
class CSoundIn : public CWaveFormat, private ISoundCaptureSink {
 public:
  CSoundIn(ISoundInOwner* owner, std::unique_ptr<ISoundCapture> device);
  ~CSoundIn() override;

  // Takes the format when one is given, opens the device and starts
  // recording. False when already recording or when the device cannot be
  // opened or started.
  bool Start(const CWaveFormat* format = nullptr);
  // Stops recording; nothing when not recording.
  void Stop();
  bool IsRecording() const { return m_bRecording; }

 private:
  void OnCaptured(const uint8_t* data, size_t bytes) override;
  void OnCaptureFailed() override;

  ISoundInOwner* m_pOwner;
  std::unique_ptr<ISoundCapture> m_pDevice;
  bool m_bRecording = false;
};

}  // namespace vidarc
