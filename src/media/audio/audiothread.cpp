/*
 * Passes recorder audio blocks through a worker thread into the sound player. AppendRecord copies
 * each block and queues it through the ThreadHolder base. Run takes the blocks one at a time and
 * packs them into m_codes until a batch is full. WritePcm then decodes the batch and writes it as
 * stereo PCM. SetPause shares the pause flag and serial with the worker, which drops blocks that
 * arrive during a pause and any half-filled batch.
 */
#include "media/audio/audiothread.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace vidarc {

int CAudioThread::BatchBlocks(int bufferSetting) {
  if (bufferSetting < 0) bufferSetting = 0;
  if (bufferSetting > kMaxBufferSetting) bufferSetting = kMaxBufferSetting;
  // Example: setting 10 gives 72 blocks, 100 is clamped to 64 and gives 288, and a negative
  // setting gives the minimum of 32.
  return bufferSetting * 4 + 32;
}

CAudioThread::CAudioThread(int bufferSetting, int playerMode, std::unique_ptr<ISoundOutput> output,
                           SoundLevel* level, CDirectSoundPlayer::Clock clock)
    : m_nBatch(BatchBlocks(bufferSetting)),
      m_pPlayer(std::make_unique<CDirectSoundPlayer>(std::move(output), playerMode, level, std::move(clock))),
      m_codes(size_t(m_nBatch) * CG726Codec::kBlockBytes),
      m_samples(size_t(m_nBatch) * CG726Codec::kBlockSamples),
      m_pPcm(size_t(m_nBatch) * CG726Codec::kBlockSamples * 2) {
  // Without a stream the sound is lost, and the blocks are still taken.
  m_pPlayer->CreateBuffer(kFormat, size_t(m_nBatch) * kBlockPcmBytes);
  // The worker starts last, so the player and all three buffers exist before Run can touch them.
  StartWorker();
}

CAudioThread::~CAudioThread() {
  // The worker ends without draining before the player closes, so no Write reaches a closed
  // player.
  StopWorker(false);
  m_pPlayer->Close();
}

void CAudioThread::AppendRecord(const uint8_t* record48) {
  // The 48 bytes are copied, so the caller may reuse its record once this returns.
  if (!record48) return;
  auto block = std::make_unique<AudioBlock>();
  std::memcpy(block->bytes.data(), record48, block->bytes.size());
  Append(std::move(block));
}

void CAudioThread::Stop(bool drainFirst) {
  StopWorker(drainFirst);
  m_pPlayer->StopThread();
}

void CAudioThread::SetPause(bool pause) {
  if (pause) {
    // The serial moves on each pause. The worker then sees the pause even if it was lifted before
    // the next block was taken. Zeroing the write count gives the next run its first-write pause
    // again.
    ++m_nPauseSerial;
    m_bPause = true;
    m_nWriteCount = 0;
    m_pPlayer->Clear();
  } else {
    m_bPause = false;
  }
}

void CAudioThread::PauseUnlessStopped(int ms) { SleepUnlessStopped(ms); }

void CAudioThread::Run() {
  size_t fill = 0;
  uint32_t batchPauseSerial = m_nPauseSerial.load();
  while (!StopRequested()) {
    // The wake-up covers new blocks and the stop request alike.
    if (!WaitForItem(kIdleWaitMs)) continue;
    std::unique_ptr<AudioBlock> block = TakeItem();
    if (!block) continue;
    ++m_taken;
    const uint32_t serial = m_nPauseSerial.load();
    // Example: 30 blocks of a 72-block batch are in, then a pause and unpause happen before the
    // next take. The flag is clear but the serial differs, so fill restarts at 0 and those 30
    // blocks are overwritten.
    if (m_bPause.load() || serial != batchPauseSerial) {
      // A pause drops the blocks that come while it lasts and the batch it
      // cut into.
      batchPauseSerial = serial;
      if (m_bPause.load()) {
        fill = 0;
        ++m_dropped;
        continue;
      }
      fill = 0;
    }
    std::memcpy(&m_codes[fill], block->bytes.data(), block->bytes.size());
    fill += block->bytes.size();
    // Fill grows by exactly 48, so it lands exactly on m_codes.size() when the batch is full.
    if (fill < m_codes.size()) continue;
    fill = 0;
    WritePcm();
    const int count = ++m_nWriteCount;
    // Only the first write of a run waits. The count later wraps from 1001 back to 100, never to
    // 1, so the wait is not repeated.
    if (count == 1) PauseUnlessStopped(kFirstWritePauseMs);
    if (count > kWriteCountWrap) m_nWriteCount = kWriteCountRestart;
  }
}

void CAudioThread::WritePcm() {
  // 72 blocks are 3456 bytes, which decode to 9216 samples. Each sample goes to both channels:
  // 18432 values, 36864 bytes.
  const int n = m_Codec.Decode(m_codes.data(), int(m_codes.size()), m_samples.data(), int(m_samples.size()));
  for (int i = 0; i < n; ++i) m_pPcm[size_t(i) * 2] = m_pPcm[size_t(i) * 2 + 1] = m_samples[size_t(i)];
  m_pPlayer->Write(m_pPcm.size() * sizeof(int16_t), reinterpret_cast<const uint8_t*>(m_pPcm.data()));
}

}  // namespace vidarc
