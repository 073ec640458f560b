// The main window's command table: each part's rows and the window's own,
// and a button's click through it.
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
#include "media/display/screenwnd.h"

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
  t.Add(IDC_PLAY_PAUSE, [this] {
    // Live view freezes the picture; playback pauses.
    if (m_pDisplay && (m_pDisplay->m_nDisplayMode.load() == kDisplayRemotePlay ||
                       m_pDisplay->m_nDisplayMode.load() == kDisplayLocalPlay))
      m_parts.m_remotePlay->OnPlayButton(IDC_PLAY_PAUSE);
    else if (m_parts.m_liveView)
      m_parts.m_liveView->OnControl(IDC_PLAY_PAUSE);
  });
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
