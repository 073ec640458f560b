// The main window's playback, record and sound commands and its side of
// remote playback: the playback buttons by the display's mode, Stop, the
// position slider's seek, the sub-toolbar and what it asks of the window.
#include <QApplication>
#include <QTimer>
#include <filesystem>

#include "app/localplayhost.h"
#include "app/maindlg.h"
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
    f.stepMode = m_pScreenNet->Player().IsStepMode();
    f.playMode = m_pScreenNet->PlayMode();
  }
  f.localPlayer = m_pLocalPlay != nullptr;
  f.localState = m_pLocalPlay ? m_pLocalPlay->m_nState.load() : 0;
  const int command = PlayButtonCommand(id, f);
  if (command == 0) return;
  if (f.displayMode == kDisplayRemotePlay)
    m_pScreenNet->Player().Control(command);
  else if (f.displayMode == kDisplayLocalPlay)
    LocalPlayControl(command);
}

void CMainDlg::StopPlayback() {
  // The opened recordings' list goes with any stop, whatever played.
  m_DisplayEvents.FreeFileEntries();
  const int mode = m_pDisplay ? m_pDisplay->m_nDisplayMode.load() : 0;
  if (mode == kDisplayRemotePlay) {
    if (m_pScreenNet && m_pScreenNet->IsRemotePlayOn()) {
      const bool fromSearch = m_pScreenNet->Search().PlayState().Active();
      m_pScreenNet->Player().Stop();
      // A playback started from the search window brings that window back.
      if (fromSearch) {
        ++m_nSearchReopens;
        OpenRemoteSearch(false, 0, 0);
      }
    }
    if (m_pScreenNet) m_pScreenNet->Live().ForgetAudioChannel();
  } else if (mode == kDisplayLocalPlay) {
    ClearPlayList();
    StopLocalPlay(false);
  }
}

void CMainDlg::SeekLocal(int position) {
  if (!m_pLocalPlay) return;
  // The player seeks from its range's start; a paused player shows one
  // frame at the new place (stepping the way it last went).
  m_pLocalPlay->SliderReleased(position);
}

void CMainDlg::ReportDamagedRecording() {
  const PlayNode* head = m_PlayNodes.m_pPlayHead;
  if (!head) return;
  CRecSet set;
  if (!set.Open(head->IdxPath()) || !set.Damaged()) return;
  const std::string file = std::filesystem::path(head->IdxPath()).filename().string();
  const std::string name = file.substr(0, file.size() >= 4 ? file.size() - 4 : 0);
  const uint32_t whole = set.LastFrameTime() ? set.LastFrameTime() : uint32_t(set.End());
  std::vector<std::string> lines{TextToBytes(ResText(5959)),
                                 name + " " + TextToBytes(ResText(5957)) + " " + FormatRecorderTime(whole)};
  // After the opening's own work: the box is modal.
  QTimer::singleShot(0, this, [this, lines] { ShowTextBox(lines); });
}

void CMainDlg::OnPositionSlider(UINT msg, LPARAM pos) {
  switch (msg) {
    case WM_SLIDER_PRESS:
      if (m_pLocalPlay) m_pLocalPlay->SliderPressed();
      break;
    case WM_SLIDER_MOVE:
      if (m_pLocalPlay) m_pLocalPlay->SliderMoved();
      break;
    case WM_SLIDER_RELEASE:
      SeekLocal(int(pos));
      break;
  }
}

void CMainDlg::ShowSubBar(bool local) {
  DestroySubBar();
  m_pSubBarDlg = new CPlaybackSubBarDlg(*this, m_byOpacity[kOpacitySubBar], local, this);
  m_pSubBarDlg->show();
}

void CMainDlg::RemotePlayStarted() {
  // The display's event list belongs to an event playback only.
  if (!m_pScreenNet || m_pScreenNet->Search().PlayState().kind != kPlayFromEvent) m_DisplayEvents.FreeFileEntries();
}

// ---- The search windows' connection ----------------------------------------

CSearchStore& CMainDlg::CSearchPlayRelay::Store() { return m_dlg.m_pScreenNet->Search(); }

void CMainDlg::CSearchPlayRelay::SetSearchChannelMask(uint32_t mask) {
  m_dlg.m_pScreenNet->SearchLink().SetSearchChannelMask(mask);
}

bool CMainDlg::CSearchPlayRelay::IsTransferOn() const { return m_dlg.m_pScreenNet->Transfer().IsTransferOn(); }

bool CMainDlg::CSearchPlayRelay::StartSearchPlay(const SearchPlayStart& start) {
  if (start.command == EVENT_PLAY_REQ) {
    DisplayEventList& list = m_dlg.m_DisplayEvents;
    list.FreeFileEntries();
    list.on = true;
    list.kind = uint8_t(EventKindFromPlayState(start.state.eventKind));
    list.index = start.state.eventRow;
  }
  return m_dlg.m_pScreenNet->SearchLink().StartSearchPlay(start);
}

void CMainDlg::DestroySubBar() {
  delete m_pSubBarDlg;
  m_pSubBarDlg = nullptr;
}

// ---- What the sub-toolbar asks ----------------------------------------------

int32_t CMainDlg::PlayBarTime() const { return PlaybackClockTime(); }

