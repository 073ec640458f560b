// The main window's parts: the order they are made and torn down in, and
// the reaches to the connection's capabilities each is handed.
#include "app/mainparts.h"

#include <type_traits>
#include <utility>

#include "app/liveview.h"
#include "app/mainconnection.h"
#include "app/maindisplayowner.h"
#include "app/mainwindowfacts.h"
#include "app/maindownload.h"
#include "app/mainfirmware.h"
#include "app/mainlayouts.h"
#include "app/mainlivebackup.h"
#include "app/mainlocal.h"
#include "app/mainlocalplay.h"
#include "app/mainpanelhost.h"
#include "app/mainplaybar.h"
#include "app/mainptz.h"
#include "app/mainremoteplay.h"
#include "app/mainsetup.h"
#include "app/mainskin.h"
#include "app/mainsnapshots.h"
#include "app/mainsound.h"
#include "app/mainstatus.h"
#include "app/mainwindowcmds.h"
#include "app/netreach.h"
#include "net/screennet.h"

namespace vidarc {

CMainParts::CMainParts() = default;

void CMainParts::Build(IMainWindowFacts& dlg, const CDecoderLibraries& libraries,
                       const LocalSetupMaker& makeLocalSetup) {
  // The connection's capabilities, each looked up through the connection's
  // part at every use: null before that part is made and while
  // disconnected. A part is handed only those it uses.
  const auto net = [this]() -> CScreenNet* { return m_connection ? m_connection->Net() : nullptr; };
  const auto reach = [net](auto pick) {
    using T = std::remove_reference_t<decltype(pick(std::declval<CScreenNet&>()))>;
    return NetReach<T>([net, pick]() -> T* {
      CScreenNet* n = net();
      return n ? &pick(*n) : nullptr;
    });
  };
  const auto session = reach([](CScreenNet& n) -> auto& { return n.Session(); });
  const auto facts = reach([](CScreenNet& n) -> auto& { return std::as_const(n.Facts()); });
  const auto rights = reach([](CScreenNet& n) -> auto& { return n.Rights(); });
  const auto live = reach([](CScreenNet& n) -> auto& { return n.Live(); });
  const auto streams = reach([](CScreenNet& n) -> auto& { return n.Streams(); });
  const auto liveAudio = reach([](CScreenNet& n) -> auto& { return n.Streams().Audio(); });
  const auto decoders = reach([](CScreenNet& n) -> auto& { return n.Streams().Decoders(); });
  const auto player = reach([](CScreenNet& n) -> auto& { return n.Player(); });
  const auto search = reach([](CScreenNet& n) -> auto& { return n.Search(); });
  const auto searchLink = reach([](CScreenNet& n) -> auto& { return n.SearchLink(); });
  const auto transfer = reach([](CScreenNet& n) -> auto& { return n.Transfer(); });
  const auto config = reach([](CScreenNet& n) -> auto& { return n.Config(); });
  const auto firmware = reach([](CScreenNet& n) -> auto& { return n.Firmware(); });
  const auto recording = reach([](CScreenNet& n) -> auto& { return n.Recording(); });
  const auto twoWayAudio = reach([](CScreenNet& n) -> auto& { return n.TwoWayAudio(); });
  const auto ptz = reach([](CScreenNet& n) -> auto& { return n.Ptz(); });
  const auto sinks = reach([](CScreenNet& n) -> auto& { return std::as_const(n.Sinks()); });
  const auto mikeSender = reach([](CScreenNet& n) -> IMikeSender& { return n; });
  const auto audioOn = [net] {
    const CScreenNet* n = net();
    return n && n->IsAudioOn();
  };
  const auto send = [net](uint16_t command, const void* payload, size_t length) {
    CScreenNet* n = net();
    return n && n->Send(command, payload, length);
  };

  m_skin = std::make_unique<CMainSkin>(dlg, session);
  m_status = std::make_unique<CMainStatus>(CMainStatus::Parts{
      dlg, *m_skin, [this]() -> CMainRemotePlay& { return *m_remotePlay; },
      [this]() -> CMainLocalSetup& { return *m_localSetup; }, [this]() -> CMainConnection& { return *m_connection; },
      [this]() -> CMainSetup& { return *m_setup; }, [this]() -> CMainFirmware& { return *m_firmware; },
      [this](int id) { return m_localPlay->OwnsPlayButton(id); },
      [this] { return m_windowCommands->LocalSearchWindow() || m_snapshots->FileDialogOpen(); },
      {session, recording, config, sinks, transfer, facts}});
  // The connection's part is made later; it is asked only once the window runs.
  const LocalSetupParts localSetupParts{
      dlg, *m_skin, *m_status, [this] { return m_connection->MakeDecoderSettings(); }, session, decoders};
  m_localSetup =
      makeLocalSetup ? makeLocalSetup(localSetupParts) : std::make_unique<CMainLocalSetup>(localSetupParts);
  m_snapshots = std::make_unique<CMainSnapshots>(dlg, *m_localSetup, *m_skin, session);
  m_firmware = std::make_unique<CMainFirmware>(
      dlg, *m_localSetup, *m_status, [this]() -> IRecorderWindowOwner& { return *m_connection; }, firmware);
  m_ptz = std::make_unique<CMainPtz>(dlg, *m_localSetup, *m_skin, *m_status, CMainPtz::NetParts{session, ptz, rights});
  m_sound = std::make_unique<CMainSound>(dlg, *m_localSetup, *m_skin, *m_status,
                                         CMainSound::NetParts{session, audioOn, liveAudio, twoWayAudio, mikeSender});
  m_setup = std::make_unique<CMainSetup>(*m_localSetup, *m_status,
                                         [this]() -> IRecorderWindowOwner& { return *m_connection; },
                                         CMainSetup::NetParts{session, config});
  m_layouts = std::make_unique<CMainLayouts>(dlg, *m_localSetup, *m_skin, streams);
  // Local playback is handed remote playback; the playback bar and the
  // connection's part are made later. Each is asked only once the window runs.
  m_remotePlay = std::make_unique<CMainRemotePlay>(CMainRemotePlay::Parts{
      dlg, *m_localSetup, *m_status, [this]() -> ILocalPlayControl& { return *m_localPlay; },
      [this]() -> IPlayBarOwner& { return *m_playBar; },
      [this]() -> IRecorderWindowOwner& { return *m_connection; },
      {session, player, search, searchLink, transfer, liveAudio, facts, send}});
  m_localPlay = std::make_unique<CMainLocalPlay>(
      CMainLocalPlay::Parts{dlg, libraries, *m_localSetup, *m_sound, *m_status, *m_skin, *m_remotePlay,
                            [this, &dlg, session](int templateId, QWidget* slot, std::function<void()> closeWindow) {
                              return MakeLocalToolPanel({dlg, *m_localSetup, *m_status, *m_localPlay, session},
                                                        templateId, slot, std::move(closeWindow));
                            },
                            {session, live, player, transfer, liveAudio}});
  m_liveBackup = std::make_unique<CMainLiveBackup>(dlg, *m_localSetup, *m_status,
                                                   CMainLiveBackup::NetParts{session, live, transfer});
  m_pDownloads = std::make_unique<CMainDownloads>(
      CMainDownloads::Parts{dlg, *m_localSetup, *m_status, *m_liveBackup, *m_localPlay, transfer, session});
  m_connection = std::make_unique<CMainConnection>(
      CMainConnection::Parts{dlg, libraries, *m_localSetup, *m_firmware, *m_sound, *m_remotePlay, *m_skin,
                             *m_localPlay, *m_status, *m_ptz, *m_pDownloads, *m_snapshots});
  m_displayOwner = std::make_unique<CMainDisplayOwner>(CMainDisplayOwner::Parts{
      dlg, *m_connection, *m_sound, *m_localSetup, *m_localPlay, *m_liveBackup, *m_ptz, *m_skin});
  m_windowCommands = std::make_unique<CMainWindowCommands>(
      CMainWindowCommands::Parts{dlg, *m_localSetup, *m_skin, *m_status, *m_localPlay, *m_connection});
  m_playBar = std::make_unique<CMainPlayBar>(
      CMainPlayBar::Parts{dlg, *m_localSetup, *m_status, *m_remotePlay, *m_localPlay, *m_windowCommands});
}

CMainParts::~CMainParts() {
  m_skin.reset();
  m_liveBackup.reset();
  m_playBar.reset();
  m_localPlay.reset();
  m_snapshots.reset();
  m_layouts.reset();
  m_setup.reset();
  m_sound.reset();
  m_ptz.reset();
  m_firmware.reset();
  m_windowCommands.reset();
  m_status.reset();
  m_pDownloads.reset();
  m_remotePlay.reset();
  m_liveView.reset();
  m_displayOwner.reset();
  m_connection.reset();
  m_localSetup.reset();
}

}  // namespace vidarc
