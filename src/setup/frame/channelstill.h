#pragma once
// Where the motion-region grid gets the picture behind its cells: the window
// that owns the recorder's windows (the main window) copies the newest
// picture of a channel into the control and marks it present. The motion
// region page and the search window's motion view reach it through their
// owner.
//
// User-interface thread.
#include "net/recorderwindow.h"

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

// The stills of a recorder window's owner; null for an owner that has none
// (a test's stand-in).
inline IChannelStills* ChannelStillsOf(IRecorderWindowOwner* owner) { return dynamic_cast<IChannelStills*>(owner); }

}  // namespace vidarc
