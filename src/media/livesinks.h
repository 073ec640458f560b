#pragma once
// What the connection feeds with live data, and the live players and
// writers implement: the audio thread and the live backup writer. The
// owner makes them (net/netowner.h); the connection only hands them records.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vidarc {

// The live audio thread as the connection feeds it: one 48-byte record at a
// time. Made by the owner (null without a sound device or audio player).
class ILiveAudioSink {
 public:
  virtual ~ILiveAudioSink() = default;
  virtual void AppendRecord(const uint8_t* record48) = 0;
  // Waits for the queue to drain (bounded), then stops the thread.
  virtual void Stop(bool drainFirst) = 0;
  // Remote playback (any thread): a pause drops the blocks that come while
  // it lasts and what the output holds, and starts the write count again;
  // ClearOutput drops what the output holds; StopBuffer also makes its next
  // write start the output again.
  virtual void SetPause(bool pause) = 0;
  virtual void ClearOutput() = 0;
  virtual void StopBuffer() = 0;
};

// The live backup writer: takes whole records and writes them to the local
// file set on its own thread.
class ILiveBackupWriter {
 public:
  virtual ~ILiveBackupWriter() = default;
  // Entries queued now, its two sentinel entries included.
  virtual size_t QueueCount() const = 0;
  virtual void Append(std::unique_ptr<uint8_t[]> record, size_t size) = 0;
  // Waits for the queue to drain (bounded), then stops the thread.
  virtual void Stop() = 0;
};

}  // namespace vidarc
