// The main window's side of remote playback: the playback buttons, Stop,
// the sub-toolbar, the playback clock, the remote search window and the
// search windows' connection.
#include "app/mainremoteplay.h"

#include <memory>

#include "app/controltable.h"
#include "app/localsettings.h"
#include "app/mainstate.h"
#include "app/mainwindowfacts.h"
#include "app/messagerouter.h"
#include "app/playbardlg.h"
#include "app/statusanswers.h"
#include "media/picture.h"
#include "net/liveaudio.h"
#include "net/playrules.h"
#include "net/recorderwindow.h"
#include "net/remoteplay.h"
#include "net/searchlink.h"
#include "net/searchstore.h"
#include "net/sessionfacts.h"
#include "net/sessionview.h"
#include "net/transfer.h"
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
      m_state(parts.state),
      m_settings(parts.settings),
      m_status(parts.status),
      m_searchOwner(parts.searchOwner),
      m_downloads(parts.downloads),
      m_stills(parts.stills),
      m_playBar(parts.playBar),
      m_net(parts.net),
      m_pSearchRelay(std::make_unique<CSearchPlayRelay>(*this)) {
  // The clock shows the connection's play time: it goes with the
  // connection.
  QObject::connect(&m_state, &CMainState::ConnectedChanged, [this](bool on) {
    if (!on) DestroyPlayClock();
  });
}

CMainRemotePlay::~CMainRemotePlay() = default;

void CMainRemotePlay::AddRoutes(CMessageRouter& r) {
  r.Add(WM_SHOW_CLOCK, [this](WPARAM, LPARAM) { OnShowClock(); });
  r.Add(WM_SHOW_SUBBAR, [this](WPARAM w, LPARAM) { ShowSubBar(w == 1); });
}

void CMainRemotePlay::AddControls(CControlTable& table) {
  table.Add(IDC_RSEARCH, [this] { OpenRemoteSearch(false, 0, 0); }, CControlTable::After::kShownPanes);
}

void CMainRemotePlay::AddAnswers(CStatusAnswers& answers) {
  answers.Add(StatusAnswer::kOpenRemoteSearch, [this] { OpenRemoteSearch(false, 0, 0); });
}

void CMainRemotePlay::OnPlayButton(int id) {
  const CSessionView* session = m_net.session.get();
  CRemotePlayer* remote = m_net.player.get();
  PlayButtonFacts f;
  f.displayMode = m_state.DisplayMode();
  if (f.displayMode != kDisplayRemotePlay) return;
  if (session && remote) {
    f.remoteOn = session->IsRemotePlayOn();
    f.stepMode = remote->Progress().IsStepMode();
    f.playMode = session->PlayMode();
  }
  const int command = PlayButtonCommand(id, f);
  if (command == 0) return;
  remote->Control(command);
}

void CMainRemotePlay::StopPlayback() {
  const CSessionView* session = m_net.session.get();
  CRemotePlayer* remote = m_net.player.get();
  CSearchStore* search = m_net.search.get();
  // The opened recordings' list goes with any stop, whatever played.
  m_DisplayEvents.FreeFileEntries();
  if (m_state.DisplayMode() == kDisplayRemotePlay) {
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
  auto dlg = std::make_unique<CRemoteSearchDlg>(
      CRemoteSearchDlg::Links{&m_searchOwner, this, &m_downloads, &m_stills},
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
