#pragma once
// The display core without a window: CScreenCore over a surface that shows
// nothing, with or without the GPU (YUV) mode, for tests that look at the
// panes' state and the pictures a decoding thread handed over. Tests and
// benchmarks only.
#include "media/display/screensurface.h"
#include "media/display/screenwndcore.h"

namespace fakes {

class ScreenSurface : public vidarc::IScreenSurface {
 public:
  explicit ScreenSurface(bool gpu) : m_gpu(gpu) {}
  void Invalidate(bool) override {}
  void RequestRepaint() override {}
  bool ProbeGpu() override { return m_gpu; }
  void StartFrameRateTimer() override {}
  void DrawModeChanged() override {}

 private:
  bool m_gpu;
};

// The surface is made before the core that is handed it.
struct SurfaceHolder {
  explicit SurfaceHolder(bool gpu) : surface(gpu) {}
  ScreenSurface surface;
};

class BareCore : private SurfaceHolder, public vidarc::CScreenCore {
 public:
  // gpu: the YUV draw mode can be had, as with a working GPU.
  explicit BareCore(vidarc::IScreenOwner& owner, bool gpu = false)
      : SurfaceHolder(gpu), vidarc::CScreenCore(owner, surface) {}
};

// The core with its YUV pane pictures, as with a working GPU.
class YuvCore : public BareCore {
 public:
  explicit YuvCore(vidarc::IScreenOwner& owner) : BareCore(owner, true) {}
};

}  // namespace fakes
