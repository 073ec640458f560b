#pragma once
// The program's own output level and mute, in place of the system mixer's:
// desktops give every program a level of its own, so the program sets and
// restores nothing of the system's. Every sound output stream follows it.
//
// Threads: any thread may read, set and follow. Followers are called under
// the level's lock, in the setting thread, and must not call back into it;
// once Unfollow returns a follower is not called again.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace vidarc {

class SoundLevel {
 public:
  static constexpr uint32_t kMaxLevel = 65535;

  explicit SoundLevel(uint32_t level = kMaxLevel, bool muted = false);

  uint32_t Level() const;
  bool Muted() const;
  // Levels above kMaxLevel are taken as kMaxLevel.
  void SetLevel(uint32_t level);
  void SetMuted(bool muted);

  // The linear gain a stream plays at: the level is a position on a
  // loudness (logarithmic) scale from 0 to kMaxLevel; muted gives 0.
  static float Gain(uint32_t level, bool muted);

  // A follower gets the gain at once and again after every change.
  using Follower = std::function<void(float gain)>;
  int Follow(Follower follower);
  void Unfollow(int id);

 private:
  void Notify();  // under m_lock

  mutable std::mutex m_lock;
  uint32_t m_level;
  bool m_muted;
  int m_nextId = 1;
  std::map<int, Follower> m_followers;
};

// The program's one level.
SoundLevel& ProgramSoundLevel();

}  // namespace vidarc
