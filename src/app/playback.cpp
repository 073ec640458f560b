// The main window's playback, record and sound commands and its side of
// remote playback: the playback buttons by the display's mode, Stop, the
// position slider's seek, the sub-toolbar and what it asks of the window.
#include <QApplication>
#include <QTimer>
#include <filesystem>

#include "app/localplayhost.h"
#include "app/maindlg.h"
#include "app/mainlocalplay.h"
#include "app/mainplaybar.h"
#include "app/playbardlg.h"
#include "media/display/screenwnd.h"
#include "net/playrules.h"
#include "net/screennet.h"
#include "platform/paths.h"
#include "recordings/localplay.h"
#include "search/localsearchdlg.h"
#include "recordings/playlist.h"
#include "recordings/recset.h"
#include "search/remotesearch.h"
#include "ui/respack.h"
#include "util/bytes.h"
#include "util/text.h"

namespace vidarc {

void CMainDlg::PlaybackStarting(int channelNum) {
  // The decoding threads made next see the playback mode at once; the
  // layout and the buttons follow on this window's thread.
  if (m_pDisplay) m_pDisplay->m_nDisplayMode = kDisplayRemotePlay;
  PostMessage(GetSafeHwnd(), WM_LIVE_VIEW, kLiveViewPlayStarting, channelNum);
}

void CMainDlg::PlaybackEnded() { PostMessage(GetSafeHwnd(), WM_LIVE_VIEW, kLiveViewPlayEnded, 0); }

void CMainDlg::OnPlayButton(int id) {
  PlayButtonFacts f;
  f.displayMode = m_pDisplay ? m_pDisplay->m_nDisplayMode.load() : 0;
  if (m_pScreenNet) {
    f.remoteOn = m_pScreenNet->IsRemotePlayOn();
    f.stepMode = m_pScreenNet->IsPlayStepMode();
    f.playMode = m_pScreenNet->PlayMode();
  }
  CLocalPlayThread* player = m_localPlay->LocalPlayer();
  f.localPlayer = player != nullptr;
  f.localState = player ? player->m_nState.load() : 0;
  const int command = PlayButtonCommand(id, f);
  if (command == 0) return;
  if (f.displayMode == kDisplayRemotePlay)
    m_pScreenNet->RemotePlayControl(command);
  else if (f.displayMode == kDisplayLocalPlay)
    m_localPlay->LocalPlayControl(command);
}

void CMainDlg::StopPlayback() {
  // The opened recordings' list goes with any stop, whatever played.
  m_DisplayEvents.FreeFileEntries();
  const int mode = m_pDisplay ? m_pDisplay->m_nDisplayMode.load() : 0;
  if (mode == kDisplayRemotePlay) {
    if (m_pScreenNet && m_pScreenNet->IsRemotePlayOn()) {
      const bool fromSearch = m_pScreenNet->PlayState().Active();
      m_pScreenNet->StopRemotePlay();
      // A playback started from the search window brings that window back.
      if (fromSearch) {
        ++m_nSearchReopens;
        OpenRemoteSearch(false, 0, 0);
      }
    }
    if (m_pScreenNet) m_pScreenNet->Live().ForgetAudioChannel();
  } else if (mode == kDisplayLocalPlay) {
    m_localPlay->ClearPlayList();
    m_localPlay->StopLocalPlay(false);
  }
}

void CMainDlg::ShowSubBar(bool local) {
  DestroySubBar();
  m_pSubBarDlg = new CPlaybackSubBarDlg(*m_playBar, m_byOpacity[kOpacitySubBar], local, this);
  m_pSubBarDlg->show();
}

void CMainDlg::RemotePlayStarted() {
  // The display's event list belongs to an event playback only.
  if (!m_pScreenNet || m_pScreenNet->PlayState().kind != kPlayFromEvent) m_DisplayEvents.FreeFileEntries();
}

// ---- The search windows' connection ----------------------------------------

CSearchStore& CMainDlg::CSearchPlayRelay::Store() { return m_dlg.m_pScreenNet->Store(); }

void CMainDlg::CSearchPlayRelay::SetSearchChannelMask(uint32_t mask) {
  m_dlg.m_pScreenNet->SetSearchChannelMask(mask);
}

bool CMainDlg::CSearchPlayRelay::IsTransferOn() const { return m_dlg.m_pScreenNet->IsTransferOn(); }

bool CMainDlg::CSearchPlayRelay::StartSearchPlay(const SearchPlayStart& start) {
  if (start.command == EVENT_PLAY_REQ) {
    DisplayEventList& list = m_dlg.m_DisplayEvents;
    list.FreeFileEntries();
    list.on = true;
    list.kind = uint8_t(EventKindFromPlayState(start.state.eventKind));
    list.index = start.state.eventRow;
  }
  return m_dlg.m_pScreenNet->StartSearchPlay(start);
}

void CMainDlg::DestroySubBar() {
  delete m_pSubBarDlg;
  m_pSubBarDlg = nullptr;
}

// ---- The playback clock ----------------------------------------------------

int32_t CMainDlg::PlaybackClockTime() const {
  const int mode = m_pDisplay ? m_pDisplay->m_nDisplayMode.load() : 0;
  if (mode == kDisplayRemotePlay && m_pScreenNet && m_pScreenNet->IsRemotePlayOn())
    return int32_t(m_pScreenNet->PlayTime());
  if (mode == kDisplayLocalPlay && m_localPlay->LocalPlayHost()) return m_localPlay->LocalPlayHost()->PlayTimeNow();
  return m_pDisplay ? int32_t(m_pDisplay->Pictures().PictureTime()) : 0;
}

bool CMainDlg::GetLocalAudioFacts(int channel, AudioMarkFacts* facts) const {
  return m_localPlay->GetAudioFacts(channel, facts);
}

}  // namespace vidarc
