/*
 * The core builds its parts and decides the draw mode. The surface is asked to probe the GPU and
 * to switch painters, and a change of mode is always followed by a full repaint.
 */
#include "media/display/screenwndcore.h"

namespace vidarc {

// The parts are built in their declaration order, and m_nDisplayMode is declared before them, so
// each part's references point at objects that already exist.
CScreenCore::CScreenCore(IScreenOwner& owner, IScreenSurface& surface)
    : m_owner(owner),
      m_surface(surface),
      m_layout({owner, owner, owner, owner, *this}),
      m_osd({owner, owner, owner, owner, *this, m_pictures, m_layout, m_nDisplayMode}),
      m_feed({m_pictures, m_layout, m_osd, surface}) {}

CScreenCore::~CScreenCore() = default;

void CScreenCore::RepaintAll() {
  m_feed.ForgetMissing();
  m_surface.Invalidate(true);
}

void CScreenCore::CreateFrameBuffers(int count) {
  // DrawModeChanged comes last, once the mode and channel count are set, so the surface switches
  // to its painter with the final state.
  m_surface.StartFrameRateTimer();
  m_bGpuOk = m_surface.ProbeGpu();
  m_bYuvMode = m_bGpuOk;
  m_layout.SetChannelCount(count);
  m_surface.DrawModeChanged();
}

bool CScreenCore::SetDrawMode(bool yuv) {
  const bool before = m_bYuvMode;
  // Without a GPU a request for YUV fails and RGB stays on (ok is false). A request for RGB always
  // succeeds.
  const bool ok = m_bGpuOk || !yuv;
  m_bYuvMode = m_bGpuOk && yuv;
  if (before != m_bYuvMode) {
    m_surface.DrawModeChanged();
    RepaintAll();
  }
  return ok;
}

}  // namespace vidarc
