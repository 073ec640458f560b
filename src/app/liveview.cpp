#include "app/liveview.h"

#include "app/maindisplay.h"
#include "app/mainlayout.h"
#include "app/mainstate.h"
#include "net/livereceiver.h"
#include "net/panestreams.h"
#include "net/playprogress.h"
#include "net/ptzcontrol.h"
#include "net/sessionview.h"
#include "recordings/localplay.h"

namespace vidarc {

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

CLiveView::CLiveView(const Parts& parts)
    : m_display(parts.display),
      m_state(parts.state),
      m_controls(parts.controls),
      m_localPlay(parts.localPlay),
      m_net(parts.net) {}

void CLiveView::LightSplitButton(int code) {
  for (int i = 0; i < 9; ++i) m_controls.SetButtonLook(IDC_SPLIT_FIRST + i, ButtonLook::kNormal);
  if (int b = SplitButtonOf(code); b >= 0) m_controls.SetButtonLook(b, ButtonLook::kLit);
}

void CLiveView::ClearChannelButtons() {
  for (int i = 0; i < 16; ++i) m_controls.SetButtonLook(IDC_CHANNEL_FIRST + i, ButtonLook::kNormal);
}

void CLiveView::OnLiveView(WPARAM what, LPARAM arg) {
  IMainDisplay* d = &m_display;
  auto layout = [&](int code, const int pages[kLayoutCount]) {
    for (int i = 0; i < 9; ++i) m_controls.SetButtonLook(IDC_SPLIT_FIRST + i, ButtonLook::kNormal);
    d->SetPageCounts(pages);
    d->SetLayoutPage(code, 0);
    m_controls.SetButtonLook(SplitButtonOf(code), ButtonLook::kLit);
  };
  switch (int(what)) {
    case kLiveViewStarting:
    case kLiveViewPlayStarting: {
      d->SetAvailableMask(0, true);
      d->Repaint();
      m_state.SetDisplayMode(what == kLiveViewStarting ? kDisplayLive : kDisplayRemotePlay);
      d->EndZoom();
      const int n = int(arg);
      if (n <= 4) layout(1, kPages4);
      else if (n <= 8) layout(6, kPages8);
      else layout(14, kPages16);
      d->ClearFrameMask();
      break;
    }
    case kLiveViewChannels:
      if (d->SetAvailableMask(uint16_t(arg), false)) d->Repaint();
      break;
    case kLiveViewEnded:
    case kLiveViewPlayEnded:
      // Opening a recording stops live video or remote playback and takes
      // the display at once; the note of that stop comes after and leaves
      // the local player's display as it is.
      if (m_state.DisplayMode() == kDisplayLocalPlay) break;
      d->SetAvailableMask(0, true);
      m_state.SetDisplayMode(kDisplayIdle);
      ClearChannelButtons();
      layout(14, kPages16);
      d->Repaint();
      break;
    case kLiveViewHidden:
      if (arg) d->SetAvailableMask(0, true);
      d->Repaint();
      break;
    case kLiveViewRepaint:
      d->Repaint();
      break;
    case kLiveViewAudioMask:
      if (Connected()) m_net.streams->Audio().OnAudioMask(uint16_t(arg));
      break;
    default:
      break;
  }
}

bool CLiveView::OnControl(int id) {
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

void CLiveView::SendViewMask() {
  if (Connected()) m_net.streams->AskForShownChannels(m_display.GetShownMask());
}

// While the PTZ panel drives the dome's own menu, the panes stay as they are.
bool CLiveView::DomeMenuOpen() const { return Connected() && m_net.ptz->IsPtzDomeMenu(); }

bool CLiveView::LocalPlayerPaused() const { return m_state.LocalPlay() == LPLAY_PAUSE; }

// After the shown channels changed: remote stepping starts a new segment so
// that the new panes get a key frame; a paused local player shows its
// current frame again on the new panes; a frozen live picture is repainted
// in the new layout (pictures still on their way repaint their panes as they
// arrive). `storeWhileStepping`: the shown mask is remembered during remote
// stepping too.
void CLiveView::AfterShownChange(bool storeWhileStepping) {
  const int shown = m_display.GetShownMask();
  const int mode = Connected() ? m_net.session->PlayMode() : 0;
  if (Connected() && m_net.session->IsRemotePlayOn() && (mode == LPLAY_STEP_BACK || mode == LPLAY_STEP_FORWARD)) {
    if (shown != m_nLastShownMask) {
      m_net.progress->StartNewSegment();
      if (storeWhileStepping) m_nLastShownMask = shown;
    }
  } else if (LocalPlayerPaused() && shown != m_nLastShownMask) {
    m_localPlay.RefreshLocalPanes();
    m_nLastShownMask = shown;
  }
  if (Connected() && m_net.session->IsLiveOn() && m_net.live->IsLivePaused()) m_display.Repaint();
}

void CLiveView::SetSplitMode(int code) {
  if (DomeMenuOpen()) return;
  m_display.EndZoom();
  // A paused local player keeps its last pictures on the new panes.
  if (!LocalPlayerPaused()) m_display.SetSignalMask(0);
  const bool hasVideo = m_display.SetLayout(code);
  m_display.SetHoldPage(false);
  for (int i = 0; i < 9; ++i) m_controls.SetButtonLook(IDC_SPLIT_FIRST + i, ButtonLook::kNormal);
  SendViewMask();
  if (int b = SplitButtonOf(code); b >= 0) m_controls.SetButtonLook(b, ButtonLook::kLit);
  ClearChannelButtons();
  if (code == 0 && hasVideo) {
    const int c = m_display.PaneOrder().GetPaneChannel(m_display.GetLayoutPage());
    if (c >= 0 && c < 16) m_controls.SetButtonLook(IDC_CHANNEL_FIRST + c, ButtonLook::kLit);
  }
  if (Connected()) m_net.streams->Audio().ChooseAudioChannel(true);
  AfterShownChange(true);
}

void CLiveView::ShowSingleChannelButtons(int channel) {
  if (channel < 0 || channel > 15) return;
  ClearChannelButtons();
  m_controls.SetButtonLook(IDC_CHANNEL_FIRST + channel, ButtonLook::kLit);
  LightSplitButton(0);
}

void CLiveView::ZoomRestored(int code) {
  LightSplitButton(code);
  ClearChannelButtons();
  SendViewMask();
  AfterShownChange(false);
}

void CLiveView::SelectChannel(int channel, bool fromDoubleClick) {
  if (channel < 0 || channel > 15) return;
  if (DomeMenuOpen()) return;
  if (!fromDoubleClick) m_display.EndZoom();
  // The display window lights the channel's buttons through its owner.
  m_display.ShowSingleChannel(channel);
  SendViewMask();
  if (Connected()) m_net.streams->Audio().SelectAudioChannelOf(channel);
  AfterShownChange(false);
}

void CLiveView::OnPause() {
  switch (m_state.DisplayMode()) {
    case kDisplayLive: {
      if (!Connected()) return;
      const bool paused = m_net.live->ToggleLivePause();
      m_controls.SetButtonLook(IDC_PLAY_PAUSE, paused ? ButtonLook::kLit : ButtonLook::kNormal);
      return;
    }
    case kDisplayLocalPlay: {
      const int st = m_state.LocalPlay();
      if (st == LPLAY_BACKWARD || st == LPLAY_FORWARD || st == LPLAY_SLOW_BACKWARD || st == LPLAY_SLOW_FORWARD)
        m_localPlay.PauseLocalPlayer();
      return;
    }
    default:
      // Remote playback pauses through its own control, which comes with it.
      return;
  }
}

void CLiveView::OnLive() {
  if (m_state.LocalPlayOn() || !Connected() || m_net.session->IsRemotePlayOn()) return;
  if (m_net.session->IsLiveOn())
    m_net.live->StopLive();
  else
    m_net.live->SendLiveRequest();
}

void CLiveView::OnOsd() {
  int style = 0;
  m_display.Osd().GetCaptionStyle(&style);
  m_display.Osd().SetCaptionStyle((style + 1) % 3);
  m_display.Repaint();
}

void CLiveView::OnArrange() {
  m_display.ResetPaneOrder();
  SendViewMask();
  int code = 0;
  m_display.GetLayout(&code);
  if (code == 0) {
    ClearChannelButtons();
    const int c = m_display.PaneOrder().GetPaneChannel(m_display.GetLayoutPage());
    if (c >= 0 && c < 16) m_controls.SetButtonLook(IDC_CHANNEL_FIRST + c, ButtonLook::kLit);
  }
  m_display.Repaint();
  if (Connected()) m_net.streams->Audio().ChooseAudioChannel(true);
}

void CLiveView::OnSelAudio() {
  if (Connected()) m_net.streams->Audio().SelectNextAudioChannel();
}

}  // namespace vidarc
