/*
 * Out-of-line parts of CScreenVideoDisplay: each turns the core's out-parameter calls into return
 * values or range-checks a channel before writing the core's per-channel arrays. The static
 * asserts at the end stop the build if the decoding core's constants and the display's ever
 * differ.
 */
#include "media/display/videodisplay.h"

#include <algorithm>
#include <cstring>

#include "media/decode/picturedecoder.h"
#include "media/display/pixel.h"

namespace vidarc {

// Only the point size is returned; the weight and face that GetOsdFont fills are dropped.
int CScreenVideoDisplay::OsdFontPointSize() {
  int points = 0, weight = 0;
  char face[32];
  m_screen->GetOsdFont(&points, &weight, face);
  return points;
}

void CScreenVideoDisplay::SetOsdTime(int channel, uint32_t time) {
  // A channel outside 0..kMaxChannels-1 is ignored, and the unsigned time is stored as int.
  if (channel >= 0 && channel < kMaxChannels) m_screen->m_nOsdTime[channel] = int(time);
}

void CScreenVideoDisplay::SetPictureSize(int channel, int width, int height) {
  if (channel < 0 || channel >= kMaxChannels) return;
  m_screen->m_nWidth[channel] = width;
  m_screen->m_nHeight[channel] = height;
}

void CScreenVideoDisplay::DeinterlaceLuma(int width, int height, uint8_t* luma) {
  vidarc::DeinterlaceLuma(width, height, luma);
}

int CScreenVideoDisplay::GetPaneWidth(int channel) {
  int size[2] = {0, 0};
  m_screen->GetPaneSize(channel, size);
  return size[0];
}

int CScreenVideoDisplay::GetCaptionStyle() {
  int style = 0;
  m_screen->GetCaptionStyle(&style);
  return style;
}

std::string CScreenVideoDisplay::DrawChannelName(int channel, const std::string& name) {
  // The display works on a 260-byte name buffer.
  char buffer[kCaptionSize] = {};
  // At most kCaptionSize - 1 bytes are copied, so the zeroed buffer stays terminated and a longer
  // name is cut.
  std::memcpy(buffer, name.data(), std::min(name.size(), size_t(kCaptionSize - 1)));
  m_screen->DrawChannelName(channel, GetPaneWidth(channel), buffer);
  // Terminated again because the core may rewrite the buffer, so building the returned string
  // stops inside it.
  buffer[kCaptionSize - 1] = 0;
  return buffer;
}

void CScreenVideoDisplay::StoreCaption(int channel, const std::string& line1, uint32_t colour1,
                                       const std::string& line2, uint32_t colour2) {
  m_screen->StoreCaption(channel, line1.c_str(), line2.c_str(), int(line1.size()), int(line2.size()), colour1,
                         colour2);
}

}  // namespace vidarc

namespace vidarc {
// The decoding core and the display share these numbers.
static_assert(kFrameBufferBytes == kFrameBufferSize);
static_assert(kDecoderKindMpeg4 == kDecoderMpeg4 && kDecoderKindH264 == kDecoderH264);
static_assert(kModeLive == kDisplayLive && kModeRemotePlay == kDisplayRemotePlay && kModeLocalPlay == kDisplayLocalPlay);
}  // namespace vidarc
