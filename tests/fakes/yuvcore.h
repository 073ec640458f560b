#pragma once
// The display core with its YUV pane pictures, as with a working GPU, for
// tests that look at the planes a decoding thread handed over. Tests only.
#include "media/display/screenwndcore.h"

namespace fakes {

class YuvCore : public vidarc::CScreenCore {
 public:
  explicit YuvCore(vidarc::IScreenOwner& owner) : vidarc::CScreenCore(owner) {}

 protected:
  bool ProbeGpu() override { return true; }
};

}  // namespace fakes
