#pragma once
// The local player's sound reader: plays one channel's sound of the node
// being played at normal forward speed, paced by the records' time and kept
// to the pictures (the time of the picture the player showed last).
//
// Threads: the player's picture reader calls Start; Stop may come from any
// thread (the user-interface thread's commands, the picture reader) and is
// serialised with Start by a lock of its own. The sound thread opens the
// set on its own and reads only the player's atomics it was given.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "net/netowner.h"

namespace vidarc {

class CRecSet;
class IPlayClock;
class ILocalPlaySink;
struct PlayNode;

class CLocalSoundReader {
 public:
  // What the sound follows of the player: its command and speed (it plays
  // at normal forward speed only), its stop flag and the time (ms) of the
  // picture it showed last.
  struct Follow {
    const std::atomic<int>* state = nullptr;
    const std::atomic<int>* speed = nullptr;
    const std::atomic<bool>* stop = nullptr;
    const std::atomic<int64_t>* videoTime = nullptr;
  };

  explicit CLocalSoundReader(Follow follow) : m_follow(follow) {}
  ~CLocalSoundReader() { Stop(); }
  CLocalSoundReader(const CLocalSoundReader&) = delete;
  CLocalSoundReader& operator=(const CLocalSoundReader&) = delete;

  // Starts the sound of `node` at the record that goes with the frame at
  // frameTimeMs (record offset frameOffset) on the sink's output; false
  // when it runs already, the node has no such record (not searched again
  // for the node), or there is no output or channel with sound.
  bool Start(PlayNode* node, const CRecSet& set, int64_t frameTimeMs, uint32_t frameOffset, IPlayClock& clock,
             ILocalPlaySink& sink);
  // Stops the sound thread and its output; it may start again afterwards.
  void Stop();
  bool Running() const { return m_bRunning.load(); }
  // False from a start until the next Stop.
  bool MayStart() const { return m_bMayStart.load(); }

 private:
  void Loop(PlayNode* node, uint32_t audStart, int channel);
  bool Stopped() const;

  const Follow m_follow;
  std::mutex m_lock;  // starting and stopping
  std::thread m_thread;
  IPlayClock* m_pClock = nullptr;
  std::atomic<bool> m_bStop{false};
  std::atomic<bool> m_bRunning{false};
  std::atomic<bool> m_bMayStart{true};
  std::unique_ptr<ILiveAudioSink> m_pOut;
};

}  // namespace vidarc
