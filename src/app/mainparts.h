#pragma once
// The parts the main window owns, one per capability (maindlg.h says what
// each holds), and the order of their life, kept in one place.
//
// Build makes them in the order they are declared here, each given what it
// uses of the main window (mainwindowfacts.h), the connection's
// capabilities it uses (each a reach that is null while disconnected,
// netreach.h) and the parts made before it, before the window registers
// their routes and controls; the live view comes last, when the display
// window it draws on is made (CMainDlg::CreateDisplayWindow). The window stops their workers and
// releases what they hold (CMainDlg::DestroyWindow) before they go. The
// destructor then tears them down in an order of its own, which is not the
// reverse of the building: the skin first, then the live backup, the
// playback bar, local playback, snapshots, layouts, the configuration
// exchange, sound, PTZ, firmware, the window's commands, notices and status,
// downloads, remote playback, the live view, the display owner, the
// connection, and the local settings (with the local event log) last.
//
// User-interface thread only. The main window uses the parts through its
// member and hands none of them out: a part reaches another only when Build
// hands it over. A test may have its own local settings made in their place.
#include <functional>
#include <memory>

namespace vidarc {

class IMainWindowFacts;
class CDecoderLibraries;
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

  std::unique_ptr<CMainSkin> m_skin;
  std::unique_ptr<CMainStatus> m_status;
  std::unique_ptr<CMainLocalSetup> m_localSetup;
  std::unique_ptr<CMainSnapshots> m_snapshots;
  std::unique_ptr<CMainFirmware> m_firmware;
  std::unique_ptr<CMainPtz> m_ptz;
  std::unique_ptr<CMainSound> m_sound;
  std::unique_ptr<CMainSetup> m_setup;
  std::unique_ptr<CMainLayouts> m_layouts;
  std::unique_ptr<CMainRemotePlay> m_remotePlay;
  std::unique_ptr<CMainLocalPlay> m_localPlay;
  std::unique_ptr<CMainLiveBackup> m_liveBackup;
  std::unique_ptr<CMainDownloads> m_pDownloads;
  std::unique_ptr<CMainConnection> m_connection;  // owns the connection
  std::unique_ptr<CMainDisplayOwner> m_displayOwner;  // what the display window asks
  std::unique_ptr<CMainWindowCommands> m_windowCommands;
  std::unique_ptr<CMainPlayBar> m_playBar;
  std::unique_ptr<CLiveView> m_liveView;  // made with the display window
};

}  // namespace vidarc
