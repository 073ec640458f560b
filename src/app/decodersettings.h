#pragma once
// What the live decoding threads take from the main window: the decoder
// libraries and the settings' deinterlacing. The connection's part hands it
// to a new connection; the local settings hand it on when the operator
// changes the deinterlacing.
#include <algorithm>
#include <iterator>

#include "app/decoderlibs.h"
#include "app/localsettings.h"
#include "net/livedecoders.h"

namespace vidarc {

inline DecoderSettings LiveDecoderSettings(const CDecoderLibraries& libraries, const CLocalSetupMembers& settings) {
  DecoderSettings s;
  s.mpeg4 = libraries.Mpeg4Library();
  s.h264 = libraries.H264Library();
  std::copy(std::begin(settings.m_byDeinterlace), std::end(settings.m_byDeinterlace), s.deinterlace);
  return s;
}

}  // namespace vidarc
