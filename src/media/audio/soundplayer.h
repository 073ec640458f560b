#pragma once
// The streaming player of live and played-back audio: batches of 16-bit
// stereo PCM go to one sound output stream with room for 16 batches.
//
// The first write after a (re)start starts playback with that write's
// batch; in remote playback (mode 1) a batch of silence goes first, so that
// the bursts in which played-back audio arrives do not run it dry. A restart
// is pending at construction, after StopBuffer, and whenever the stream has
// run dry. A write that finds more than its mode allows still queued (live:
// over a batch; remote playback: more than the stream has room for beside
// the new batch) drops that backlog and restarts, so the sound never lags
// behind further. Remote playback also restarts every 30 s, timed from the
// player's making, to stay in step with the pictures. A restart never plays
// sound written before it.
//
// Threads: Write comes from the audio thread, Clear and StopBuffer from the
// connection's threads; the player's lock serialises them and the calls into
// the stream. The stream plays on its own thread (the refill thread), and
// follows the program's output level through the volume calls it gets.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound.h"
#include "platform/soundlevel.h"

namespace vidarc {

// What one write does, from the player's state.
struct PlayerWriteState {
  int mode = 0;              // 0 live, 1 remote playback
  bool restartPending = false;
  size_t queued = 0;         // bytes written and not yet played
  size_t batchBytes = 0;
  size_t bufferBytes = 0;    // the stream's room
  int64_t nowMs = 0;
  int64_t resyncFromMs = 0;  // when the current 30-s stretch began
};
struct PlayerWriteAction {
  bool restart = false;       // what is queued is dropped first
  bool silenceFirst = false;  // one batch of silence before the data
  bool resync = false;        // a new 30-s stretch begins now
};
PlayerWriteAction DecideWrite(const PlayerWriteState& s);

class CDirectSoundPlayer {
 public:
  static constexpr int kModeLive = 0;
  static constexpr int kModePlayback = 1;
  static constexpr int kBufferBatches = 16;
  static constexpr int64_t kResyncMs = 30000;
  // Milliseconds on a steady clock (tests give their own).
  using Clock = std::function<int64_t()>;

  // Without an output stream every write fails and the sound is lost.
  CDirectSoundPlayer(std::unique_ptr<ISoundOutput> output, int mode, SoundLevel* level = &ProgramSoundLevel(),
                     Clock clock = {});
  ~CDirectSoundPlayer();
  CDirectSoundPlayer(const CDirectSoundPlayer&) = delete;
  CDirectSoundPlayer& operator=(const CDirectSoundPlayer&) = delete;

  // Opens the stream for `format` with room for 16 batches of batchBytes.
  // 0, or -1 when there is no stream or it cannot be opened.
  int CreateBuffer(const PcmFormat& format, size_t batchBytes);
  // Queues n bytes (a batch) as described above; false when there is no
  // open stream or it did not take them all.
  bool Write(size_t n, const uint8_t* data);
  // Drops everything queued; the restart flag stays as it is. True also
  // without a stream.
  bool Clear();
  // Drops everything queued; the next write restarts.
  void StopBuffer();
  // Ends the stream's thread; writes fail from here on.
  void StopThread();
  // StopThread, then lets the stream and the level go.
  void Close();

  int Mode() const { return m_mode; }

 private:
  const int m_mode;
  SoundLevel* m_level;
  Clock m_clock;
  int m_followId = 0;

  std::mutex m_lock;
  std::unique_ptr<ISoundOutput> m_output;
  bool m_open = false;
  bool m_restartPending = true;
  size_t m_batchBytes = 0;
  size_t m_bufferBytes = 0;
  int64_t m_resyncFromMs = 0;
  std::vector<uint8_t> m_silence;
};

}  // namespace vidarc
