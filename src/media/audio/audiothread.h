#pragma once
// The audio thread: collects the G.726 blocks of the selected audio channel
// into batches, decodes each batch and writes it to its player.
//
// The recorder's audio is 8000 Hz mono; it plays at 8000 Hz on both
// channels: every decoded sample becomes one output frame with left = right,
// so a block (128 samples) fills 128 frames and a batch of m_nBatch blocks is
// m_nBatch x 512 bytes. The player's stream has room for 16 batches.
//
// Threads: producers (the connection's receive thread, the local player's
// reader) append blocks from any thread; the worker waits for them on the
// holder's wake-up signal (it never polls) and decodes and writes outside
// the queue's lock. SetPause comes from the connection's threads. The owner
// stops the thread (Stop, or the destructor), which also ends the player's
// stream; both waits are bounded.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/audio/g726codec.h"
#include "media/audio/soundplayer.h"
#include "media/decode/threadholder.h"
#include "media/livesinks.h"

namespace vidarc {

// One audio block as the recorder sends it: 128 codes of 3 bits.
struct AudioBlock {
  std::array<uint8_t, CG726Codec::kBlockBytes> bytes;
};

class CAudioThread : public ThreadHolder<AudioBlock>, public ILiveAudioSink {
 public:
  // Buffer settings above this are taken as this (a setting of 255 would
  // put the sound 17 s behind).
  static constexpr int kMaxBufferSetting = 64;
  static constexpr int kFrameBytes = 4;  // 16-bit stereo
  static constexpr int kBlockPcmBytes = CG726Codec::kBlockSamples * kFrameBytes;
  static constexpr PcmFormat kFormat{8000, 2, 16};
  // The pause after the first batch of a run, once per run.
  static constexpr int kFirstWritePauseMs = 100;
  // The write count runs up to this and then starts again from kWriteCountRestart.
  static constexpr int kWriteCountWrap = 1000;
  static constexpr int kWriteCountRestart = 100;

  // Blocks in a batch for a buffer setting: setting x 4 + 32, the setting
  // clamped to 0..64.
  static int BatchBlocks(int bufferSetting);

  // Starts the worker at once. `output` is the player's stream (null when
  // there is no sound device: blocks are then taken and the sound lost);
  // `playerMode` is CDirectSoundPlayer's (1 for remote playback).
  CAudioThread(int bufferSetting, int playerMode, std::unique_ptr<ISoundOutput> output,
               SoundLevel* level = &ProgramSoundLevel(), CDirectSoundPlayer::Clock clock = {});
  ~CAudioThread() override;

  // ILiveAudioSink.
  void AppendRecord(const uint8_t* record48) override;
  void Stop(bool drainFirst) override;

  // Remote playback pauses the sound while it changes speed or direction.
  // While paused, blocks are dropped; a batch begun before the pause is
  // dropped too. Pausing also starts the write count again and clears the
  // player.
  void SetPause(bool pause) override;
  void ClearOutput() override { m_pPlayer->Clear(); }
  void StopBuffer() override { m_pPlayer->StopBuffer(); }
  bool IsPaused() const { return m_bPause.load(); }
  int WriteCount() const { return m_nWriteCount.load(); }
  int Batch() const { return m_nBatch; }

  // Blocks taken from the queue and blocks dropped by a pause (tests,
  // diagnostics).
  uint32_t BlocksTaken() const { return m_taken.load(); }
  uint32_t BlocksDropped() const { return m_dropped.load(); }

 protected:
  void Run() override;

 private:
  void WritePcm();
  // Waits up to ms, ending early when the thread is asked to stop.
  void PauseUnlessStopped(int ms);

  const int m_nBatch;
  std::atomic<bool> m_bPause{false};
  std::atomic<uint32_t> m_nPauseSerial{0};  // counts the pauses
  std::atomic<int> m_nWriteCount{0};
  std::atomic<uint32_t> m_taken{0};
  std::atomic<uint32_t> m_dropped{0};
  std::unique_ptr<CDirectSoundPlayer> m_pPlayer;

  // The worker's own.
  CG726Codec m_Codec;
  std::vector<uint8_t> m_codes;
  std::vector<int16_t> m_samples;
  std::vector<int16_t> m_pPcm;
};

}  // namespace vidarc
