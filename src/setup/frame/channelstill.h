#pragma once
// Where the motion-region grid gets the picture behind its cells: the window
// that owns the recorder's windows (the main window) copies the newest
// picture of a channel into the control and marks it present. The setup
// frame and the remote search window are handed it; the motion region page
// and the search window's motion view reach it through their window.
//
// User-interface thread.

namespace vidarc {

class CMotionAreaCtrl;

class IChannelStills {
 public:
  virtual ~IChannelStills() = default;
  // Gives the control the channel's picture (SetPicture, then its
  // m_bPictureReady set); false, the control unchanged, when the channel has
  // no picture to give now.
  virtual bool GrabChannelImage(CMotionAreaCtrl* target, int channel) = 0;
};

}  // namespace vidarc
