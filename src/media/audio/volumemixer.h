#pragma once
// The main window's volume and mute: the program's own output level (see
// platform/soundlevel.h), which every sound output stream of the program
// follows. Levels run from 0 to 65535; without an output device there is no
// level to read (-1) or set.
//
// Threads: any; the level guards itself.
#include <cstdint>

#include "platform/soundlevel.h"

namespace vidarc {

class CVolumeMixer {
 public:
  // `hasOutput`: whether the system has a sound output device.
  explicit CVolumeMixer(bool hasOutput, SoundLevel* level = &ProgramSoundLevel());
  virtual ~CVolumeMixer() = default;

  // The level, or -1 without an output device.
  int GetVolume() const;
  // Levels above 65535 are taken as 65535. False without an output device.
  bool SetVolume(uint32_t value);
  // False also without an output device.
  bool GetMute() const;
  bool SetMute(bool mute);

 private:
  const bool m_bHasOutput;
  SoundLevel* m_pLevel;
};

}  // namespace vidarc
