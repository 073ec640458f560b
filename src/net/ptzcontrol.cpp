// PTZ control, two-way audio requests and the recorder's clock notices.
//
// The pads' handles are written on the user-interface thread only; the
// receive thread reads them and only posts to them (a gone pad gets
// nothing). Everything a pad shows is changed through its handle on the
// user-interface thread or by a posted message.
#include <cstring>
#include <thread>

#include "net/screennet.h"
#include "platform/trace.h"
#include "util/bytes.h"

namespace vidarc {

HWND CScreenNet::LivePad(const std::atomic<HWND>& h) {
  const HWND w = h.load();
  return IsWindow(w) ? w : kNoWindow;
}

int CScreenNet::PtzMode() const { return m_nPtzMode.load(); }

bool CScreenNet::IsPtzDomeMenu() const {
  IPtzPanel* panel = PadFromHandle<IPtzPanel>(m_hPtzPanel.load());
  return panel && panel->IsDomeMenu();
}

bool CScreenNet::HasPresetRight() const {
  const int slot = m_nUserSlot.load();
  if (slot < 0 || slot >= int(sizeof m_PresetRights)) return false;
  std::lock_guard<std::mutex> g(m_csFacts);
  return m_PresetRights[slot] != 0;
}

// ---- The panel -------------------------------------------------------------

void CScreenNet::OpenPtzPanel(int mode) {
  mode = mode == kPtzModeZoom ? kPtzModeZoom : kPtzModePan;
  PostButtonLook(IDC_PAN, mode == kPtzModePan ? ButtonLook::kLit : ButtonLook::kNormal);
  PostButtonLook(IDC_ZOOM, mode == kPtzModeZoom ? ButtonLook::kLit : ButtonLook::kNormal);
  m_nPtzMode = mode;
  if (IPtzPanel* panel = PadFromHandle<IPtzPanel>(PtzPanel())) {
    panel->SetMode(mode);
    panel->Bring();
    return;
  }
  m_hPtzPanel = m_owner->MakePtzPad(PtzPad::kPanel, mode);
  if (!PtzPanel()) return;
  PtzChannelInput in = m_owner->PtzPage();
  in.current = m_nPtzChannel.load();
  in.dropMask = LiveDropMask();
  const int channel = ChoosePtzChannel(in);
  if (channel < 0) return;  // no camera on the page is sent: nothing to ask
  m_nPtzChannel = channel;
  SendPtzChannel();
}

void CScreenNet::SendPtzChannel() {
  const PtzPayload p = PtzChannelPayload(m_nPtzChannel.load(), m_nPtzMode.load());
  Send(PTZ_CHANNEL_REQ, p.data(), p.size());
}

void CScreenNet::SetPtzChannel(int channel) {
  if (channel < 0 || channel > 15) return;
  // What the recorder said of the old camera does not hold for the new one:
  // no answer yet, until its PTZ_CHANNEL_ACK.
  m_nPtzState = 0;
  m_nPtzChannel = channel;
  SendPtzChannel();
}

void CScreenNet::SendPtzMove(bool stop, int direction) {
  if (stop) {
    Send(PTZ_MOVE_STOP);
    return;
  }
  const int code = PtzMoveCode(m_nPtzMode.load(), direction);
  if (code < 0) return;
  const PtzPayload p = PtzMovePayload(code);
  Send(PTZ_MOVE_REQ, p.data(), p.size());
}

void CScreenNet::SendPtzPreset(int mode, int number) {
  if (m_bPresetPending)
    if (IPtzPanel* panel = PadFromHandle<IPtzPanel>(PtzPanel())) panel->SetPresetLook(kPtzPresetOn);
  const PtzPayload p = PtzPresetPayload(mode, number);
  Send(PTZ_MOVE_REQ, p.data(), p.size());
}

void CScreenNet::SendPtzCommand(int subCommand) {
  const PtzPayload p = PtzMovePayload(subCommand);
  Send(PTZ_MOVE_REQ, p.data(), p.size());
}

void CScreenNet::StartLearningRun(int number) {
  m_nPendingPreset = number;
  m_bPresetPending = true;
}

void CScreenNet::OpenPtzPad(int value) {
  if (IPtzKeypad* pad = PadFromHandle<IPtzKeypad>(PtzKeypad())) {
    pad->SetValue(value);
    return;
  }
  if (m_bPresetPending.exchange(false)) {
    // The preset button ends the learning run instead of opening the keypad.
    SendPtzPreset(kPtzLearnEnd, m_nPendingPreset.load());
    if (IPtzPanel* panel = PadFromHandle<IPtzPanel>(PtzPanel())) panel->SetPresetLook(kPtzPresetNormal);
    return;
  }
  m_hPtzPad = m_owner->MakePtzPad(PtzPad::kKeypad, 0);
  if (IPtzKeypad* pad = PadFromHandle<IPtzKeypad>(PtzKeypad())) pad->SetValue(value);
}

void CScreenNet::OnPtzPresetButton(int flag) {
  if (flag == 0) OpenPtzPad(0);
}

void CScreenNet::ClosePtzPanel() {
  PostButtonLook(IDC_PAN, ButtonLook::kNormal);
  PostButtonLook(IDC_ZOOM, ButtonLook::kNormal);
  m_nPtzChannel = 0;
  m_nPtzState = 0;
  // Closing the panel ends a learning run.
  if (m_bPresetPending.exchange(false)) SendPtzPreset(kPtzLearnEnd, m_nPendingPreset.load());
  PostMessage(m_hPtzPanel.exchange(kNoWindow), WM_CLOSE);
}

void CScreenNet::ClosePtzController() { PostMessage(m_hPtzPad.exchange(kNoWindow), WM_CLOSE); }

void CScreenNet::ShowPtzMenuPanel() {
  if (DomePad()) return;
  // The arrows move in the dome's menu in pan/tilt mode.
  if (m_nPtzMode == kPtzModeZoom && PtzPanel()) OpenPtzPanel(kPtzModePan);
  m_hDomePad = m_owner->MakePtzPad(PtzPad::kDomePad, 0);
}

void CScreenNet::ClosePtzMenuPanel() {
  PostMessage(m_hDomePad.exchange(kNoWindow), WM_CLOSE);
  // The channel and split commands never stay blocked by a pad that is gone.
  if (IPtzPanel* panel = PadFromHandle<IPtzPanel>(PtzPanel())) panel->SetDomeMenu(false);
}

void CScreenNet::ClosePtzPads() {
  for (std::atomic<HWND>* h : {&m_hPtzPad, &m_hDomePad, &m_hPtzPanel}) PostMessage(h->exchange(kNoWindow), WM_CLOSE);
  m_nPtzChannel = 0;
  m_nPtzState = 0;
  m_bPresetPending = false;
  PostButtonLook(IDC_PAN, ButtonLook::kNormal);
  PostButtonLook(IDC_ZOOM, ButtonLook::kNormal);
}

bool CScreenNet::RecvFn_PtzChannelAck(const NetHeader& h) {
  std::vector<uint8_t> p;
  if (!ReadWhole(h, p)) return false;
  const bool available = !p.empty() && p[0] == 1;
  const HWND panel = m_hPtzPanel.load();
  if (IsWindow(panel)) {
    m_nPtzState = available ? 2 : 1;
    PostMessage(panel, WM_PTZ_CHANNEL_STATE, available ? 1 : 0, m_bPresetPending ? 1 : 0);
  }
  return true;
}

// ---- Two-way audio ---------------------------------------------------------

void CScreenNet::StartListen() {
  if (!m_owner->HasSoundDevice()) return;
  m_bListenRequested = true;
  if (!Send(A_LISTEN_REQ)) m_bListenRequested = false;
}

void CScreenNet::StopListen() {
  m_bListenRequested = false;
  // The stop request goes whenever the uplink ran, sound device or not.
  if (m_bListenOn.exchange(false)) Send(A_LISTEN_STOP_REQ);
  PostButtonLook(IDC_BTN_MIKE, ButtonLook::kNormal);
}

void CScreenNet::OnListenStarted() {
  m_bListenOn = true;
  PostButtonLook(IDC_BTN_MIKE, ButtonLook::kLit);
}

void CScreenNet::OnListenStopped() {
  m_bListenRequested = false;
  m_bListenOn = false;
  PostButtonLook(IDC_BTN_MIKE, ButtonLook::kNormal);
}

bool CScreenNet::RecvFn_ListenAck(const NetHeader& h) {
  if (h.PayloadSize() && !DropPayload(h.PayloadSize())) return false;
  // Only the answer to our own request switches the microphone on.
  if (m_bListenRequested.exchange(false)) PostMessage(m_owner->NetOwnerWindow(), WM_A_LISTEN_ACK);
  return true;
}

bool CScreenNet::RecvFn_ListenNack(const NetHeader& h) {
  const int reason = ReadReason(h);
  if (reason == kReasonReadFailed) return false;
  m_bListenRequested = false;
  StatusReport st;
  if (!RefusalStatus(A_LISTEN_NACK, reason, st)) return true;
  if (reason != 1 && reason != 54) {
    PostMessage(m_owner->NetOwnerWindow(), WM_A_LISTEN_STOP);
    std::this_thread::yield();
  }
  PostStatus(st.kind, st.code);
  return true;
}

// ---- The recorder's clock --------------------------------------------------

bool CScreenNet::ReadWhole(const NetHeader& h, std::vector<uint8_t>& out) {
  out.resize(h.PayloadSize());
  return out.empty() || ReadPayload(out.data(), out.size());
}

bool CScreenNet::RecvFn_DvrTimeAck(const NetHeader& h) {
  std::vector<uint8_t> p;
  if (!ReadWhole(h, p)) return false;
  if (p.size() < 4) return true;
  PostMessage(m_hDstPage.load(), WM_DVR_TIME_ACK, WPARAM(GetBE32(p.data())));
  return true;
}

bool CScreenNet::RecvFn_DstInfo(const NetHeader& h) {
  std::vector<uint8_t> p;
  if (!ReadWhole(h, p)) return false;
  if (p.size() != kDstInfoSize) {
    Trace("connection: DST table of %zu bytes dropped\n", p.size());
    return true;
  }
  const uint32_t word = GetBE32(p.data());
  std::lock_guard<std::mutex> g(m_csClock);
  std::memcpy(m_DstInfo, p.data(), kDstInfoSize);
  std::memcpy(m_DstInfo, &word, 4);
  return true;
}

DstRule CScreenNet::DstEntry(int index) const {
  std::lock_guard<std::mutex> g(m_csClock);
  return ReadDstRule(m_DstInfo, sizeof m_DstInfo, index);
}

uint32_t CScreenNet::DstWord() const {
  std::lock_guard<std::mutex> g(m_csClock);
  uint32_t w;
  std::memcpy(&w, m_DstInfo, 4);
  return w;
}

bool CScreenNet::RecvFn_CamInfoChange(const NetHeader& h) {
  std::vector<uint8_t> p;
  if (!ReadWhole(h, p)) return false;
  uint16_t present;
  {
    std::lock_guard<std::mutex> g(m_csClock);
    if (p.size() == kCamInfoSize) std::memcpy(m_CamInfo, p.data(), kCamInfoSize);
    present = CameraPresentMask(m_CamInfo);
  }
  if (IsLiveOn()) m_owner->LiveChannels(present);
  m_owner->HiddenChannelsChanged(false);  // repaints the display window
  return true;
}

}  // namespace vidarc
