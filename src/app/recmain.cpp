// The main window's side of the local recording writers: starting and
// stopping the live backup, a writer's failure, and the sets a dead program
// left open.
#include <cstdio>

#include "app/maindlg.h"
#include "app/mainsound.h"

#include <QDir>
#include <QMediaDevices>

#include "app/localplayhost.h"
#include "media/audio/audiothread.h"
#include "platform/sound.h"
#include "resources/controlids.h"
#include "net/screennet.h"
#include "platform/paths.h"
#include "recordings/recrepair.h"
#include "search/download.h"
#include "ui/respack.h"
#include "util/text.h"

namespace vidarc {

// ---- Local playback ----

std::string CMainDlg::LocalSetsFolder() const {
  return DownloadFolder(m_bPlayerMode ? TextToBytes(QDir::currentPath()) : m_strLocation);
}

std::string CMainDlg::LocalLogFile() const { return LocalLogPath(m_strLocation); }

bool CMainDlg::DownloadRunning() const { return m_pScreenNet && m_pScreenNet->Transfer().IsTransferOn(); }

LocalConnectionFacts CMainDlg::ConnectionFacts() const {
  LocalConnectionFacts f;
  if (!m_pScreenNet) return f;
  f.connected = true;
  f.helloOk = m_pScreenNet->IsHelloDone();
  f.remotePlayOn = m_pScreenNet->IsRemotePlayOn();
  f.liveRequested = m_pScreenNet->Live().IsLiveRequestPending();
  f.playRequested = m_pScreenNet->Player().IsRequestPending();
  return f;
}

bool CMainDlg::OpenRecording(const RecordingEntry& entry) {
  // One producer per picture hand-over: live video, remote playback and any
  // player stop first.
  StopLocalPlay(false);
  if (m_pScreenNet && m_pScreenNet->IsLiveOn()) m_pScreenNet->Live().StopLive();
  if (m_pScreenNet && m_pScreenNet->IsRemotePlayOn()) m_pScreenNet->Player().Stop();
  if (!BuildPlayList(LocalSetsFolder(), entry, &m_PlayNodes)) {
    // A bar kept for this recording has nothing left to play.
    DestroySubBar();
    PostStatus(kStatusNoData, 0);
    return false;
  }
  LocalPlayHostSetup hs;
  hs.window = GetSafeHwnd();
  hs.display = m_pDisplay;
  hs.h264 = m_hH264;
  hs.mpeg4 = m_hMp4Core;
  for (size_t c = 0; c < hs.deinterlace.size(); ++c) hs.deinterlace[c] = m_byDeinterlace[c];
  hs.watermark = m_nWatermark == 1;
  hs.makeAudio = m_sound->LocalAudioMaker();
  m_pLocalHost = std::make_unique<CLocalPlayHost>(std::move(hs));
  m_pLocalHost->SetShownMask(m_pDisplay->GetShownMask());
  m_pDisplay->ClearFrameMask();
  m_pDisplay->m_nDisplayMode = kDisplayLocalPlay;
  auto* player = new CLocalPlayThread(this);
  player->SetPlayList(&m_PlayNodes);
  player->SetSink(m_pLocalHost.get());
  if (!player->Start()) {
    DestroySubBar();
    delete player;
    m_pLocalHost.reset();
    m_PlayNodes.FreePlayList();
    m_pDisplay->m_nDisplayMode = kDisplayIdle;
    return false;
  }
  m_pLocalPlay = player;
  WriteLocalLog(kLocalLogRecordSize, LOCALLOG_PLAYBACK, 1, 0, nullptr, nullptr);
  for (int i = 0; i < 7; ++i)
    if (i != 4) SetButtonLook(IDC_PLAY_FIRST + i, ButtonLook::kNormal);
  if (CSkinSlider* s = Slider(IDC_POS_SLIDER)) s->show();
  player->Control(LPLAY_FORWARD);
  // The sub-toolbar in local mode, made anew for every playback. Made here
  // rather than posted, so that a player that ends at once leaves no bar
  // behind (no bar's own handler runs this: its presses post their work).
  ShowSubBar(true);
  update();
  ReportDamagedRecording();
  return true;
}

void CMainDlg::OnLocalPlayerNote(WPARAM note, LPARAM value) {
  if (!m_pLocalPlay || !m_pLocalHost) return;
  switch (note) {
    case kNoteTime:
      update(251, 668, 427, 14);
      break;
    case kNoteRange:
      if (CSkinSlider* s = Slider(IDC_POS_SLIDER)) s->SetRange(0, int(value), true);
      break;
    case kNotePos:
      // A position the player sent before the operator took the thumb does
      // not move it under the mouse (the release would seek there).
      if (CSkinSlider* s = Slider(IDC_POS_SLIDER); s && !s->IsDragging()) s->SetPos(int(value));
      break;
    case kNoteNode: {
      // The highest recorded channel chooses four, nine or sixteen panes.
      const uint16_t mask = uint16_t(value);
      int high = 15;
      while (high > 0 && !((mask >> high) & 1)) --high;
      m_pDisplay->SetAvailableMask(0xFFFF, true);
      if (m_liveView) m_liveView->SetSplitMode(high < 4 ? 1 : high < 8 ? 6 : 14);
      m_pDisplay->SetAvailableMask(mask, false);
      m_pDisplay->update();
      break;
    }
    case kNoteMark: {
      const int ch = int(value >> 8) & 15;
      m_pDisplay->m_nWatermarkState[ch] = int(value & 0xFF) - 1;
      break;
    }
    case kNotePaused: {
      LocalControlLooks looks = PlanLocalControl(LPLAY_PAUSE);
      looks.repaint = false;
      ApplyLocalLooks(looks);
      m_pDisplay->update();
      break;
    }
    case kNoteEnded:
      if (value == m_pLocalHost->Id()) StopLocalPlay(false);
      return;
    default:
      break;
  }
  m_pLocalHost->SetShownMask(m_pDisplay->GetShownMask());
}

void CMainDlg::ResetAfterLocalPlay(bool keepSubBar) {
  if (!keepSubBar) DestroySubBar();
  // The end of a playback this window started goes into the local log.
  if (m_pLocalHost) WriteLocalLog(kLocalLogRecordSize, LOCALLOG_PLAYBACK, 2, 0, nullptr, nullptr);
  if (!m_pDisplay) return;
  m_pDisplay->SetAvailableMask(0, true);
  m_pDisplay->PaintMissingPanes(0);
  m_pDisplay->m_nDisplayMode = kDisplayIdle;
  for (int c = 0; c < 16; ++c) m_pDisplay->m_nWatermarkState[c] = -1;
  for (int i = 0; i < 7; ++i)
    if (i != 4) SetButtonLook(IDC_PLAY_FIRST + i, ButtonLook::kDisabled);
  if (m_liveView) m_liveView->SetSplitMode(14);
  if (CSkinSlider* s = Slider(IDC_POS_SLIDER)) s->hide();
  update(251, 668, 427, 14);
}

// ---- Live backup ----

std::unique_ptr<ILiveBackupWriter> CMainDlg::MakeLiveBackupWriter(const std::string& baseName) {
  if (!m_pScreenNet || !m_pScreenNet->IsLiveOn() || m_pScreenNet->Live().HasLiveBackup()) return nullptr;
  if (!baseName.empty() && !IsValidBaseName(baseName)) {
    ShowTextBox({TextToBytes(ResText(kTextNameRefused))});
    return nullptr;
  }
  RecWriterSetup setup;
  setup.folder = DownloadFolder(m_strLocation);
  MakeDirs(setup.folder);
  setup.baseName = baseName;
  setup.codec = CodecOfFamily(m_pScreenNet->ModelFamily());
  return std::make_unique<CLiveBackupThread>(this, std::move(setup));
}

bool CMainDlg::StartLiveBackup(const std::string& baseName) {
  std::unique_ptr<ILiveBackupWriter> writer = MakeLiveBackupWriter(baseName);
  if (!writer) return false;
  StartLiveBackup(std::move(writer));
  return true;
}

void CMainDlg::StopLiveBackup() {
  if (m_pScreenNet) m_pScreenNet->Live().StopLiveBackup();
}

bool CMainDlg::IsLiveBackupOn() const { return m_pScreenNet && m_pScreenNet->Live().HasLiveBackup(); }

void CMainDlg::RecWriterFailed(const RecWriteFailure& failure) {
  {
    std::lock_guard<std::mutex> lock(m_writeFailLock);
    m_writeFailures.push_back(failure);
  }
  PostMessage(GetSafeHwnd(), WM_RECWRITER_FAILED);
}

void CMainDlg::OnRecWriterFailed() {
  std::vector<RecWriteFailure> failures;
  {
    std::lock_guard<std::mutex> lock(m_writeFailLock);
    failures.swap(m_writeFailures);
  }
  if (failures.empty()) return;
  // The failed writer takes nothing more; stopping it closes what it kept.
  StopLiveBackup();
  const auto text = [](uint32_t id) { return TextToBytes(ResText(id)); };
  const auto time = [this](uint32_t t) { return FormatRecorderTime(t); };
  for (const RecWriteFailure& f : failures) ShowTextBox(WriteFailureLines(f, false, text, time));
}

void CMainDlg::CloseLeftOpenSets() {
  if (m_bPlayerMode) return;
  const std::vector<RepairResult> results = CloseOpenSets(DownloadFolder(m_strLocation));
  if (results.empty()) return;
  const auto text = [](uint32_t id) { return TextToBytes(ResText(id)); };
  const auto time = [this](uint32_t t) { return FormatRecorderTime(t); };
  ShowTextBox(RepairReportLines(results, text, time));
}

void CMainDlg::ShowTextBox(const std::vector<std::string>& lines) {
  StatusBoxContent box;
  for (const std::string& l : lines) {
    if (box.lines.size() == 3) break;
    box.lines.push_back(BytesToText(l));
  }
  if (box.lines.empty()) return;
  RunStatusBox(this, box);
}

std::string CMainDlg::FormatRecorderTime(uint32_t t) const { return FormatDateTime(m_nDateFormat, t); }

}  // namespace vidarc
