// The main window's side of PTZ and two-way audio: it makes the PTZ pads
// where they first stand, answers what the pads and the display window ask
// about PTZ, and passes the pads' messages and the recorder's two-way audio
// answers on to the connection (the microphone itself: mainsound.cpp).
#include <QWidget>

#include "app/maindlg.h"
#include "net/screennet.h"

namespace vidarc {

PtzChannelInput CMainDlg::PtzPage() const {
  PtzChannelInput in;
  in.channelAt.fill(-1);
  if (!m_pDisplay) return in;
  in.pagePositions = m_pDisplay->m_wPageMask.load();
  for (int i = 0; i < 16; ++i) in.channelAt[size_t(i)] = m_pDisplay->GetPaneChannel(i);
  return in;
}

HWND CMainDlg::MakePtzPad(PtzPad pad, int mode) {
  const uint8_t alpha = m_byOpacity[kOpacitySubBar];
  CPtzPadBase* w = nullptr;
  QPoint at;
  switch (pad) {
    case PtzPad::kPanel:
      w = new CPtzPanZoomDlg(this, this, alpha, mode);
      at = mapToGlobal(QPoint(730, 550));
      break;
    case PtzPad::kKeypad:
      w = new CPtzPresetDlg(this, this, alpha);
      at = mapToGlobal(QPoint(0, height() - 261));
      break;
    case PtzPad::kDomePad:
      w = new CDomeMenuDlg(this, this, alpha);
      at = mapToGlobal(QPoint(width() - 201, height() - 200));
      break;
  }
  if (!w) return kNoWindow;
  w->move(at);
  w->show();
  return w->GetSafeHwnd();
}

void CMainDlg::PtzCommand(int mode) {
  if (mode == kPtzModeZoom)
    OpenPtzZoom();
  else
    OpenPtzPan();
}

QRect CMainDlg::PtzVideoArea() const {
  if (!m_pDisplay) return {};
  return QRect(m_pDisplay->mapToGlobal(QPoint(0, 0)), m_pDisplay->size());
}

QRect CMainDlg::PtzPanelRect() const {
  if (!m_pScreenNet) return {};
  auto* panel = qobject_cast<QWidget*>(ObjectFromHandle(m_pScreenNet->PtzPanel()));
  return panel && panel->isVisible() ? QRect(panel->pos(), panel->size()) : QRect();
}

bool CMainDlg::IsPtzPanelLive() const {
  return m_pScreenNet && m_pScreenNet->PtzPanel() != kNoWindow && m_pScreenNet->IsLiveOn();
}

int CMainDlg::PtzChannel() const { return m_pScreenNet ? m_pScreenNet->PtzChannel() : -1; }

int CMainDlg::PtzState() const { return m_pScreenNet ? m_pScreenNet->PtzState() : 0; }

void CMainDlg::SetPtzChannel(int channel) {
  if (m_pScreenNet) m_pScreenNet->SetPtzChannel(channel);
}

void CMainDlg::OnPtzStep(WPARAM upFlag, LPARAM what) {
  CScreenNet* net = m_pScreenNet.get();
  if (!net) return;
  if (what >= kPtzUp && what <= kPtzRight && upFlag == 1) {
    // A hold that ends always stops the camera, whatever closed it.
    net->SendPtzMove(true, int(what));
    return;
  }
  if (!net->IsLiveOn() || !net->PtzPanel()) return;
  if (what >= kPtzUp && what <= kPtzRight)
    net->SendPtzMove(false, int(what));
  else if (what == kPtzPresetButton)
    net->OnPtzPresetButton(int(upFlag));
}

void CMainDlg::OnPtzPreset(WPARAM mode, LPARAM number) {
  if (m_pScreenNet) m_pScreenNet->SendPtzPreset(int(mode), int(number));
}


}  // namespace vidarc
