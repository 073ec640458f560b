/*
 * Drives the PTZ pads and requests for one connection. The user-interface methods open and close
 * pads through the owner, keep their handles and the PTZ channel, mode and state in atomics, and
 * send PTZ requests through the link. A learning run is only recorded by StartLearningRun; the
 * next press of the preset button, or closing the panel, sends its end once. RecvFn_PtzChannelAck
 * runs on the receive thread, stores the recorder's answer and posts it to a live panel.
 */
#include "net/ptzcontrol.h"

#include <vector>

#include "net/ptzrequests.h"
#include "net/ptzpadapi.h"

namespace vidarc {

void CPtzControl::Register(CCommandTable& table) {
  table.Register(PTZ_CHANNEL_ACK, [this](const NetHeader& h) { return RecvFn_PtzChannelAck(h); });
}

// A stored handle whose window is gone reads as kNoWindow, so a pad that closed itself counts as
// closed.
HWND CPtzControl::LivePad(const std::atomic<HWND>& h) {
  const HWND w = h.load();
  return IsWindow(w) ? w : kNoWindow;
}

bool CPtzControl::IsPtzDomeMenu() const {
  IPtzPanel* panel = PadFromHandle<IPtzPanel>(m_hPtzPanel.load());
  return panel && panel->IsDomeMenu();
}

// ---- The panel -------------------------------------------------------------

void CPtzControl::OpenPtzPanel(int mode) {
  // Any value other than zoom is taken as pan.
  mode = mode == kPtzModeZoom ? kPtzModeZoom : kPtzModePan;
  m_link.PostButtonLook(IDC_PAN, mode == kPtzModePan ? ButtonLook::kLit : ButtonLook::kNormal);
  m_link.PostButtonLook(IDC_ZOOM, mode == kPtzModeZoom ? ButtonLook::kLit : ButtonLook::kNormal);
  m_nPtzMode = mode;
  // An open panel is only switched and brought forward; no new channel request is sent.
  if (IPtzPanel* panel = PadFromHandle<IPtzPanel>(PtzPanel())) {
    panel->SetMode(mode);
    panel->Bring();
    return;
  }
  m_hPtzPanel = m_owner->MakePtzPad(PtzPad::kPanel, mode);
  // The owner may fail to make the pad; then nothing is asked.
  if (!PtzPanel()) return;
  PtzChannelInput in = m_owner->PtzPage();
  in.current = m_nPtzChannel.load();
  in.dropMask = m_session.LiveDropMask();
  const int channel = ChoosePtzChannel(in);
  if (channel < 0) return;  // no camera on the page is sent: nothing to ask
  m_nPtzChannel = channel;
  SendPtzChannel();
}

void CPtzControl::SendPtzChannel() {
  const PtzPayload p = PtzChannelPayload(m_nPtzChannel.load(), m_nPtzMode.load());
  m_link.Send(PTZ_CHANNEL_REQ, p.data(), p.size());
}

void CPtzControl::SetPtzChannel(int channel) {
  // Only channels 0-15 are taken, the same range ChoosePtzChannel picks from.
  if (channel < 0 || channel > 15) return;
  // What the recorder said of the old camera does not hold for the new one:
  // no answer yet, until its PTZ_CHANNEL_ACK.
  m_nPtzState = 0;
  m_nPtzChannel = channel;
  SendPtzChannel();
}

void CPtzControl::SendPtzMove(bool stop, int direction) {
  if (stop) {
    m_link.Send(PTZ_MOVE_STOP);
    return;
  }
  const int code = PtzMoveCode(m_nPtzMode.load(), direction);
  // Directions outside 0-3, such as the preset button's 4, send nothing.
  if (code < 0) return;
  const PtzPayload p = PtzMovePayload(code);
  m_link.Send(PTZ_MOVE_REQ, p.data(), p.size());
}

void CPtzControl::SendPtzPreset(int mode, int number) {
  // While a learning run is pending, sending a preset also lights the panel's preset buttons.
  if (m_bPresetPending)
    if (IPtzPanel* panel = PadFromHandle<IPtzPanel>(PtzPanel())) panel->SetPresetLook(kPtzPresetOn);
  const PtzPayload p = PtzPresetPayload(mode, number);
  m_link.Send(PTZ_MOVE_REQ, p.data(), p.size());
}

void CPtzControl::SendPtzCommand(int subCommand) {
  const PtzPayload p = PtzMovePayload(subCommand);
  m_link.Send(PTZ_MOVE_REQ, p.data(), p.size());
}

void CPtzControl::StartLearningRun(int number) {
  // Only records the run; the request itself goes out separately.
  m_nPendingPreset = number;
  m_bPresetPending = true;
}

void CPtzControl::OpenPtzPad(int value) {
  // An open keypad only takes the new value, even during a learning run.
  if (IPtzKeypad* pad = PadFromHandle<IPtzKeypad>(PtzKeypad())) {
    pad->SetValue(value);
    return;
  }
  // exchange clears the flag and reads it in one step, so the learn end is sent once.
  if (m_bPresetPending.exchange(false)) {
    // The preset button ends the learning run instead of opening the keypad.
    SendPtzPreset(kPtzLearnEnd, m_nPendingPreset.load());
    if (IPtzPanel* panel = PadFromHandle<IPtzPanel>(PtzPanel())) panel->SetPresetLook(kPtzPresetNormal);
    return;
  }
  // SetValue reaches the keypad only if the owner made a live window.
  m_hPtzPad = m_owner->MakePtzPad(PtzPad::kKeypad, 0);
  if (IPtzKeypad* pad = PadFromHandle<IPtzKeypad>(PtzKeypad())) pad->SetValue(value);
}

void CPtzControl::OnPtzPresetButton(int flag) {
  if (flag == 0) OpenPtzPad(0);
}

void CPtzControl::ClosePtzPanel() {
  m_link.PostButtonLook(IDC_PAN, ButtonLook::kNormal);
  m_link.PostButtonLook(IDC_ZOOM, ButtonLook::kNormal);
  // Clearing channel and state makes the next open choose and ask anew.
  m_nPtzChannel = 0;
  m_nPtzState = 0;
  // Closing the panel ends a learning run.
  if (m_bPresetPending.exchange(false)) SendPtzPreset(kPtzLearnEnd, m_nPendingPreset.load());
  // The stored handle is cleared before the close is posted, so later lookups see no panel.
  PostMessage(m_hPtzPanel.exchange(kNoWindow), WM_CLOSE);
}

void CPtzControl::ClosePtzController() { PostMessage(m_hPtzPad.exchange(kNoWindow), WM_CLOSE); }

void CPtzControl::ShowPtzMenuPanel() {
  // An open dome pad is left as it is.
  if (DomePad()) return;
  // The arrows move in the dome's menu in pan/tilt mode.
  if (m_nPtzMode == kPtzModeZoom && PtzPanel()) OpenPtzPanel(kPtzModePan);
  m_hDomePad = m_owner->MakePtzPad(PtzPad::kDomePad, 0);
}

void CPtzControl::ClosePtzMenuPanel() {
  PostMessage(m_hDomePad.exchange(kNoWindow), WM_CLOSE);
  // The channel and split commands never stay blocked by a pad that is gone.
  if (IPtzPanel* panel = PadFromHandle<IPtzPanel>(PtzPanel())) panel->SetDomeMenu(false);
}

void CPtzControl::ClosePtzPads() {
  for (std::atomic<HWND>* h : {&m_hPtzPad, &m_hDomePad, &m_hPtzPanel}) PostMessage(h->exchange(kNoWindow), WM_CLOSE);
  m_nPtzChannel = 0;
  m_nPtzState = 0;
  m_bPresetPending = false;
  m_link.PostButtonLook(IDC_PAN, ButtonLook::kNormal);
  m_link.PostButtonLook(IDC_ZOOM, ButtonLook::kNormal);
}

bool CPtzControl::RecvFn_PtzChannelAck(const NetHeader& h) {
  // The whole payload is read so the stream stays aligned; a failed read returns false, which ends
  // the receive loop.
  std::vector<uint8_t> p(h.PayloadSize());
  if (!p.empty() && !m_link.ReadPayload(p.data(), p.size())) return false;
  // Only a first byte of 1 means PTZ is there; an empty payload counts as none.
  const bool available = !p.empty() && p[0] == 1;
  const HWND panel = m_hPtzPanel.load();
  // The state is kept only while the panel lives; it gets availability in wParam and the pending
  // run in lParam.
  if (IsWindow(panel)) {
    m_nPtzState = available ? 2 : 1;
    PostMessage(panel, WM_PTZ_CHANNEL_STATE, available ? 1 : 0, m_bPresetPending ? 1 : 0);
  }
  return true;
}

}  // namespace vidarc
