// The display window's questions, each to the capability that answers it.
#include "app/maindisplayowner.h"

#include "app/mainconnection.h"
#include "app/maindlg.h"
#include "app/mainlivebackup.h"
#include "app/mainlocalplay.h"
#include "app/mainptz.h"
#include "app/mainsound.h"
#include "net/screennet.h"
#include "ui/respack.h"

namespace vidarc {

const IRecorderSession& CMainDisplayOwner::Session() const { return m_dlg.MainConnection().Session(); }

bool CMainDisplayOwner::HasSoundDevice() const { return m_dlg.Sound().HasDevice(); }

std::string CMainDisplayOwner::CameraName(int channel) const {
  if (channel < 0 || channel >= kCameraCount) return {};
  return m_dlg.LocalSetup().Settings().m_strCameraName[channel];
}

// ---- The local player and the live backup ----

bool CMainDisplayOwner::HasLocalPlayer() const { return m_dlg.LocalPlay().LocalPlayer() != nullptr; }
bool CMainDisplayOwner::IsLocalPlayerPaused() const { return m_dlg.LocalPlay().IsPaused(); }
bool CMainDisplayOwner::GetLocalPlayerSpeed(int* speed) const { return m_dlg.LocalPlay().GetSpeed(speed); }
bool CMainDisplayOwner::GetLocalAudioFacts(int channel, AudioMarkFacts* facts) const {
  return m_dlg.LocalPlay().GetAudioFacts(channel, facts);
}

LiveBackupFacts CMainDisplayOwner::LiveBackup() const { return m_dlg.LiveBackups().Facts(); }
std::unique_ptr<ILiveBackupWriter> CMainDisplayOwner::MakeLiveBackupWriter(const std::string& baseName) {
  return m_dlg.LiveBackups().MakeLiveBackupWriter(baseName);
}
void CMainDisplayOwner::StartLiveBackup(std::unique_ptr<ILiveBackupWriter> writer) {
  m_dlg.LiveBackups().StartLiveBackup(std::move(writer));
}
void CMainDisplayOwner::StopLiveBackup() { m_dlg.LiveBackups().StopLiveBackup(); }

// ---- PTZ ----

bool CMainDisplayOwner::IsPtzPanelLive() const { return m_dlg.Ptz().PanelLive(); }
int CMainDisplayOwner::PtzChannel() const { return m_dlg.Ptz().Channel(); }
int CMainDisplayOwner::PtzState() const { return m_dlg.Ptz().State(); }
void CMainDisplayOwner::SetPtzChannel(int channel) { m_dlg.Ptz().SetChannel(channel); }
bool CMainDisplayOwner::IsPtzDomeMenu() const { return m_dlg.Ptz().DomeMenu(); }

// ---- The live view's commands ----

void CMainDisplayOwner::SetSplitMode(int code) {
  if (CLiveView* view = m_dlg.LiveView()) view->SetSplitMode(code);
  m_dlg.LocalPlay().LocalShownChanged();
}

void CMainDisplayOwner::SelectChannel(int channel, bool fromDoubleClick) {
  if (CLiveView* view = m_dlg.LiveView()) view->SelectChannel(channel, fromDoubleClick);
  m_dlg.LocalPlay().LocalShownChanged();
}

void CMainDisplayOwner::ZoomRestored(int code) {
  if (CLiveView* view = m_dlg.LiveView()) view->ZoomRestored(code);
  m_dlg.LocalPlay().LocalShownChanged();
}

void CMainDisplayOwner::ShowSingleChannelButtons(int channel) {
  if (CLiveView* view = m_dlg.LiveView()) view->ShowSingleChannelButtons(channel);
}

// ---- Settings and resources ----

uint8_t CMainDisplayOwner::Opacity(int entry) const {
  return (entry >= 0 && entry < kOpacityCount) ? m_dlg.LocalSetup().Settings().m_byOpacity[entry] : 255;
}

QImage CMainDisplayOwner::ResourceBitmap(int id) const { return id < 0 ? QImage() : ResImage(uint32_t(id)); }
QString CMainDisplayOwner::ResourceText(int id) const { return id < 0 ? QString() : ResText(uint32_t(id)); }

// ---- The live view's questions ----

void CMainDisplayOwner::SetButtonLook(int id, ButtonLook look) { m_dlg.Skin().SetButtonLook(id, look); }

CLocalPlayThread* CMainDisplayOwner::LocalPlayer() const { return m_dlg.LocalPlay().LocalPlayer(); }

}  // namespace vidarc
