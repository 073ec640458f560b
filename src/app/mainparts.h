#pragma once
// The parts the main window owns, one per capability (maindlg.h says what
// each holds), and the order of their life, kept in one place.
//
// Before the parts come what several of them share and none owns: the
// window's state (mainstate.h), the facts they follow as typed changes, and
// the settings in effect, which the local settings load and edit and the
// status boxes read. Build makes the parts in the order they are declared
// here, each given what it uses of the main window (mainwindowfacts.h),
// the window's state, the connection's capabilities it uses (each a reach
// that is null while disconnected, netreach.h) and the parts made before
// it by the roles it calls (mainroles.h), never their classes; the
// recorder's windows are handed what they use of the window and its
// connection (recorderwindows.h). The window then registers the parts'
// routes, controls and status answers; the live view comes last, when the
// display window it draws on is made (MakeLiveView, from
// CMainDlg::CreateDisplayWindow), and the parts that give it commands reach
// its role through a lookup that is null until then. The window stops
// their workers and releases what they hold (CMainDlg::DestroyWindow)
// before they go. The destructor then lets go of
// the state's followers and tears the parts down in an order of its own,
// which is not the reverse of the building: the skin first, then the live
// backup, the playback bar, local playback, snapshots, layouts, the
// configuration exchange, sound, PTZ, firmware, the window's commands,
// notices and status, downloads, remote playback, the live view, the
// display owner, the connection, and the local settings (with the local
// event log) last.
//
// User-interface thread only. The main window uses the parts through its
// member and hands none of them out: a part reaches another only by the
// role Build hands it. A test may have its own local settings made in
// their place.
#include <functional>
#include <memory>

#include "app/localsettings.h"
#include "app/mainstate.h"

namespace vidarc {

class IMainWindowFacts;
class IMainDisplay;
class CDecoderLibraries;
class CScreenNet;
class CRecorderWindows;
class CMainDisplayView;
class CMainSkin;
class CMainRemotePlay;
class CMainStatus;
class CMainSnapshots;
class CMainFirmware;
class CMainPtz;
class CMainSound;
class CMainSetup;
class CMainLayouts;
class CMainDownloads;
class CMainLocalSetup;
struct LocalSetupParts;
class CMainLocalPlay;
class CMainPlayBar;
class CMainLiveBackup;
class CMainConnection;
class CMainDisplayOwner;
class CMainWindowCommands;
class CLiveView;

struct CMainParts {
  CMainParts();
  ~CMainParts();
  CMainParts(const CMainParts&) = delete;
  CMainParts& operator=(const CMainParts&) = delete;

  // Makes the local settings in the window's place (tests); empty: the
  // window's own.
  using LocalSetupMaker = std::function<std::unique_ptr<CMainLocalSetup>(const LocalSetupParts&)>;
  // Makes every part but the live view, in the order below, each handed
  // the parts it uses; local playback and the connection's part decode
  // with the window's decoder libraries.
  void Build(IMainWindowFacts& window, const CDecoderLibraries& libraries, const LocalSetupMaker& makeLocalSetup);
  // Makes the live view on the display window as the parts use it, once
  // the window has made it (after Build).
  void MakeLiveView(IMainDisplay& display);
  // The connection; null while disconnected (the window's, and the
  // tests').
  CScreenNet* Net() const;

  CMainState m_state;
  CLocalSetupMembers m_settings;  // the settings in effect
  // The display window as the parts use it; made with the display window,
  // it goes after every part.
  std::unique_ptr<CMainDisplayView> m_displayView;
  std::unique_ptr<CMainSkin> m_skin;
  std::unique_ptr<CMainStatus> m_status;
  std::unique_ptr<CMainLocalSetup> m_localSetup;
  std::unique_ptr<CRecorderWindows> m_recorderWindows;  // what the recorder's windows use
  std::unique_ptr<CMainSnapshots> m_snapshots;
  std::unique_ptr<CMainFirmware> m_firmware;
  std::unique_ptr<CMainPtz> m_ptz;
  std::unique_ptr<CMainSound> m_sound;
  std::unique_ptr<CMainSetup> m_setup;
  std::unique_ptr<CMainLayouts> m_layouts;
  std::unique_ptr<CMainLiveBackup> m_liveBackup;
  std::unique_ptr<CMainDownloads> m_pDownloads;
  std::unique_ptr<CMainRemotePlay> m_remotePlay;
  std::unique_ptr<CMainLocalPlay> m_localPlay;
  std::unique_ptr<CMainConnection> m_connection;  // owns the connection
  std::unique_ptr<CMainDisplayOwner> m_displayOwner;  // what the display window asks
  std::unique_ptr<CMainWindowCommands> m_windowCommands;
  std::unique_ptr<CMainPlayBar> m_playBar;
  std::unique_ptr<CLiveView> m_liveView;  // made with the display window

 private:
  // What MakeLiveView makes the live view with: the parts and the reaches
  // Build hands it.
  std::function<std::unique_ptr<CLiveView>(IMainDisplay&)> m_makeLiveView;
};

}  // namespace vidarc
