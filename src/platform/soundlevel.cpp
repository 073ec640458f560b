/*
 * Keeps one output level and mute flag under a mutex and pushes the resulting gain to registered
 * followers. Each setter stores its value, clamping the level, then calls Notify, which works out
 * Gain once and calls every follower while still holding the lock.
 */
#include "platform/soundlevel.h"

#include <QtMultimedia/qaudio.h>

namespace vidarc {

SoundLevel::SoundLevel(uint32_t level, bool muted) : m_level(level > kMaxLevel ? kMaxLevel : level), m_muted(muted) {}

uint32_t SoundLevel::Level() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_level;
}

bool SoundLevel::Muted() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_muted;
}

void SoundLevel::SetLevel(uint32_t level) {
  std::lock_guard<std::mutex> g(m_lock);
  m_level = level > kMaxLevel ? kMaxLevel : level;
  Notify();
}

void SoundLevel::SetMuted(bool muted) {
  std::lock_guard<std::mutex> g(m_lock);
  m_muted = muted;
  Notify();
}

// Muted wins over any level. Otherwise the level is clamped, scaled to 0..1 and converted from
// Qt's logarithmic scale to linear.
float SoundLevel::Gain(uint32_t level, bool muted) {
  if (muted) return 0.0f;
  if (level > kMaxLevel) level = kMaxLevel;
  return QAudio::convertVolume(float(level) / float(kMaxLevel), QAudio::LogarithmicVolumeScale,
                               QAudio::LinearVolumeScale);
}

int SoundLevel::Follow(Follower follower) {
  std::lock_guard<std::mutex> g(m_lock);
  const int id = m_nextId++;
  // The new follower gets the current gain before it is registered, under the same lock, so no
  // change can fall between this first call and later Notify calls.
  follower(Gain(m_level, m_muted));
  m_followers.emplace(id, std::move(follower));
  return id;
}

void SoundLevel::Unfollow(int id) {
  std::lock_guard<std::mutex> g(m_lock);
  m_followers.erase(id);
}

void SoundLevel::Notify() {
  const float gain = Gain(m_level, m_muted);
  for (auto& f : m_followers) f.second(gain);
}

SoundLevel& ProgramSoundLevel() {
  static SoundLevel level;
  return level;
}

}  // namespace vidarc
