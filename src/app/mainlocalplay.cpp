// The main window's local playback: opening a recording for the player,
// the player's notes, the position slider, the controls' looks, and what
// the local search window and the player ask.
#include "app/mainlocalplay.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include "app/decoderlibs.h"
#include "recordings/localplayhost.h"
#include "app/locallog.h"
#include "app/localsettings.h"
#include "app/mainstate.h"
#include "app/maindisplay.h"
#include "app/mainwindowfacts.h"
#include "app/messagerouter.h"
#include "app/playbardlg.h"
#include "media/picture.h"
#include "net/liveaudio.h"
#include "net/livereceiver.h"
#include "net/playrules.h"
#include "net/remoteplay.h"
#include "net/sessionview.h"
#include "net/transfer.h"
#include "platform/paths.h"
#include "recordings/localplay.h"
#include "recordings/playlist.h"
#include "resources/controlids.h"
#include "search/download.h"
#include "ui/clockwnd.h"
#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "ui/skindialog.h"
#include "ui/skinslider.h"
#include "util/text.h"

namespace vidarc {

CMainLocalPlay::CMainLocalPlay(const Parts& parts) : m_parts(parts) {}

CMainLocalPlay::~CMainLocalPlay() {
  // The window's stop gives an opening up; this is for a window that never
  // stopped its workers.
  m_pOpening.reset();
  if (m_bWaitCursor) QApplication::restoreOverrideCursor();
}

void CMainLocalPlay::AddRoutes(CMessageRouter& r) {
  r.Add(WM_LOCAL_PLAYER, [this](WPARAM w, LPARAM l) { OnLocalPlayerNote(w, l); });
  r.Add(WM_LOCAL_READ_DONE, [this](WPARAM w, LPARAM) { OnOpeningRead(w); });
  r.Add(WM_OPEN_RECORDING, [this](WPARAM, LPARAM l) {
    if (!l) return;
    std::unique_ptr<RecordingEntry> entry(reinterpret_cast<RecordingEntry*>(l));
    OpenRecording(*entry);
  });
  // The position slider's; the volume slider posts the same numbers.
  for (UINT msg : {WM_SLIDER_PRESS, WM_SLIDER_MOVE, WM_SLIDER_RELEASE})
    r.Add(msg, IDC_POS_SLIDER, [this, msg](WPARAM, LPARAM l) { OnPositionSlider(msg, l); });
}

void CMainLocalPlay::InitBackupEntries() { m_pBackupEntries.assign(kBackupEntrySlots, nullptr); }

void CMainLocalPlay::FreeBackupEntries() {
  for (auto& e : m_pBackupEntries) {
    delete e;
    e = nullptr;
  }
}

// ---- What the local search window asks ----

std::string CMainLocalPlay::LocalSetsFolder() const {
  return DownloadFolder(m_parts.settings.IsPlayerMode() ? TextToBytes(QDir::currentPath())
                                             : m_parts.settings.Settings().m_strLocation);
}

std::string CMainLocalPlay::LocalLogFile() const { return LocalLogPath(m_parts.settings.Settings().m_strLocation); }

bool CMainLocalPlay::PlayerOnlyMode() const { return m_parts.settings.IsPlayerMode(); }

bool CMainLocalPlay::DownloadRunning() const {
  CTransfer* transfer = m_parts.net.transfer.get();
  return transfer && transfer->IsTransferOn();
}

int CMainLocalPlay::DateFormatSetting() const { return m_parts.settings.Settings().m_nDateFormat; }

LocalConnectionFacts CMainLocalPlay::ConnectionFacts() const {
  LocalConnectionFacts f;
  const CSessionView* session = m_parts.net.session.get();
  CLiveReceiver* live = m_parts.net.live.get();
  CRemotePlayer* player = m_parts.net.player.get();
  if (!session || !live || !player) return f;
  f.connected = true;
  f.helloOk = session->IsHelloDone();
  f.remotePlayOn = session->IsRemotePlayOn();
  f.liveRequested = live->IsLiveRequestPending();
  f.playRequested = player->Request().IsRequestPending();
  return f;
}

DisplayEventList& CMainLocalPlay::DisplayEvents() { return m_parts.subBar.DisplayEvents(); }

void CMainLocalPlay::ShowLocalStatus(int kind, int code) { m_parts.status.PostStatus(kind, code); }

IVideoDisplay* CMainLocalPlay::LocalDisplay() {
  IMainDisplay* display = m_parts.window.DisplayView();
  return display ? &display->Video() : nullptr;
}

HMODULE CMainLocalPlay::H264Library() const { return m_parts.libraries.H264Library(); }

QWidget* CMainLocalPlay::MakeToolPanel(int templateId, QWidget* slot, std::function<void()> closeWindow) {
  return m_parts.makeToolPanel(templateId, slot, std::move(closeWindow));
}

// ---- Playing a recording ----

bool CMainLocalPlay::OpenRecording(const RecordingEntry& entry) {
  // One recording at a time: a player, or an opening still reading, stops
  // first.
  StopLocalPlay(false);
  m_pOpening = std::make_unique<CPlayListOpening>(LocalSetsFolder(), entry, m_parts.window.Window().GetSafeHwnd());
  // Until the sets are read the pointer waits, and Stop gives the reading
  // up.
  if (!m_bWaitCursor) QApplication::setOverrideCursor(Qt::WaitCursor);
  m_bWaitCursor = true;
  m_parts.controls.SetButtonLook(IDC_PLAY_FIRST + 5, ButtonLook::kNormal);
  return true;
}

void CMainLocalPlay::EndOpening() {
  m_pOpening.reset();
  if (m_bWaitCursor) QApplication::restoreOverrideCursor();
  m_bWaitCursor = false;
  // Stop stays for a playback that runs (a remote one, while a bookmark was
  // being opened).
  if (!m_pLocalPlay && m_parts.state.DisplayMode() != kDisplayRemotePlay)
    m_parts.controls.SetButtonLook(IDC_PLAY_FIRST + 5, ButtonLook::kDisabled);
}

void CMainLocalPlay::OnOpeningRead(WPARAM id) {
  // A reading given up (or replaced) before its message came is no more.
  if (!m_pOpening || m_pOpening->Id() != id || !m_pOpening->Done()) return;
  const bool found = m_pOpening->Found();
  const CPlayListOpening::Damage damage = m_pOpening->DamageFound();
  if (found) m_pOpening->TakeList(&m_PlayNodes);
  EndOpening();
  if (!found) {
    // A bar kept for this recording has nothing left to play.
    m_parts.subBar.DestroySubBar();
    m_parts.status.PostStatus(kStatusNoData, 0);
    return;
  }
  if (!StartPlayer()) return;
  ReportDamagedRecording(damage);
}

bool CMainLocalPlay::StartPlayer() {
  // One producer per picture hand-over: live video and remote playback stop
  // before the player's pictures come.
  const CSessionView* session = m_parts.net.session.get();
  if (CLiveReceiver* live = m_parts.net.live.get(); live && session && session->IsLiveOn()) live->StopLive();
  if (CRemotePlayer* player = m_parts.net.player.get(); player && session && session->IsRemotePlayOn())
    player->Stop();
  IMainDisplay* display = m_parts.window.DisplayView();
  if (!display) {
    m_PlayNodes.FreePlayList();
    return false;
  }
  const CLocalSetupMembers& settings = m_parts.settings.Settings();
  LocalPlayHostSetup hs;
  hs.window = m_parts.window.Window().GetSafeHwnd();
  hs.display = &display->Video();
  hs.h264 = m_parts.libraries.H264Library();
  hs.mpeg4 = m_parts.libraries.Mpeg4Library();
  for (size_t c = 0; c < hs.deinterlace.size(); ++c) hs.deinterlace[c] = settings.m_byDeinterlace[c];
  hs.watermark = settings.m_nWatermark == 1;
  hs.makeAudio = m_parts.sound.LocalAudioMaker();
  m_pLocalHost = std::make_unique<CLocalPlayHost>(std::move(hs));
  m_pLocalHost->SetShownMask(display->GetShownMask());
  display->ClearFrameMask();
  m_parts.state.SetDisplayMode(kDisplayLocalPlay);
  auto* player = new CLocalPlayThread(this);
  player->SetPlayList(&m_PlayNodes);
  player->SetSink(m_pLocalHost.get());
  player->SetAheadSink(m_pLocalHost.get());
  if (m_pPlayClock) player->SetClock(m_pPlayClock);
  if (!player->Start()) {
    m_parts.subBar.DestroySubBar();
    delete player;
    m_pLocalHost.reset();
    m_PlayNodes.FreePlayList();
    m_parts.state.SetDisplayMode(kDisplayIdle);
    m_parts.controls.SetButtonLook(IDC_PLAY_FIRST + 5, ButtonLook::kDisabled);
    return false;
  }
  SetPlayer(player);
  // The played second and its date beside the slider, in the play bar.
  CClockWnd::OwnerState st;
  st.videoTime = [this] { return m_pLocalHost ? m_pLocalHost->PlayTimeNow() : 0; };
  st.hour24 = [this] { return m_parts.settings.Settings().m_nHourSystem != 0; };
  st.dateFormat = [this] { return m_parts.settings.Settings().m_nDateFormat; };
  m_pPlayBarClock = std::make_unique<CClockWnd>(&m_parts.window.Window(), 1, std::move(st));
  m_parts.settings.WriteLocalLog(kLocalLogRecordSize, LOCALLOG_PLAYBACK, 1, 0, nullptr, nullptr);
  for (int i = 0; i < 7; ++i)
    if (i != 4) m_parts.controls.SetButtonLook(IDC_PLAY_FIRST + i, ButtonLook::kNormal);
  if (CSkinSlider* s = m_parts.controls.Slider(IDC_POS_SLIDER)) s->show();
  player->Control(LPLAY_FORWARD);
  // The sub-toolbar in local mode, made anew for every playback. Made here
  // rather than posted, so that a player that ends at once leaves no bar
  // behind (no bar's own handler runs this: its presses post their work).
  m_parts.subBar.ShowSubBar(true);
  m_parts.window.Window().update();
  return true;
}

void CMainLocalPlay::OnLocalPlayerNote(WPARAM note, LPARAM value) {
  if (!m_pLocalPlay || !m_pLocalHost) return;
  IMainDisplay* display = m_parts.window.DisplayView();
  switch (note) {
    case kNoteTime:
      m_parts.window.Window().update(251, 668, 427, 14);
      break;
    case kNoteRange:
      if (CSkinSlider* s = m_parts.controls.Slider(IDC_POS_SLIDER)) s->SetRange(0, int(value), true);
      break;
    case kNotePos:
      // A position the player sent before the operator took the thumb does
      // not move it under the mouse (the release would seek there), nor,
      // overtaken by the drop or a later position, once it is let go.
      if (CSkinSlider* s = m_parts.controls.Slider(IDC_POS_SLIDER);
          s && !s->IsDragging() && int32_t(value) == m_pLocalHost->SliderPosNow())
        s->SetPos(int(value));
      break;
    case kNoteNode: {
      // The highest recorded channel chooses four, nine or sixteen panes.
      const uint16_t mask = uint16_t(value);
      int high = 15;
      while (high > 0 && !((mask >> high) & 1)) --high;
      display->SetAvailableMask(0xFFFF, true);
      if (ISplitCommands* view = m_parts.split()) view->SetSplitMode(high < 4 ? 1 : high < 8 ? 6 : 14);
      display->SetAvailableMask(mask, false);
      display->Repaint();
      break;
    }
    case kNoteMark: {
      const int ch = int(value >> 8) & 15;
      display->Osd().m_nWatermarkState[ch] = int(value & 0xFF) - 1;
      break;
    }
    case kNoteState:
      if (PackedHost(value) == m_pLocalHost->Id()) OnPlayerState(PackedState(value), PackedSpeed(value));
      break;
    case kNotePaused:
      // Its looks came with its state: the panes show where it rests.
      display->Repaint();
      break;
    case kNoteEnded:
      if (value == m_pLocalHost->Id()) StopLocalPlay(false);
      return;
    default:
      break;
  }
  m_pLocalHost->SetShownMask(display->GetShownMask());
}

void CMainLocalPlay::ResetAfterLocalPlay(bool keepSubBar) {
  if (!keepSubBar) m_parts.subBar.DestroySubBar();
  if (m_pPlayBarClock) {
    m_pPlayBarClock->DestroyWindow();
    m_pPlayBarClock.reset();
  }
  // The end of a playback this window started goes into the local log.
  if (m_pLocalHost) m_parts.settings.WriteLocalLog(kLocalLogRecordSize, LOCALLOG_PLAYBACK, 2, 0, nullptr, nullptr);
  IMainDisplay* display = m_parts.window.DisplayView();
  if (!display) return;
  display->SetAvailableMask(0, true);
  display->PaintMissingPanes(0);
  m_parts.state.SetDisplayMode(kDisplayIdle);
  for (int c = 0; c < 16; ++c) display->Osd().m_nWatermarkState[c] = -1;
  for (int i = 0; i < 7; ++i)
    if (i != 4) m_parts.controls.SetButtonLook(IDC_PLAY_FIRST + i, ButtonLook::kDisabled);
  if (ISplitCommands* view = m_parts.split()) view->SetSplitMode(14);
  RestPositionSlider();
  m_parts.window.Window().update(251, 668, 427, 14);
}

void CMainLocalPlay::StopLocalPlay(bool keepSubBar) {
  // An opening still reading its sets gives up (its long reads stop at
  // their next stretch).
  if (m_pOpening) EndOpening();
  if (m_pLocalPlay) {
    // Each step returns once the player's threads have ended.
    m_pLocalPlay->DestroyWindow();
    m_pLocalPlay->Stop(keepSubBar);
    delete m_pLocalPlay;
    SetPlayer(nullptr);
    ResetAfterLocalPlay(keepSubBar);
  }
  // The decoding threads go after the player that fed them.
  m_pLocalHost.reset();
  m_PlayNodes.FreePlayList();
  if (CLiveAudio* audio = m_parts.net.liveAudio.get()) audio->ForgetAudioChannel();
}

void CMainLocalPlay::SetLocalPlayer(CLocalPlayThread* player) {
  if (player == m_pLocalPlay) return;
  StopLocalPlay(false);
  SetPlayer(player);
  m_parts.window.Window().update();
}

void CMainLocalPlay::SetPlayer(CLocalPlayThread* player) {
  m_pLocalPlay = player;
  // A player runs from here on, in the state it starts in; what it does
  // next it tells itself (kNoteState).
  m_parts.state.SetLocalPlay(player ? player->State() : kNoLocalPlayer);
  m_parts.state.SetLocalSpeed(player ? player->Speed() : 0);
}

// The player's state and speed as it told them: the window's copy, the
// buttons' looks and the speed mark on the panes follow them.
void CMainLocalPlay::OnPlayerState(int state, int speed) {
  const bool changed = m_parts.state.LocalPlay() != state;
  m_parts.state.SetLocalPlay(state);
  m_parts.state.SetLocalSpeed(speed);
  if (changed) ApplyLocalLooks(PlanLocalControl(state));
  if (IMainDisplay* display = m_parts.window.DisplayView()) display->Repaint();
}

void CMainLocalPlay::ClearPlayList() { ClearPlayOrigin(&m_PlayOrigin); }

// ---- The player's controls ----

void CMainLocalPlay::SeekLocal(int position) {
  if (!m_pLocalPlay) return;
  // The player seeks from its range's start; a paused player shows one
  // frame at the new place (stepping the way it last went).
  // The thumb stays where it was let go: a position the player sent before
  // (handled between the release and this) is overtaken.
  if (m_pLocalHost) m_pLocalHost->SliderDropped(position);
  if (CSkinSlider* s = m_parts.controls.Slider(IDC_POS_SLIDER)) s->SetPos(position);
  m_pLocalPlay->SliderReleased(position);
}

void CMainLocalPlay::ReportDamagedRecording(const CPlayListOpening::Damage& damage) {
  if (!damage.damaged) return;
  std::vector<std::string> lines{
      TextToBytes(ResText(5959)),
      damage.name + " " + TextToBytes(ResText(5957)) + " " + m_parts.status.FormatRecorderTime(damage.wholeTo)};
  // After the opening's own work: the box is modal.
  QTimer::singleShot(0, &m_parts.window.Window(), [this, lines] { m_parts.status.ShowTextBox(lines); });
}

void CMainLocalPlay::OnPositionSlider(UINT msg, LPARAM pos) {
  switch (msg) {
    case WM_SLIDER_PRESS:
      if (m_pLocalPlay) m_pLocalPlay->SliderPressed();
      break;
    case WM_SLIDER_MOVE:
      if (m_pLocalPlay) m_pLocalPlay->SliderMoved();
      break;
    case WM_SLIDER_RELEASE:
      // Outside local playback there is nothing to seek: the thumb goes
      // back to where it rests.
      if (m_pLocalPlay)
        SeekLocal(int(pos));
      else
        RestPositionSlider();
      break;
  }
}

void CMainLocalPlay::RestPositionSlider() {
  // Outside local playback the slider stays usable, at the middle of its
  // first range, as the window starts.
  CSkinSlider* s = m_parts.controls.Slider(IDC_POS_SLIDER);
  if (!s) return;
  s->SetRange(0, 100, false);
  s->SetPos(50);
  s->show();
}

void CMainLocalPlay::LocalPlayControl(int code) {
  // The looks follow the state the player tells once it takes the command.
  if (m_pLocalPlay) m_pLocalPlay->Control(code);
}

void CMainLocalPlay::OnPlayButton(int id) {
  PlayButtonFacts f;
  f.displayMode = m_parts.state.DisplayMode();
  if (f.displayMode != kDisplayLocalPlay) return;
  f.localPlayer = m_pLocalPlay != nullptr;
  f.localState = m_pLocalPlay ? m_parts.state.LocalPlay() : 0;
  const int command = PlayButtonCommand(id, f);
  if (command != 0) LocalPlayControl(command);
}

void CMainLocalPlay::ApplyLocalLooks(const LocalControlLooks& l) {
  if (!l.known) return;
  const auto look = [this](int id, int v) {
    if (v >= 0) m_parts.controls.SetButtonLook(id, v ? ButtonLook::kLit : ButtonLook::kNormal);
  };
  look(IDC_PLAY_FIRST + 1, l.lookBackward);
  look(IDC_PLAY_FIRST + 2, l.lookForward);
  look(IDC_PLAY_PAUSE, l.lookPause);
  if (CPlaybackSubBarDlg* bar = m_parts.subBar.SubBar()) {
    if (l.slowBack >= 0) bar->Button(kBarSlowBack)->SetState(l.slowBack);
    if (l.slowForward >= 0) bar->Button(kBarSlowForward)->SetState(l.slowForward);
  }
  // A player that stops keeps its last pictures: the panes are painted
  // again once the decoders have them.
  if (l.repaint)
    QTimer::singleShot(500, &m_parts.window.Window(), [this] {
      if (IMainDisplay* display = m_parts.window.DisplayView()) display->Repaint();
    });
}

void CMainLocalPlay::LocalShownChanged() {
  IMainDisplay* display = m_parts.window.DisplayView();
  if (!m_pLocalPlay || !m_pLocalHost || !display) return;
  const uint16_t shown = display->GetShownMask();
  if (shown == m_pLocalHost->ShownMask()) return;
  m_pLocalHost->SetShownMask(shown);
  m_pLocalPlay->RefreshPaused();
}

// ---- What the display window and the live view ask ----

void CMainLocalPlay::RefreshLocalPanes() {
  if (m_pLocalPlay) m_pLocalPlay->RefreshPaused();
}

void CMainLocalPlay::PauseLocalPlayer() {
  if (m_pLocalPlay) m_pLocalPlay->Control(LPLAY_PAUSE);
}

bool CMainLocalPlay::GetAudioFacts(int channel, AudioMarkFacts* facts) const {
  if (!m_pLocalPlay || !m_pLocalHost) return false;
  const uint16_t mask = m_pLocalPlay->NodeAudioMask();
  facts->source = true;
  facts->audioMask = mask;
  facts->playMode = m_parts.state.LocalPlay();
  facts->speed = m_parts.state.LocalSpeed();
  if (!((mask >> (channel & 15)) & 1))
    facts->channelState = 0;
  else
    facts->channelState = channel == m_pLocalHost->AudioChannelNow() ? 2 : 1;
  return true;
}

}  // namespace vidarc
