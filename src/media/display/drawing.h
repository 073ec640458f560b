#pragma once
// What a pane shows when it is painted, and which part of a picture is drawn.
// Plain rules, kept apart from the window so that they are tested alone.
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

}  // namespace vidarc
