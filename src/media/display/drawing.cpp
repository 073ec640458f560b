/*
 * Pure rules for painting a pane: which picture state its flags select, the source rectangle
 * cropped for each draw mode, and whether a probed OpenGL renderer counts as hardware.
 */
#include "media/display/drawing.h"

#include <cctype>

namespace vidarc {

PanePicture DecidePanePicture(const PanePaintInput& in) {
  // Example: a connection in remote playback, on the page with signal, no frame and liveDrop set
  // gives kNoVideo, since loss needs liveOn.
  const bool recorderVideo = in.connection && (in.liveOn || in.remotePlay);
  if (in.onPage && in.signal) {
    if (recorderVideo) {
      if (in.hidden) return PanePicture::kHidden;
      if (in.frame) return PanePicture::kFrame;
      if (in.liveOn && in.liveDrop) return PanePicture::kVideoLoss;
      return PanePicture::kNoVideo;
    }
    return in.frame ? PanePicture::kFrame : PanePicture::kNoVideo;
  }
  if (!in.connection) return PanePicture::kNoVideo;
  if (in.liveOn) {
    if (in.liveDrop) return PanePicture::kVideoLoss;
    if (in.hidden) return PanePicture::kHidden;
    return PanePicture::kNoVideo;
  }
  if (in.remotePlay && in.hidden) return PanePicture::kHidden;
  return PanePicture::kNoVideo;
}

SourceRect RgbSourceRect(int w, int h) {
  // Example: 720 x 480 gives x 12, width 698, height 460.
  if (w == 720) return {12, 12, 698, h - 20};
  if (w == 368) return {6, 6, 349, h - 10};
  return {6, 6, w - 11, h - 10};
}

SourceRect YuvSourceRect(int w, int h) { return {12, 12, w - 24, h - 20}; }

bool YuvDrawingAvailable(const GpuProbe& probe) {
  if (!probe.works) return false;
  std::string r;
  r.reserve(probe.renderer.size());
  // Lowercased through unsigned char, so the names match in any case and bytes above 127 stay in
  // std::tolower's range.
  for (char ch : probe.renderer) r += char(std::tolower(static_cast<unsigned char>(ch)));
  // Mesa's software rasterisers, by the names their GL_RENDERER carries.
  static const char* const kSoftware[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer"};
  for (const char* name : kSoftware)
    if (r.find(name) != std::string::npos) return false;
  return true;
}

}  // namespace vidarc
