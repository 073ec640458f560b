// The channel and split buttons, Live, OSD, Arrange and SelAudio: what the
// display window shows, which channels the recorder is asked to send, and
// the selected audio channel. Also the decoding threads' view of the main
// window during live video.
#include <QAbstractButton>
#include <bit>
#include <chrono>
#include <thread>

#include "app/maindlg.h"
#include "ui/clockwnd.h"
#include "media/display/screenwnd.h"
#include "media/display/videodisplay.h"
#include "media/decode/videohost.h"
#include "net/screennet.h"
#include "util/bytes.h"

namespace vidarc {

// The decoding threads' host over the main window, its display window and
// its connection.
class CMainVideoHost : public IVideoHost {
 public:
  explicit CMainVideoHost(CMainDlg* dlg) : m_dlg(dlg), m_display(dlg->m_pDisplay) {}

  IVideoDisplay* Display() override { return &m_display; }
  bool HasConnection() override { return m_dlg->m_pScreenNet != nullptr; }
  int ModelFamily() override {
    CScreenNet* net = m_dlg->m_pScreenNet;
    return net ? net->m_nModelFamily.load() : 0;
  }
  bool IsLiveDropped(int channel) override {
    CScreenNet* net = m_dlg->m_pScreenNet;
    return net && net->m_bLiveOn && ((net->m_wLiveDropMask.load() >> (channel & 15)) & 1);
  }
  bool PlaybackClockTime(int, uint32_t*) override { return false; }
  void SetMainClockTime(uint32_t t) override {
    if (m_dlg->m_pClock) m_dlg->m_pClock->m_time.store(int32_t(t));
  }
  std::string OwnCameraName(int channel) override { return m_dlg->CameraName(channel); }
  std::string RecorderCameraName(int channel) override {
    CScreenNet* net = m_dlg->m_pScreenNet;
    if (!net) return {};
    const char* n = net->m_szCameraName[channel & 15];
    return std::string(n, strnlen(n, 32));
  }
  bool GetAudioFacts(int mode, AudioFacts* facts) override {
    CScreenNet* net = m_dlg->m_pScreenNet;
    if (!net || (mode != kModeLive && mode != kModeRemotePlay)) return false;
    facts->audioMask = net->m_nAudioMask;
    return true;
  }
  int AudioChannelState(int mode, int channel) override { return m_dlg->GetAudioChannelState(mode, channel); }
  uint8_t DeinterlaceSetting(int channel) override { return m_dlg->m_byDeinterlace[channel & 15]; }
  HMODULE Mpeg4Library() override { return m_dlg->m_hMp4Core; }
  HMODULE H264Library() override { return m_dlg->m_hH264; }
  void PostPlainMessage(WPARAM which) override { PostMessage(m_dlg->GetSafeHwnd(), WM_PLAIN_MESSAGE_BOX, which); }

