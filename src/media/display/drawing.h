#pragma once
// What a pane shows when it is painted, which part of a picture is drawn,
// and whether the YUV draw mode is worth having. Plain rules, kept apart from
// the window so that they are tested alone.
#include <string>

namespace vidarc {

enum class PanePicture { kFrame, kNoVideo, kVideoLoss, kHidden };

struct PanePaintInput {
  bool onPage = false;       // the position is on the current page
  bool signal = false;       // the channel is in the signal mask
  bool frame = false;        // the channel is in the frame mask
  bool hidden = false;       // covert, or not to be watched live
  bool liveDrop = false;     // in the connection's live-drop mask
  bool connection = false;   // a connection exists
  bool liveOn = false;       // live video is on
  bool remotePlay = false;   // remote playback on a connection whose hello was accepted
};

PanePicture DecidePanePicture(const PanePaintInput& in);

struct SourceRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool IsEmpty() const { return width <= 0 || height <= 0; }
};

// The part of a w x h picture drawn in the RGB mode: the recorder's picture
// margins are cut off.
SourceRect RgbSourceRect(int w, int h);
// The part drawn in the YUV mode (and of the pane pictures there): left 12,
// top 12, right w - 12, bottom h - 8.
SourceRect YuvSourceRect(int w, int h);

// What the probe of OpenGL found.
struct GpuProbe {
  bool works = false;    // a context could be made current
  std::string renderer;  // its GL_RENDERER string (empty when unread)
};

// Whether the YUV draw mode can be used: OpenGL works, through a renderer in
// hardware. A software renderer (Mesa's llvmpipe, softpipe or swrast, also
// under another driver such as zink) converts and scales on the processor at
// several times the cost of the RGB painter, so there YUV drawing counts as
// unavailable, as where OpenGL does not work at all.
bool YuvDrawingAvailable(const GpuProbe& probe);

}  // namespace vidarc
