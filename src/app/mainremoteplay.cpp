// The main window's side of remote playback: the playback buttons by the
// display's mode, Stop, the sub-toolbar, the playback clock, the remote
// search window and the search windows' connection.
#include "app/mainremoteplay.h"

#include <memory>

#include "app/controltable.h"
#include "app/localplaycontrol.h"
#include "recordings/localplayhost.h"
#include "app/mainlocal.h"
#include "app/mainstatus.h"
#include "app/mainwindowfacts.h"
#include "app/messagerouter.h"
#include "app/playbardlg.h"
#include "media/display/screenwnd.h"
#include "net/liveaudio.h"
#include "net/playrules.h"
#include "net/recorderwindow.h"
#include "net/remoteplay.h"
#include "net/searchlink.h"
#include "net/searchstore.h"
#include "net/sessionfacts.h"
#include "net/sessionview.h"
#include "net/transfer.h"
#include "recordings/localplay.h"
#include "search/remotesearch.h"
#include "ui/clockwnd.h"
#include "ui/skindialog.h"
#include "util/bytes.h"

namespace vidarc {

// The connection as the main window hands it to the search windows. It adds
// one step to a Play of the remote event list: the display's event list is
// set to the played kind and row (with no entries: the recorder steps
// through its own events), so the sub-toolbar offers Previous and Next.
// User-interface thread.
class CMainRemotePlay::CSearchPlayRelay : public ISearchConnection {
 public:
  explicit CSearchPlayRelay(CMainRemotePlay& play) : m_play(play) {}
  CSearchStore& Store() override;
  void SetSearchChannelMask(uint32_t mask) override;
  bool IsTransferOn() const override;
  bool StartSearchPlay(const SearchPlayStart& start) override;

 private:
  // What the search windows reach; asked only while connected.
  const CMainRemotePlay::Parts::NetParts& Net() const { return m_play.m_net; }

