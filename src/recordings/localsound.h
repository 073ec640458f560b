#pragma once
// The local player's sound reader: plays one channel's sound of the node
// being played at normal forward speed, paced by the records' time and kept
// to the pictures (the time of the picture the player showed last).
//
// Threads: the player's picture reader calls Start; Stop may come from any
// thread (the user-interface thread's commands, the picture reader) and is
// serialised with Start by a lock of its own. The sound thread opens the
// set on its own and reads only what its lead tells (ISoundLead).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "net/netowner.h"

namespace vidarc {

class CRecSet;
class IPlayClock;
struct PlayNode;

// What the sound follows of the player: its state and speed (the sound
// plays at normal forward speed only), whether it is stopping, and the time
// of the picture it showed last. Read from the sound thread.
class ISoundLead {
 public:
  virtual ~ISoundLead() = default;
  virtual int State() const = 0;
  virtual int Speed() const = 0;
  virtual bool Stopping() const = 0;
  virtual int64_t VideoTimeMs() const = 0;
};

// Where the sound goes: an output for the selected channel's blocks (null:
// no sound device), and that channel (-1 none; the sound reader may choose
// another). Called from the picture reader's thread as the sound starts.
class ILocalSoundOutput {
 public:
  virtual ~ILocalSoundOutput() = default;
  virtual std::unique_ptr<ILiveAudioSink> MakeAudioOutput() = 0;
  virtual int AudioChannel() = 0;
  virtual void SetAudioChannel(int channel) = 0;
};

class CLocalSoundReader {
 public:
  explicit CLocalSoundReader(const ISoundLead& lead) : m_lead(lead) {}
  ~CLocalSoundReader() { Stop(); }
  CLocalSoundReader(const CLocalSoundReader&) = delete;
  CLocalSoundReader& operator=(const CLocalSoundReader&) = delete;

  // Starts the sound of `node` at the record that goes with the frame at
  // frameTimeMs (record offset frameOffset) on `output`; false
  // when it runs already, the node has no such record (not searched again
  // for the node), or there is no output or channel with sound.
  bool Start(PlayNode* node, const CRecSet& set, int64_t frameTimeMs, uint32_t frameOffset, IPlayClock& clock,
             ILocalSoundOutput& output);
  // Stops the sound thread and its output; it may start again afterwards.
  void Stop();
  bool Running() const { return m_bRunning.load(); }
  // False from a start until the next Stop.
  bool MayStart() const { return m_bMayStart.load(); }

 private:
  void Loop(PlayNode* node, uint32_t audStart, int channel);
  bool Stopped() const;

  const ISoundLead& m_lead;
  std::mutex m_lock;  // starting and stopping
  std::thread m_thread;
  IPlayClock* m_pClock = nullptr;
  std::atomic<bool> m_bStop{false};
  std::atomic<bool> m_bRunning{false};
  std::atomic<bool> m_bMayStart{true};
  std::unique_ptr<ILiveAudioSink> m_pOut;
};

}  // namespace vidarc
