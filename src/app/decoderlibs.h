#pragma once
// The decoder libraries the main window loads when its window is made and
// frees when it ends, after every worker that decodes with them has
// stopped. A missing library is tolerated: the decoder that needs it cannot
// start.
//
// Loaded and freed on the user-interface thread; the handles are read by
// the decoding threads the connection and the local player start between.
#include "platform/library.h"

namespace vidarc {

class CDecoderLibraries {
 public:
  void Load() {
    m_hMp4Core = LoadLibrary("mp4core.dll");
    m_hH264 = LoadLibrary("H264_D1.dll");
  }
  void Free() {
    FreeLibrary(m_hMp4Core);
    m_hMp4Core = nullptr;
    FreeLibrary(m_hH264);
    m_hH264 = nullptr;
  }
  HMODULE Mpeg4Library() const { return m_hMp4Core; }
  HMODULE H264Library() const { return m_hH264; }

 private:
  HMODULE m_hMp4Core = nullptr;
  HMODULE m_hH264 = nullptr;
};

}  // namespace vidarc