  CMainRemotePlay& m_play;
};

CMainRemotePlay::CMainRemotePlay(const Parts& parts)
    : m_window(parts.window),
      m_settings(parts.settings),
      m_status(parts.status),
      m_localPlay(parts.localPlay),
      m_playBar(parts.playBar),
      m_searchOwner(parts.searchOwner),
      m_net(parts.net),
      m_pSearchRelay(std::make_unique<CSearchPlayRelay>(*this)) {}

CMainRemotePlay::~CMainRemotePlay() = default;

void CMainRemotePlay::AddRoutes(CMessageRouter& r) {
  r.Add(WM_SHOW_CLOCK, [this](WPARAM, LPARAM) { OnShowClock(); });
  r.Add(WM_SHOW_SUBBAR, [this](WPARAM w, LPARAM) { ShowSubBar(w == 1); });
  r.Add(WM_RIGHT_CLOSE_PLAY, [this](WPARAM, LPARAM) { StopPlayback(); });
}

void CMainRemotePlay::AddControls(CControlTable& table) {
  table.Add(IDC_RSEARCH, [this] { OpenRemoteSearch(false, 0, 0); }, CControlTable::After::kShownPanes);
  for (int id : {int(IDC_PLAY_FIRST), IDC_PLAY_FIRST + 1, IDC_PLAY_FIRST + 2, int(IDC_PLAY_LAST)})
    table.Add(id, [this, id] { OnPlayButton(id); });
  table.Add(IDC_PLAY_FIRST + 5, [this] { StopPlayback(); });
}

void CMainRemotePlay::OnPlayButton(int id) {
  CScreenWnd* display = m_window.Display();
  const CSessionView* session = m_net.session.get();
  CRemotePlayer* remote = m_net.player.get();
  CLocalPlayThread* player = m_localPlay().LocalPlayer();
  PlayButtonFacts f;
  f.displayMode = display ? display->m_nDisplayMode.load() : 0;
  if (session && remote) {
    f.remoteOn = session->IsRemotePlayOn();
    f.stepMode = remote->Progress().IsStepMode();
    f.playMode = session->PlayMode();
  }
  f.localPlayer = player != nullptr;
  f.localState = player ? player->m_nState.load() : 0;
  const int command = PlayButtonCommand(id, f);
  if (command == 0) return;
  if (f.displayMode == kDisplayRemotePlay)
    remote->Control(command);
  else if (f.displayMode == kDisplayLocalPlay)
    m_localPlay().LocalPlayControl(command);
}

void CMainRemotePlay::StopPlayback() {
  CScreenWnd* display = m_window.Display();
  const CSessionView* session = m_net.session.get();
  CRemotePlayer* remote = m_net.player.get();
  CSearchStore* search = m_net.search.get();
  // The opened recordings' list goes with any stop, whatever played.
  m_DisplayEvents.FreeFileEntries();
  const int mode = display ? display->m_nDisplayMode.load() : 0;
  if (mode == kDisplayRemotePlay) {
    if (session && remote && search && session->IsRemotePlayOn()) {
      const bool fromSearch = search->PlayState().Active();
      remote->Stop();
      // A playback started from the search window brings that window back.
      if (fromSearch) {
        ++m_nSearchReopens;
        OpenRemoteSearch(false, 0, 0);
      }
    }
    // The search window may have ended the connection meanwhile.
    if (CLiveAudio* audio = m_net.liveAudio.get()) audio->ForgetAudioChannel();
  } else if (mode == kDisplayLocalPlay) {
    m_localPlay().ClearPlayList();
    m_localPlay().StopLocalPlay(false);
  }
}

void CMainRemotePlay::ShowSubBar(bool local) {
  DestroySubBar();
  m_pSubBarDlg =
      new CPlaybackSubBarDlg(m_playBar(), m_settings.Settings().m_byOpacity[kOpacitySubBar], local, &m_window.Window());
  m_pSubBarDlg->show();
}

void CMainRemotePlay::RemotePlayStarted() {
  CSearchStore* search = m_net.search.get();
  // The display's event list belongs to an event playback only.
  if (!search || search->PlayState().kind != kPlayFromEvent) m_DisplayEvents.FreeFileEntries();
}

// ---- The search windows' connection ----------------------------------------

CSearchStore& CMainRemotePlay::CSearchPlayRelay::Store() { return *Net().search.get(); }

void CMainRemotePlay::CSearchPlayRelay::SetSearchChannelMask(uint32_t mask) {
  Net().searchLink->SetSearchChannelMask(mask);
}

bool CMainRemotePlay::CSearchPlayRelay::IsTransferOn() const { return Net().transfer->IsTransferOn(); }

bool CMainRemotePlay::CSearchPlayRelay::StartSearchPlay(const SearchPlayStart& start) {
  if (start.command == EVENT_PLAY_REQ) {
    DisplayEventList& list = m_play.m_DisplayEvents;
    list.FreeFileEntries();
    list.on = true;
    list.kind = uint8_t(EventKindFromPlayState(start.state.eventKind));
    list.index = start.state.eventRow;
  }
  return Net().searchLink->StartSearchPlay(start);
}

ISearchConnection* CMainRemotePlay::SearchConnection() {
  return m_net.searchLink ? m_pSearchRelay.get() : nullptr;
}

void CMainRemotePlay::DestroySubBar() {
  delete m_pSubBarDlg;
  m_pSubBarDlg = nullptr;
}

// ---- The playback clock ------------------------------------------------------

int32_t CMainRemotePlay::PlaybackClockTime() const {
  CScreenWnd* display = m_window.Display();
  const CSessionView* session = m_net.session.get();
  CLocalPlayHost* host = m_localPlay().LocalPlayHost();
  const int mode = display ? display->m_nDisplayMode.load() : 0;
  if (mode == kDisplayRemotePlay && session && session->IsRemotePlayOn()) return int32_t(session->PlayTime());
  if (mode == kDisplayLocalPlay && host) return host->PlayTimeNow();
  return display ? int32_t(display->Pictures().PictureTime()) : 0;
}

void CMainRemotePlay::OnShowClock() {
  if (!m_net.session || m_pPlayClock) return;
  CClockWnd::OwnerState st;
  // The clock reads the play time the connection keeps from the records.
  st.videoTime = [this] {
    const CSessionView* session = m_net.session.get();
    return session ? int32_t(session->PlayTime()) : 0;
  };
  st.hour24 = [this] { return m_settings.Settings().m_nHourSystem != 0; };
  st.dateFormat = [this] { return m_settings.Settings().m_nDateFormat; };
  m_pPlayClock = new CClockWnd(&m_window.Window(), 1, std::move(st));
}

void CMainRemotePlay::DestroyPlayClock() {
  if (!m_pPlayClock) return;
  const QRect area = m_pPlayClock->Area();
  m_pPlayClock->DestroyWindow();
  delete m_pPlayClock;
  m_pPlayClock = nullptr;
  m_window.Window().update(area);
}

// ---- The remote search window and the sub-toolbar's requests ---------------

void CMainRemotePlay::OpenRemoteSearch(bool fromPlayBar, int from, int to) {
  if (!m_status.Admitted(GuardedCommand::kRemoteSearch)) return;
  const HelloInfo h = m_net.facts->Hello();
  // The window sends through the connection and takes its replies from the
  // reply queue it registers there; it keeps no socket of its own.
  auto dlg = std::make_unique<CRemoteSearchDlg>(&m_searchOwner(),
                                                m_settings.Settings().m_byOpacity[kOpacityRemoteSearch]);
  bool after10 = h.product_major_ver > 1 || (h.product_major_ver == 1 && h.product_minor_ver > 0);
  if (after10 && fromPlayBar) {
    dlg->m_byBackup = 1;
    dlg->m_nFromTime = from;
    dlg->m_nToTime = to;
  }
  dlg->DoModal();
}

void CMainRemotePlay::OpenBackupRange(int32_t from, int32_t to) {
  m_lastBackupRange = {from, to};
  OpenRemoteSearch(true, from, to);
}

void CMainRemotePlay::JumpRemoteEvent(bool next, uint32_t time, uint8_t kind) {
  CRemotePlayer* remote = m_net.player.get();
  if (!remote) return;
  remote->Control(kPlayPause);
  uint8_t id1[4], id2[4];
  remote->Request().PlayEventIds(id1, id2);
  const auto body = SegmentJumpBody(id1, id2, time, kind);
  m_net.send(next ? RPLAY_FORWARD_MODE : RPLAY_BACKWARD_MODE, body.data(), body.size());
}

}  // namespace vidarc
