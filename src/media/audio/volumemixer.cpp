/*
 * Volume and mute pass through to the shared level. Without an output device, or with a null
 * level, every setter returns false and the level reads -1, unmuted.
 */
#include "media/audio/volumemixer.h"

namespace vidarc {

CVolumeMixer::CVolumeMixer(bool hasOutput, SoundLevel* level) : m_bHasOutput(hasOutput && level), m_pLevel(level) {}

int CVolumeMixer::GetVolume() const { return m_bHasOutput ? int(m_pLevel->Level()) : -1; }

bool CVolumeMixer::SetVolume(uint32_t value) {
  if (!m_bHasOutput) return false;
  m_pLevel->SetLevel(value);
  return true;
}

bool CVolumeMixer::GetMute() const { return m_bHasOutput && m_pLevel->Muted(); }

bool CVolumeMixer::SetMute(bool mute) {
  if (!m_bHasOutput) return false;
  m_pLevel->SetMuted(mute);
  return true;
}

}  // namespace vidarc