 private:
  CMainDlg* m_dlg;
  CScreenVideoDisplay m_display;
};

namespace {

// Page counts per layout code for the channel counts of live video.
const int kPages4[kLayoutCount] = {4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
const int kPages8[kLayoutCount] = {8, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
const int kPages16[kLayoutCount] = {16, 4, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1};

int SplitButtonOf(int code) {
  for (int i = 0; i < 9; ++i)
    if (kSplitLayoutCodes[i] == code) return IDC_SPLIT_FIRST + i;
  return -1;
}

}  // namespace

IVideoHost* CMainDlg::LiveVideoHost() {
  std::lock_guard<std::mutex> g(m_csVideoHost);
  if (!m_pDisplay) return nullptr;
  if (!m_pVideoHost) m_pVideoHost = std::make_shared<CMainVideoHost>(this);
  return m_pVideoHost.get();
}

uint16_t CMainDlg::HiddenChannelMask() const {
  if (!m_pDisplay) return 0;
  uint16_t m = 0;
  for (int c = 0; c < kMaxChannels; ++c)
    if (m_pDisplay->IsChannelHidden(c)) m |= uint16_t(1u << c);
  return m;
}

uint16_t CMainDlg::ShownChannelMask() const { return m_pDisplay ? m_pDisplay->GetShownMask() : 0; }

// The connection calls these from its receive thread too: the display window
// changes on the user-interface thread.
void CMainDlg::LiveStarting(int channelNum) {
  // The decoding threads that the connection makes next read the view mode
  // once, as they start: it must be live before they are made.
  if (m_pDisplay) m_pDisplay->m_nDisplayMode = kDisplayLive;
  PostMessage(GetSafeHwnd(), WM_LIVE_VIEW, 0, channelNum);
}
void CMainDlg::LiveChannels(uint16_t mask) { PostMessage(GetSafeHwnd(), WM_LIVE_VIEW, 1, mask); }
void CMainDlg::LiveEnded() { PostMessage(GetSafeHwnd(), WM_LIVE_VIEW, 2, 0); }

void CMainDlg::OnLiveView(WPARAM what, LPARAM arg) {
  if (!m_pDisplay) return;
  CScreenWnd* d = m_pDisplay;
  auto layout = [&](int code, const int pages[kLayoutCount]) {
    for (int i = 0; i < 9; ++i) SetButtonLook(IDC_SPLIT_FIRST + i, ButtonLook::kNormal);
    std::copy(pages, pages + kLayoutCount, d->m_nPages);
    d->m_nPage = 0;
    d->SetLayoutPage(code, 0);
    SetButtonLook(SplitButtonOf(code), ButtonLook::kLit);
  };
  switch (what) {
    case 0: {
      d->SetAvailableMask(0, true);
      d->update();
      d->m_nDisplayMode = kDisplayLive;
      const int n = int(arg);
      if (n <= 4) layout(1, kPages4);
      else if (n <= 8) layout(6, kPages8);
      else layout(14, kPages16);
      d->ClearFrameMask();
      break;
    }
    case 1:
      if (d->SetAvailableMask(uint16_t(arg), false)) d->update();
      break;
    case 2:
      d->SetAvailableMask(0, true);
      d->m_nDisplayMode = 0;
      for (int i = 0; i < 16; ++i) SetButtonLook(IDC_CHANNEL_FIRST + i, ButtonLook::kNormal);
      layout(14, kPages16);
      d->update();
      break;
    case kLiveViewSavedLayout:
      LoadScreenLayout(true);
      break;
    default:
      break;
  }
}

bool CMainDlg::OnLiveControl(int id) {
  if (id >= IDC_CHANNEL_FIRST && id <= IDC_CHANNEL_LAST) {
    SelectChannel(id - IDC_CHANNEL_FIRST, false);
    return true;
  }
  if (id >= IDC_SPLIT_FIRST && id <= IDC_SPLIT_LAST) {
    SetSplitMode(kSplitLayoutCodes[id - IDC_SPLIT_FIRST]);
    return true;
  }
  switch (id) {
    case IDC_BTN_LIVE:
      OnLive();
      return true;
    case IDC_OSD:
      OnOsd();
      return true;
    case IDC_ARRANGE:
      OnArrange();
      return true;
    case IDC_SELAUDIO:
      OnSelAudio();
      return true;
    case IDC_PLAY_PAUSE:
      OnPause();
      return true;
    default:
      return false;
  }
}

void CMainDlg::SendViewMask() {
  CScreenNet* net = m_pScreenNet;
  if (!net || !m_pDisplay) return;
  const uint32_t shown = m_pDisplay->GetShownMask();
  uint8_t payload[4];
  if (net->m_bLiveOn) {
    PutBE32(payload, shown);
    net->Send(LIVE_REQ, payload, sizeof(payload));
  } else if (net->m_bViewChSupported && net->m_bRemotePlayOn) {
    // Only channels that both play back and are shown are asked for.
    PutBE32(payload, net->m_nSearchChannelMask.load() & shown);
    net->Send(PLAY_VIEW_CH, payload, sizeof(payload));
  }
}

namespace {

// While the PTZ panel drives the dome's own menu, the panes stay as they are.
bool DomeMenuOpen(const CMainDlg* dlg) {
  const CScreenNet* net = dlg->m_pScreenNet;
  return net && net->m_bPtzDomeMenu;
}

bool LocalPlayerPaused(const CMainDlg* dlg) {
  return dlg->m_pLocalPlay && dlg->m_pLocalPlay->m_nState == LPLAY_PAUSE;
}

// After the shown channels changed: remote stepping starts a new segment so
// that the new panes get a key frame; a paused local player shows its
// current frame again on the new panes; a frozen live picture is redrawn in
// the new layout. `storeWhileStepping`: the shown mask is remembered during
// remote stepping too.
void AfterShownChange(CMainDlg* dlg, bool storeWhileStepping) {
  CScreenNet* net = dlg->m_pScreenNet;
  if (dlg->m_pDisplay) {
    const int shown = dlg->m_pDisplay->GetShownMask();
    const int mode = net ? net->m_nPlayMode.load() : 0;
    if (net && net->m_bRemotePlayOn && (mode == LPLAY_STEP_BACK || mode == LPLAY_STEP_FORWARD)) {
      if (shown != dlg->m_nLastShownMask) {
        net->m_bNewSegment = true;
        if (storeWhileStepping) dlg->m_nLastShownMask = shown;
      }
    } else if (LocalPlayerPaused(dlg) && shown != dlg->m_nLastShownMask) {
      dlg->m_pLocalPlay->m_byRefresh = 1;
      dlg->m_nLastShownMask = shown;
    }
  }
  if (net && net->m_bLiveOn && net->m_bLivePaused && dlg->m_pDisplay) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    dlg->m_pDisplay->update();
  }
}

}  // namespace

void CMainDlg::SetSplitMode(int code) {
  if (DomeMenuOpen(this)) return;
  bool hasVideo = false;
  if (m_pDisplay) {
    m_pDisplay->m_bZoomed = false;
    // A paused local player keeps its last pictures on the new panes.
    if (!LocalPlayerPaused(this)) m_pDisplay->SetSignalMask(0);
    hasVideo = m_pDisplay->SetLayout(code);
    m_pDisplay->SetHoldPage(false);
  }
  for (int i = 0; i < 9; ++i) SetButtonLook(IDC_SPLIT_FIRST + i, ButtonLook::kNormal);
  SendViewMask();
  if (int b = SplitButtonOf(code); b >= 0) SetButtonLook(b, ButtonLook::kLit);
  for (int i = 0; i < 16; ++i) SetButtonLook(IDC_CHANNEL_FIRST + i, ButtonLook::kNormal);
  if (m_pDisplay && code == 0 && hasVideo) {
    const int c = m_pDisplay->GetPaneChannel(m_pDisplay->GetLayoutPage());
    if (c >= 0 && c < 16) SetButtonLook(IDC_CHANNEL_FIRST + c, ButtonLook::kLit);
  }
  ChooseAudioChannel(true);
  AfterShownChange(this, true);
}

void CMainDlg::SelectChannel(int channel, bool fromDoubleClick) {
  if (channel < 0 || channel > 15) return;
  if (DomeMenuOpen(this)) return;
  if (!fromDoubleClick && m_pDisplay) m_pDisplay->m_bZoomed = false;
  if (m_pDisplay) {
    if (m_pDisplay->ShowSingleChannel(channel)) {
      for (int i = 0; i < 16; ++i) SetButtonLook(IDC_CHANNEL_FIRST + i, ButtonLook::kNormal);
      SetButtonLook(IDC_CHANNEL_FIRST + channel, ButtonLook::kLit);
      for (int i = 0; i < 9; ++i) SetButtonLook(IDC_SPLIT_FIRST + i, ButtonLook::kNormal);
      SetButtonLook(IDC_SPLIT_FIRST, ButtonLook::kLit);
    }
    SendViewMask();
    CScreenNet* net = m_pScreenNet;
    const uint32_t audio = net ? net->m_nAudioMask.load() : 0;
    if ((audio >> channel) & 1) m_nAudioChannel = channel;
  }
  AfterShownChange(this, false);
}

void CMainDlg::OnPause() {
  if (!m_pDisplay) return;
  switch (m_pDisplay->m_nDisplayMode.load()) {
    case kDisplayLive: {
      CScreenNet* net = m_pScreenNet;
      if (!net) return;
      if (!net->m_bLivePaused) {
        // A running live backup starts a new segment at the freeze.
        ++net->m_nStreamSerial;
        net->m_bLivePaused = true;
        SetButtonLook(IDC_PLAY_PAUSE, ButtonLook::kLit);
      } else {
        net->m_bLivePaused = false;
        SetButtonLook(IDC_PLAY_PAUSE, ButtonLook::kNormal);
      }
      return;
    }
    case kDisplayLocalPlay:
      if (m_pLocalPlay) {
        const int st = m_pLocalPlay->m_nState;
        if (st == LPLAY_BACKWARD || st == LPLAY_FORWARD || st == LPLAY_SLOW_BACKWARD || st == LPLAY_SLOW_FORWARD)
          m_pLocalPlay->Control(LPLAY_PAUSE);
      }
      return;
    default:
      // Remote playback pauses through its own control, which comes with it.
      return;
  }
}

void CMainDlg::OnLive() {
  CScreenNet* net = m_pScreenNet;
  if (m_pLocalPlay || !net || net->m_bRemotePlayOn) return;
  if (net->m_bLiveOn)
    net->StopLive();
  else
    net->SendLiveRequest();
}

void CMainDlg::OnOsd() {
  if (!m_pDisplay) return;
  int style = 0;
  m_pDisplay->GetCaptionStyle(&style);
  m_pDisplay->SetCaptionStyle((style + 1) % 3);
  m_pDisplay->update();
}

void CMainDlg::OnArrange() {
  if (!m_pDisplay) return;
  m_pDisplay->ResetPaneOrder();
  SendViewMask();
  int code = 0;
  WORD page = 0;
  m_pDisplay->GetLayout(&code, &page);
  if (code == 0) {
    for (int i = 0; i < 16; ++i) SetButtonLook(IDC_CHANNEL_FIRST + i, ButtonLook::kNormal);
    const int c = m_pDisplay->GetPaneChannel(m_pDisplay->GetLayoutPage());
    if (c >= 0 && c < 16) SetButtonLook(IDC_CHANNEL_FIRST + c, ButtonLook::kLit);
  }
  m_pDisplay->update();
  ChooseAudioChannel(true);
}

namespace {

// The next channel below n after `current`, wrapping to 0.
int NextAudioChannel(int current, int n) { return current < n - 1 ? current + 1 : 0; }

}  // namespace

void CMainDlg::ChooseAudioChannel(bool force) {
  CScreenNet* net = m_pScreenNet;
  const int m = net ? int(net->m_nAudioMask.load() & 0xFFFF) : 0;
  if (!force && m == m_nLastAudioMask) return;
  if (m != 0 && m_pDisplay) {
    const int n = 32 - std::countl_zero(uint32_t(m));
    int tries = 0;
    while (!(m_nAudioChannel >= 0 && m_pDisplay->IsChannelShown(m_nAudioChannel, WORD(m)))) {
      m_nAudioChannel = NextAudioChannel(m_nAudioChannel, n);
      if (++tries > n) {
        m_nAudioChannel = -1;
        break;
      }
    }
  }
  m_nLastAudioMask = m;
}

void CMainDlg::OnSelAudio() {
  CScreenNet* net = m_pScreenNet;
  const int m = net ? int(net->m_nAudioMask.load() & 0xFFFF) : 0;
  if (m == 0 || !m_pDisplay) return;
  const int n = 32 - std::countl_zero(uint32_t(m));
  for (int i = 0; i <= n; ++i) {
    m_nAudioChannel = NextAudioChannel(m_nAudioChannel, n);
    if (m_pDisplay->IsChannelShown(m_nAudioChannel, WORD(m))) return;
  }
  m_nAudioChannel = -1;
}

int CMainDlg::GetAudioChannelState(int kind, int channel) {
  if (kind != 1 && kind != 2) return -1;  // local playback has no audio source here yet
  CScreenNet* net = m_pScreenNet;
  if (!net) return -1;
  if (!((net->m_nAudioMask.load() >> (channel & 15)) & 1)) return 0;
  return channel == m_nAudioChannel ? 2 : 1;
}

int CMainDlg::GetAudioChannelIndex(int mask) {
  int index = 0;
  for (int c = 0; c < 16; ++c) {
    if (!((mask >> c) & 1)) continue;
    if (m_nAudioChannel == -1) m_nAudioChannel = c;
    if (c == m_nAudioChannel) return index;
    ++index;
  }
  return index;
}

}  // namespace vidarc
