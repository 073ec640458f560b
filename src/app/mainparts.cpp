// The main window's parts: the order they are made and torn down in, and
// the reaches to the connection's capabilities each is handed.
#include "app/mainparts.h"

#include <type_traits>
#include <utility>

#include "app/liveview.h"
#include "app/mainconnection.h"
#include "app/maindisplay.h"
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
#include "app/recorderwindows.h"
#include "net/screennet.h"

namespace vidarc {

CMainParts::CMainParts() = default;

// Each part is handed references only to parts already made. Parts made later are reached through
// lambdas that look them up at each use: the connection through net, the play bar through its
// getter, the live view through split and the local player through the panel maker.
void CMainParts::Build(IMainWindowFacts& dlg, const CDecoderLibraries& libraries,
                       const LocalSetupMaker& makeLocalSetup) {
  // The connection's capabilities, each looked up through the connection's
  // part at every use: null before that part is made and while
  // disconnected. A part is handed only those it uses.
  const auto net = [this]() -> CScreenNet* { return m_connection ? m_connection->Net() : nullptr; };
  // Turns a member picker into a NetReach whose getter asks the connection again at every call. T
  // keeps the picked member's constness, so the pickers wrapped in std::as_const (facts, ptzState,
  // sinks, rights) give read-only reaches.
  const auto reach = [net](auto pick) {
    using T = std::remove_reference_t<decltype(pick(std::declval<CScreenNet&>()))>;
    // The getter holds net and pick by value, so it outlives Build. Through net it still reads
    // this object's m_connection, so a reach is only usable while this object lives.
    return NetReach<T>([net, pick]() -> T* {
      CScreenNet* n = net();
      return n ? &pick(*n) : nullptr;
    });
  };
  const auto session = reach([](CScreenNet& n) -> auto& { return n.Session(); });
  const auto facts = reach([](CScreenNet& n) -> auto& { return std::as_const(n.Facts()); });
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
  const auto ptzState = reach([](CScreenNet& n) -> auto& { return std::as_const(n.Ptz()); });
  const auto progress = reach([](CScreenNet& n) -> auto& { return n.Player().Progress(); });
  const auto sinks = reach([](CScreenNet& n) -> auto& { return std::as_const(n.Sinks()); });
  const auto replySinks = reach([](CScreenNet& n) -> auto& { return n.Sinks(); });
  // The connection's link is handed out twice, here as the sender and below as the mike sender.
  // The explicit return type of each picker chooses which interface the reach exposes.
  const auto sender = reach([](CScreenNet& n) -> INetSender& { return n.Link(); });
  const auto rights = reach([](CScreenNet& n) -> auto& { return std::as_const(n.Rights()); });
  const auto clock = reach([](CScreenNet& n) -> auto& { return n.Clock(); });
  const auto mikeSender = reach([](CScreenNet& n) -> IMikeSender& { return n.Link(); });
  // audioOn is false while disconnected.
  const auto audioOn = [net] {
    CScreenNet* n = net();
    return n && n->Link().IsAudioOn();
  };
  // send returns false and sends nothing while disconnected.
  const auto send = [net](uint16_t command, const void* payload, size_t length) {
    CScreenNet* n = net();
    return n && n->Link().Send(command, payload, length);
  };

  // The skin comes first, because the status and most later parts take it by reference.
  m_skin = std::make_unique<CMainSkin>(dlg, session);
  m_status = std::make_unique<CMainStatus>(CMainStatus::Parts{
      dlg, *m_skin, m_settings, m_state, {session, recording, config, sinks, transfer, facts}});
  const LocalSetupParts localSetupParts{dlg, m_state, m_settings, *m_skin, *m_status, libraries, session, decoders};
  // With an empty maker the plain CMainLocalSetup is made. Every later part takes the result by
  // reference.
  m_localSetup =
      makeLocalSetup ? makeLocalSetup(localSetupParts) : std::make_unique<CMainLocalSetup>(localSetupParts);
  m_recorderWindows = std::make_unique<CRecorderWindows>(CRecorderWindows::Parts{
      *m_status, m_settings, m_state, sender, session, replySinks, facts, rights, clock});
  m_snapshots = std::make_unique<CMainSnapshots>(dlg, *m_localSetup, *m_skin, m_state, session);
  m_firmware =
      std::make_unique<CMainFirmware>(dlg, m_state, *m_localSetup, *m_status, *m_recorderWindows, firmware);
  m_ptz = std::make_unique<CMainPtz>(dlg, *m_localSetup, *m_skin, *m_status,
                                     CMainPtz::NetParts{session, ptz, rights});
  m_sound = std::make_unique<CMainSound>(dlg, m_state, *m_localSetup, *m_skin, *m_status,
                                         CMainSound::NetParts{session, audioOn, liveAudio, twoWayAudio, mikeSender});
  m_setup = std::make_unique<CMainSetup>(dlg, *m_localSetup, *m_status,
                                         CMainSetup::FrameParts{*m_recorderWindows, *m_snapshots, *m_status},
                                         CMainSetup::NetParts{session, config});
  m_layouts = std::make_unique<CMainLayouts>(dlg, *m_localSetup, *m_skin, m_state, streams);
  m_liveBackup = std::make_unique<CMainLiveBackup>(dlg, *m_localSetup, *m_status,
                                                   CMainLiveBackup::NetParts{session, live, transfer});
  m_pDownloads = std::make_unique<CMainDownloads>(
      CMainDownloads::Parts{dlg, *m_localSetup, *m_status, *m_liveBackup, transfer, session});
  // The playback bar's answers are made last; the sub-toolbar asks for
  // them only once the window runs.
  m_remotePlay = std::make_unique<CMainRemotePlay>(CMainRemotePlay::Parts{
      dlg, m_state, *m_localSetup, *m_status, *m_recorderWindows, *m_pDownloads, *m_snapshots,
      [this]() -> IPlayBarOwner& { return *m_playBar; },
      {session, player, search, searchLink, transfer, liveAudio, facts, send}});
  // The live view is made with the display window, after every part; the
  // parts that give it commands look it up at each use.
  const auto split = [this]() -> ISplitCommands* { return m_liveView.get(); };
  // The panel maker builds the panel host's parts anew at each call. So *m_localPlay is read only
  // once it is set, and the file version is whatever the status holds at that moment. dlg is
  // captured by reference and must outlive these parts.
  m_localPlay = std::make_unique<CMainLocalPlay>(CMainLocalPlay::Parts{
      dlg, m_state, libraries, *m_localSetup, *m_sound, *m_status, *m_skin, *m_remotePlay, split,
      [this, &dlg, session](int templateId, QWidget* slot, std::function<void()> closeWindow) {
        return MakeLocalToolPanel(
            {dlg, *m_localSetup, *m_status, *m_localPlay, *m_pDownloads, m_status->FileVersion(), session},
            templateId, slot, std::move(closeWindow));
      },
      {session, live, player, transfer, liveAudio}});
  // The connection is made after the parts that reach through it. Until this line net() returns
  // null, so every reach reports disconnected.
  m_connection = std::make_unique<CMainConnection>(CMainConnection::Parts{
      dlg, m_state, libraries, *m_localSetup, *m_skin, *m_status, *m_sound, *m_ptz});
  m_displayOwner = std::make_unique<CMainDisplayOwner>(CMainDisplayOwner::Parts{
      split, m_state, *m_connection, *m_sound, *m_localSetup, *m_localPlay, *m_liveBackup, *m_ptz});
  m_windowCommands = std::make_unique<CMainWindowCommands>(CMainWindowCommands::Parts{
      dlg, *m_localSetup, *m_skin, *m_skin, *m_status, *m_localPlay, *m_connection});
  m_playBar = std::make_unique<CMainPlayBar>(CMainPlayBar::Parts{
      dlg, m_state, *m_localSetup, *m_status, *m_remotePlay, *m_localPlay, *m_windowCommands, session});
  // The live view is only stored here as a maker. Until MakeLiveView runs, split returns null to
  // the local player and the display owner.
  m_makeLiveView = [this, live, streams, ptzState, session, progress](IMainDisplay& display) {
    return std::make_unique<CLiveView>(
        CLiveView::Parts{display, m_state, *m_skin, *m_localPlay, {live, streams, ptzState, session, progress}});
  };
}

// A second call replaces the live view, and the previous one is destroyed.
void CMainParts::MakeLiveView(IMainDisplay& display) { m_liveView = m_makeLiveView(display); }

CScreenNet* CMainParts::Net() const { return m_connection ? m_connection->Net() : nullptr; }

// Every connection from the state's signals is cut first, so no part's slot runs on a half
// torn-down set of parts.
CMainParts::~CMainParts() {
  // No part follows the state while the parts go.
  QObject::disconnect(&m_state, nullptr, nullptr, nullptr);
  // The parts go in this order rather than the reverse of their making. The local setup, handed to
  // most parts, goes last. The connection goes after the live view and the display owner, which
  // reach through it.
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
  m_recorderWindows.reset();
  m_localSetup.reset();
}

}  // namespace vidarc
