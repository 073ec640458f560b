// The display window's questions, each to the capability that answers it.
#include "app/maindisplayowner.h"

#include "app/localsettings.h"
#include "app/mainstate.h"
#include "net/playrules.h"
#include "net/ptzrequests.h"
#include "recordings/localplay.h"
#include "ui/respack.h"

namespace vidarc {

const IRecorderSession& CMainDisplayOwner::Session() const { return m_parts.connection.Session(); }

bool CMainDisplayOwner::HasSoundDevice() const { return m_parts.sound.HasDevice(); }

std::string CMainDisplayOwner::CameraName(int channel) const {
  // A channel outside 0 to kCameraCount - 1 gets an empty name, so the settings' name array is
  // never read out of range.
  if (channel < 0 || channel >= kCameraCount) return {};
  return m_parts.settings.Settings().m_strCameraName[channel];
}

// ---- The local player and the live backup ----

bool CMainDisplayOwner::HasLocalPlayer() const { return m_parts.state.LocalPlayOn(); }
// Only the LPLAY_PAUSE state counts as paused; any other play state, including local play being
// off, answers false.
bool CMainDisplayOwner::IsLocalPlayerPaused() const { return m_parts.state.LocalPlay() == LPLAY_PAUSE; }
bool CMainDisplayOwner::GetLocalPlayerSpeed(int* speed) const {
  // While local play is off, the answer is false and *speed is left as the caller set it.
  if (!m_parts.state.LocalPlayOn()) return false;
  *speed = LocalSpeedMark(m_parts.state.LocalPlay(), m_parts.state.LocalSpeed());
  return true;
}
bool CMainDisplayOwner::GetLocalAudioFacts(int channel, AudioMarkFacts* facts) const {
  return m_parts.localPlay.GetAudioFacts(channel, facts);
}

LiveBackupFacts CMainDisplayOwner::LiveBackup() const { return m_parts.liveBackup.Facts(); }
std::unique_ptr<ILiveBackupWriter> CMainDisplayOwner::MakeLiveBackupWriter(const std::string& baseName) {
  return m_parts.liveBackup.MakeLiveBackupWriter(baseName);
}
// The writer is passed on with std::move, so this owner keeps no hold on it after the call.
void CMainDisplayOwner::StartLiveBackup(std::unique_ptr<ILiveBackupWriter> writer) {
  m_parts.liveBackup.StartLiveBackup(std::move(writer));
}
void CMainDisplayOwner::StopLiveBackup() { m_parts.liveBackup.StopLiveBackup(); }

// ---- PTZ ----

bool CMainDisplayOwner::IsPtzPanelLive() const { return m_parts.ptz.PanelLive(); }
int CMainDisplayOwner::PtzChannel() const { return m_parts.ptz.Channel(); }
int CMainDisplayOwner::PtzState() const { return m_parts.ptz.State(); }
void CMainDisplayOwner::SetPtzChannel(int channel) { m_parts.ptz.SetChannel(channel); }
bool CMainDisplayOwner::IsPtzDomeMenu() const { return m_parts.ptz.DomeMenu(); }

// ---- The live view's commands ----

void CMainDisplayOwner::SetSplitMode(int code) {
  // Before the live view exists, split() yields null and the command is dropped, but local
  // playback is still told that what it shows may have changed. SelectChannel and ZoomRestored
  // follow the same pattern; ShowSingleChannelButtons does not notify local playback.
  if (ISplitCommands* view = m_parts.split()) view->SetSplitMode(code);
  m_parts.localPlay.LocalShownChanged();
}

void CMainDisplayOwner::SelectChannel(int channel, bool fromDoubleClick) {
  if (ISplitCommands* view = m_parts.split()) view->SelectChannel(channel, fromDoubleClick);
  m_parts.localPlay.LocalShownChanged();
}

void CMainDisplayOwner::ZoomRestored(int code) {
  if (ISplitCommands* view = m_parts.split()) view->ZoomRestored(code);
  m_parts.localPlay.LocalShownChanged();
}

void CMainDisplayOwner::ShowSingleChannelButtons(int channel) {
  if (ISplitCommands* view = m_parts.split()) view->ShowSingleChannelButtons(channel);
}

// ---- Settings and resources ----

uint8_t CMainDisplayOwner::Opacity(int entry) const {
  // An entry outside 0 to kOpacityCount - 1 reads as 255, the highest value a byte holds, instead
  // of indexing past the settings' array.
  return (entry >= 0 && entry < kOpacityCount) ? m_parts.settings.Settings().m_byOpacity[entry] : 255;
}

// A negative id gives an empty image rather than a cast to a huge unsigned id; for example, -1
// would become 4294967295. ResourceText below guards the same way.
QImage CMainDisplayOwner::ResourceBitmap(int id) const { return id < 0 ? QImage() : ResImage(uint32_t(id)); }
QString CMainDisplayOwner::ResourceText(int id) const { return id < 0 ? QString() : ResText(uint32_t(id)); }

}  // namespace vidarc
