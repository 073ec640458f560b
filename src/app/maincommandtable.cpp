// The main window's command table: each part's rows and the window's own,
// a button's click through it, and the status boxes' answers.
#include "app/controltable.h"
#include "app/liveview.h"
#include "app/mainconnection.h"
#include "app/maindlg.h"
#include "app/mainfirmware.h"
#include "app/mainlayouts.h"
#include "app/mainlocal.h"
#include "app/mainlocalplay.h"
#include "app/mainptz.h"
#include "app/mainremoteplay.h"
#include "app/mainsetup.h"
#include "app/mainsnapshots.h"
#include "app/mainsound.h"
#include "app/mainstatus.h"
#include "app/mainwindowcmds.h"
#include "app/statusanswers.h"
#include "media/picture.h"

namespace vidarc {

void CMainDlg::AddControls() {
  CControlTable& t = m_commands;
  m_parts.m_snapshots->AddControls(t);
  m_parts.m_firmware->AddControls(t);
  m_parts.m_ptz->AddControls(t);
  m_parts.m_sound->AddControls(t);
  m_parts.m_setup->AddControls(t);
  m_parts.m_layouts->AddControls(t);
  m_parts.m_remotePlay->AddControls(t);
  m_parts.m_status->AddControls(t);
  m_parts.m_windowCommands->AddControls(t);
  t.Add(IDC_QUIT, [this] {
    OnQuit();
    done(IDOK);
  });
  t.Add(IDC_BTN_CONNECT, [this] { m_parts.m_connection->OnConnect(); });
  t.Add(IDC_LSETUP, [this] { m_parts.m_localSetup->OnLocalSetup(); });
  // The playback buttons go to the playback the display shows; Pause
  // freezes live video otherwise.
  const auto playButton = [this](int id) {
    switch (m_parts.m_state.DisplayMode()) {
      case kDisplayRemotePlay:
        m_parts.m_remotePlay->OnPlayButton(id);
        return true;
      case kDisplayLocalPlay:
        m_parts.m_localPlay->OnPlayButton(id);
        return true;
      default:
        return false;
    }
  };
  for (int id : {int(IDC_PLAY_FIRST), IDC_PLAY_FIRST + 1, IDC_PLAY_FIRST + 2, int(IDC_PLAY_LAST)})
    t.Add(id, [playButton, id] { playButton(id); });
  t.Add(IDC_PLAY_PAUSE, [this, playButton] {
    if (!playButton(IDC_PLAY_PAUSE) && m_parts.m_liveView) m_parts.m_liveView->OnControl(IDC_PLAY_PAUSE);
  });
  t.Add(IDC_PLAY_FIRST + 5, [this] { StopPlayback(); });
}

void CMainDlg::StopPlayback() {
  // A recording still being opened is a local playback to stop too.
  const bool local =
      m_parts.m_state.DisplayMode() == kDisplayLocalPlay || m_parts.m_localPlay->OpeningPending();
  // The opened recordings' list goes with any stop; a remote playback stops.
  m_parts.m_remotePlay->StopPlayback();
  if (local) {
    m_parts.m_localPlay->ClearPlayList();
    m_parts.m_localPlay->StopLocalPlay(false);
  }
}

void CMainDlg::AddAnswers() {
  CStatusAnswers& a = m_parts.m_status->Answers();
  m_parts.m_connection->AddAnswers(a);
  m_parts.m_remotePlay->AddAnswers(a);
  m_parts.m_setup->AddAnswers(a);
  m_parts.m_firmware->AddAnswers(a);
  m_parts.m_localSetup->AddAnswers(a);
  m_parts.m_windowCommands->AddAnswers(a);
  m_parts.m_snapshots->AddAnswers(a);
}

void CMainDlg::OnControl(int id) {
  // The rights gate (Admitted) runs inside each guarded command, so that the
  // same command reached from a status box or the sub-toolbar is gated too.
  // A button with no row is the live view's (channels, splits, Live, OSD,
  // Arrange, audio); like most toolbar commands, it may change the shown
  // panes, which a local player then follows.
  CControlTable::After after = CControlTable::After::kShownPanes;
  if (!m_commands.Dispatch(id, &after) && m_parts.m_liveView) m_parts.m_liveView->OnControl(id);
  if (after == CControlTable::After::kShownPanes) m_parts.m_localPlay->LocalShownChanged();
}

}  // namespace vidarc
