#pragma once
// The still picture under the motion region grid: the main window's grab of
// one camera's current picture from the display, and the conversion it
// makes. The still is the channel's picture less its top 8 lines (where the
// recorder's own overlay stands), as 24-bit blue-green-red with its rows
// bottom-up, which is what the motion grid takes.
//
// User-interface thread only: the display's picture of a channel is the
// hand-over's copy that only that thread reads.
#include <cstdint>
#include <vector>

namespace vidarc {

class CMotionAreaCtrl;
class CScreenWnd;
struct VideoPicture;

// The grab as the motion region page asks for it: with a picture it calls
// the grid's SetPicture and sets its m_bPictureReady; without one it leaves
// the grid as it is.
class IChannelPictureGrab {
 public:
  virtual ~IChannelPictureGrab() = default;
  virtual void GrabChannelImage(int channel, CMotionAreaCtrl* grid) = 0;
};

constexpr int kStillSkippedLines = 8;

// The still of a picture (planar 4:2:0 converted as the display converts it,
// or 24-bit copied); false for a picture that is not valid or has no line
// below the skipped ones.
bool MotionStill(const VideoPicture& picture, std::vector<uint8_t>& bgrBottomUp, int& width, int& height);

// The channel's current picture on the display into the grid.
void GrabDisplayPicture(CScreenWnd* display, int channel, CMotionAreaCtrl* grid);

}  // namespace vidarc