int32_t CMainDlg::PlaybackClockTime() const {
  const int mode = m_pDisplay ? m_pDisplay->m_nDisplayMode.load() : 0;
  if (mode == kDisplayRemotePlay && m_pScreenNet && m_pScreenNet->IsRemotePlayOn())
    return int32_t(m_pScreenNet->PlayTime());
  if (mode == kDisplayLocalPlay && m_pLocalHost) return m_pLocalHost->PlayTimeNow();
  return m_pDisplay ? int32_t(m_pDisplay->PictureTime()) : 0;
}

bool CMainDlg::GetLocalAudioFacts(int channel, AudioMarkFacts* facts) const {
  if (!m_pLocalPlay || !m_pLocalHost) return false;
  const uint16_t mask = m_pLocalPlay->NodeAudioMask();
  facts->source = true;
  facts->audioMask = mask;
  facts->playMode = m_pLocalPlay->m_nState.load();
  facts->speed = m_pLocalPlay->m_nSpeed.load();
  if (!((mask >> (channel & 15)) & 1))
    facts->channelState = 0;
  else
    facts->channelState = channel == m_pLocalHost->AudioChannelNow() ? 2 : 1;
  return true;
}

QRect CMainDlg::PlayBarArea() const {
  if (!m_pDisplay) return {};
  return QRect(mapToGlobal(m_pDisplay->geometry().topLeft()), m_pDisplay->geometry().size());
}

QPoint CMainDlg::PlayBarOrigin() const { return mapToGlobal(QPoint(0, 0)); }

QPixmap CMainDlg::PlayBarBitmap(int id) const { return ResBitmap(uint32_t(id)); }

void CMainDlg::OpenBackupRange(int32_t from, int32_t to) {
  m_lastBackupRange = {from, to};
  OpenRemoteSearch(true, from, to);
}

void CMainDlg::JumpRemoteEvent(bool next, uint32_t time, uint8_t kind) {
  if (!m_pScreenNet) return;
  m_pScreenNet->Player().Control(kPlayPause);
  uint8_t id1[4], id2[4];
  m_pScreenNet->Player().PlayEventIds(id1, id2);
  const auto body = SegmentJumpBody(id1, id2, time, kind);
  m_pScreenNet->Send(next ? RPLAY_FORWARD_MODE : RPLAY_BACKWARD_MODE, body.data(), body.size());
}

void CMainDlg::LocalPlayControl(int code) {
  if (!m_pLocalPlay) return;
  m_pLocalPlay->Control(code);
  ApplyLocalLooks(PlanLocalControl(code));
}

void CMainDlg::ApplyLocalLooks(const LocalControlLooks& l) {
  if (!l.known) return;
  const auto look = [this](int id, int v) {
    if (v >= 0) SetButtonLook(id, v ? ButtonLook::kLit : ButtonLook::kNormal);
  };
  look(IDC_PLAY_FIRST + 1, l.lookBackward);
  look(IDC_PLAY_FIRST + 2, l.lookForward);
  look(IDC_PLAY_PAUSE, l.lookPause);
  if (m_pSubBarDlg) {
    if (l.slowBack >= 0) m_pSubBarDlg->Button(kBarSlowBack)->SetState(l.slowBack);
    if (l.slowForward >= 0) m_pSubBarDlg->Button(kBarSlowForward)->SetState(l.slowForward);
  }
  // A player that stops keeps its last pictures: the panes are painted
  // again once the decoders have them.
  if (l.repaint)
    QTimer::singleShot(500, this, [this] {
      if (m_pDisplay) m_pDisplay->update();
    });
}

void CMainDlg::LocalShownChanged() {
  if (!m_pLocalPlay || !m_pLocalHost || !m_pDisplay) return;
  const uint16_t shown = m_pDisplay->GetShownMask();
  if (shown == m_pLocalHost->ShownMask()) return;
  m_pLocalHost->SetShownMask(shown);
  m_pLocalPlay->RefreshPaused();
}

void CMainDlg::OpenBookmarkList() {
  // The window runs once the bar's press has returned: a bookmark played
  // from it replaces the bar, which must not be inside its own handler then.
  QTimer::singleShot(0, this, [this] { RunBookmarkList(); });
}

void CMainDlg::RunBookmarkList() {
  // One local search window at a time.
  if (m_pLocalSearchDlg) return;
  m_pLocalSearchDlg = new CLocalSearchDlg(this, m_byOpacity[kOpacityLocalSearch]);
  m_pLocalSearchDlg->m_byBookmarkMode = 1;
  m_pLocalSearchDlg->DoModal();
  delete m_pLocalSearchDlg;
  m_pLocalSearchDlg = nullptr;
}

void CMainDlg::JumpLocalRecording(bool next) {
  if (!m_pLocalPlay) return;
  auto entry = std::make_unique<RecordingEntry>();
  if (!NeighbourRecording(m_pLocalPlay->CurrentNode(), next, entry.get())) return;
  // The bar stays for the recording that follows.
  StopLocalPlay(true);
  if (PostMessage(GetSafeHwnd(), WM_OPEN_RECORDING, 0, LPARAM(entry.get()))) entry.release();
  QTimer::singleShot(50, this, [this] { update(251, 668, 427, 14); });
}

std::string CMainDlg::PlayingRecordingPath() const {
  const PlayNode* n = m_pLocalPlay ? m_pLocalPlay->CurrentNode() : nullptr;
  return n ? n->vidPath : std::string();
}

std::string CMainDlg::LogFolder() const { return JoinPath(m_strLocation, "Log"); }

void CMainDlg::PlayBarStatus(int kind, int code) { PostStatus(kind, code); }

}  // namespace vidarc
