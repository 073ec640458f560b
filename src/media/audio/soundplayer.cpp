/*
 * DecideWrite turns a snapshot of the player's state into the action for one write, and
 * CDirectSoundPlayer takes that snapshot under its lock, applies the action to the output stream,
 * then queues the batch. CreateBuffer must succeed before any write is accepted. StopBuffer sets
 * the restart flag that the next write consumes, and StopThread clears the open flag so that later
 * writes fail. The volume follower set up in the constructor takes the same lock, and Close
 * removes it before the stream is released.
 */
#include "media/audio/soundplayer.h"

#include <chrono>

namespace vidarc {

PlayerWriteAction DecideWrite(const PlayerWriteState& s) {
  PlayerWriteAction a;
  // Example: resyncFromMs 1000 and nowMs 31001 differ by 30001, which is over kResyncMs, so a
  // playback write resyncs. Live mode never resyncs.
  a.resync = s.mode == CDirectSoundPlayer::kModePlayback && s.nowMs - s.resyncFromMs > CDirectSoundPlayer::kResyncMs;
  // Live keeps at most one batch ahead; remote playback as much as the
  // stream holds beside the new batch.
  const size_t backlogLimit = s.mode == CDirectSoundPlayer::kModePlayback
                                  ? (s.bufferBytes > s.batchBytes ? s.bufferBytes - s.batchBytes : 0)
                                  : s.batchBytes;
  const bool dry = s.queued == 0;
  // Example: with live batches of 3200 bytes, 3201 bytes queued restarts and 3200 does not. In
  // playback the stream holds 51200 bytes, so the limit is 48000.
  a.restart = s.restartPending || dry || a.resync || s.queued > backlogLimit;
  a.silenceFirst = a.restart && s.mode == CDirectSoundPlayer::kModePlayback;
  return a;
}

CDirectSoundPlayer::CDirectSoundPlayer(std::unique_ptr<ISoundOutput> output, int mode, SoundLevel* level,
                                       Clock clock)
    : m_mode(mode == kModePlayback ? kModePlayback : kModeLive),
      m_level(level),
      m_clock(std::move(clock)),
      m_output(std::move(output)) {
  if (!m_clock)
    m_clock = [] {
      using namespace std::chrono;
      return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };
  // The first 30-s stretch is timed from construction.
  m_resyncFromMs = m_clock();
  if (m_level && m_output)
    m_followId = m_level->Follow([this](float gain) {
      // Volume changes take the player's lock, so they never interleave with writes or drops on
      // the stream.
      std::lock_guard<std::mutex> g(m_lock);
      if (m_output) m_output->SetVolume(gain);
    });
}

CDirectSoundPlayer::~CDirectSoundPlayer() { Close(); }

int CDirectSoundPlayer::CreateBuffer(const PcmFormat& format, size_t batchBytes) {
  std::lock_guard<std::mutex> g(m_lock);
  if (!m_output || m_open || batchBytes == 0) return -1;
  m_batchBytes = batchBytes;
  // Example: batches of 3200 bytes give a stream of 51200 bytes.
  m_bufferBytes = batchBytes * kBufferBatches;
  if (!m_output->Open(format, m_bufferBytes)) return -1;
  // One batch of zeros: the silence that playback writes first on a restart.
  m_silence.assign(batchBytes, 0);
  m_open = true;
  // Reopening after StopThread makes the first write a restart again, even if earlier writes had
  // cleared the flag.
  m_restartPending = true;
  return 0;
}

bool CDirectSoundPlayer::Write(size_t n, const uint8_t* data) {
  std::lock_guard<std::mutex> g(m_lock);
  if (!m_open || !data) return false;
  PlayerWriteState s;
  s.mode = m_mode;
  s.restartPending = m_restartPending;
  s.queued = m_output->Queued();
  s.batchBytes = m_batchBytes;
  s.bufferBytes = m_bufferBytes;
  s.nowMs = m_clock();
  s.resyncFromMs = m_resyncFromMs;
  const PlayerWriteAction a = DecideWrite(s);
  if (a.resync) m_resyncFromMs = s.nowMs;
  // A dry stream has nothing to drop.
  if (a.restart && s.queued > 0) m_output->Drop();
  if (a.silenceFirst) m_output->Write(m_silence.data(), m_silence.size());
  // Cleared on every accepted write, so a pending restart is used once, whatever the stream then
  // takes.
  m_restartPending = false;
  return m_output->Write(data, n) == n;
}

bool CDirectSoundPlayer::Clear() {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_open) m_output->Drop();
  return true;
}

void CDirectSoundPlayer::StopBuffer() {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_open) m_output->Drop();
  m_restartPending = true;
}

void CDirectSoundPlayer::StopThread() {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_output) m_output->Close();
  m_open = false;
}

void CDirectSoundPlayer::Close() {
  if (m_followId) {
    // Without the player's lock: the level calls its followers under its own.
    m_level->Unfollow(m_followId);
    m_followId = 0;
  }
  StopThread();
  std::lock_guard<std::mutex> g(m_lock);
  m_output.reset();
}

}  // namespace vidarc
