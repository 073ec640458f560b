/*
 * Provides the wave format, the PCM buffer type and the capture wrapper for the microphone path.
 * CWaveFormat keeps block align and bytes per second in step with its setters. CAudioBuffer either
 * owns a zero-filled allocation or wraps caller memory, and a move carries the ownership with it.
 * CSoundIn opens its ISoundCapture device with its own format and buffer size, passes itself as
 * the callback, and forwards data and failures to its owner.
 */
#include "media/audio/soundin.h"

#include <utility>

namespace vidarc {

// ---- CWaveFormat -------------------------------------------------------------

CWaveFormat::CWaveFormat() { Recompute(); }

void CWaveFormat::Recompute() {
  // Example: 16 bits and 1 channel give an align of 2. At 8000 Hz that is 16000 bytes per second.
  m_nBlockAlign = m_wBitsPerSample / 8 * m_nChannels;
  m_nAvgBytesPerSec = m_nSamplesPerSec * m_nBlockAlign;
}

void CWaveFormat::SetChannels(int channels) {
  m_nChannels = channels;
  Recompute();
}

void CWaveFormat::SetSamplesPerSec(int rate) {
  m_nSamplesPerSec = rate;
  Recompute();
}

void CWaveFormat::SetBitsPerSample(int bits) {
  m_wBitsPerSample = bits;
  Recompute();
}

// Frames per buffer is not part of the derived values, so nothing is recomputed.
void CWaveFormat::SetFramesPerBuffer(int frames) { m_nFramesPerBuffer = frames; }

// ---- CAudioBuffer --------------------------------------------------------------

CAudioBuffer::CAudioBuffer(size_t length) : m_pData(new uint8_t[length]()), m_nLength(length), m_bOwned(true) {}

// A null pointer gives length 0 whatever length was passed.
CAudioBuffer::CAudioBuffer(uint8_t* data, size_t length) : m_pData(data), m_nLength(data ? length : 0) {}

CAudioBuffer::~CAudioBuffer() { Free(); }

CAudioBuffer::CAudioBuffer(CAudioBuffer&& other) noexcept
    : m_pData(std::exchange(other.m_pData, nullptr)),
      m_nLength(std::exchange(other.m_nLength, 0)),
      m_bOwned(std::exchange(other.m_bOwned, false)) {}

// The self-move check keeps Free from releasing the memory about to be taken.
CAudioBuffer& CAudioBuffer::operator=(CAudioBuffer&& other) noexcept {
  if (this != &other) {
    Free();
    m_pData = std::exchange(other.m_pData, nullptr);
    m_nLength = std::exchange(other.m_nLength, 0);
    m_bOwned = std::exchange(other.m_bOwned, false);
  }
  return *this;
}

// Only owned memory is deleted. Afterwards the buffer is empty, so the destructor's later call on
// a moved-from buffer does nothing.
void CAudioBuffer::Free() {
  if (m_bOwned) delete[] m_pData;
  m_pData = nullptr;
  m_nLength = 0;
  m_bOwned = false;
}

// ---- CSoundIn ------------------------------------------------------------------

CSoundIn::CSoundIn(ISoundInOwner* owner, std::unique_ptr<ISoundCapture> device)
    : m_pOwner(owner), m_pDevice(std::move(device)) {}

CSoundIn::~CSoundIn() { Stop(); }

bool CSoundIn::Start(const CWaveFormat* format) {
  // A second Start while recording fails and leaves the format as it was.
  if (m_bRecording) return false;
  // The format is copied before the checks, so a start that is then refused still keeps the new
  // format.
  if (format) static_cast<CWaveFormat&>(*this) = *format;
  if (!m_pDevice || BufferBytes() == 0) return false;
  if (!m_pDevice->Open(Pcm(), BufferBytes(), this)) return false;
  // Set only after Open succeeds, so Stop after a failed start never closes the device.
  m_bRecording = true;
  return true;
}

void CSoundIn::Stop() {
  if (!m_bRecording) return;
  m_pDevice->Close();
  m_bRecording = false;
}

void CSoundIn::OnCaptured(const uint8_t* data, size_t bytes) {
  if (m_pOwner) m_pOwner->OnSoundData(data, bytes);
}

void CSoundIn::OnCaptureFailed() {
  if (m_pOwner) m_pOwner->OnSoundFailed();
}

}  // namespace vidarc
