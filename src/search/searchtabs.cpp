/*
 * Builds the four tab buttons and swaps the menu strip at the left between them. Each tab handler
 * does nothing while the window is busy. Otherwise it lights its own button, destroys the open
 * panels and the old strip, creates a CSearchStrip for its tab and opens that strip's first panel.
 * The strip lays out a fixed list of text buttons per tab. Its Press sends a row to the window's
 * panel switching, requests or log lists, and sets the window busy where a reply is awaited. The
 * play state in the connection's store decides which row opens first and whether saved tables are
 * restored. OnRightTabs re-enables tabs and may switch or close the strip when the account's
 * rights change.
 */
#include "search/searchtabs.h"

#include "net/searchstore.h"
#include "search/remotesearch.h"
#include "search/searchtables.h"
#include "search/timeline.h"
#include "ui/respack.h"
#include "ui/skinbutton.h"

namespace vidarc {

namespace {

// Bitmap resources and control ids of the Search, Backup, Log and Info tabs, indexed like m_tabs.
constexpr uint32_t kTabBitmaps[4] = {2160, 2161, 2162, 2163};
constexpr int kTabIds[4] = {430, 431, 432, 433};

}  // namespace

void CSearchTabs::CreateTabs() {
  for (int i = 0; i < 4; ++i) {
    auto* b = new CSkinButton(&m_dlg, kTabIds[i]);
    b->LoadBitmaps(kTabBitmaps[i]);
    // Tabs are 71 pixels wide and abut: tab 0 starts at x 22, tab 3 at 22 + 213 = 235.
    b->setGeometry(22 + 71 * i, 1, 71, 65);
    m_tabs[size_t(i)] = b;
  }
  // The window is the connection's context, so these lambdas stop being called once the window is
  // destroyed.
  QObject::connect(m_tabs[0], &QAbstractButton::clicked, &m_dlg, [this] { OnSearchTab(); });
  QObject::connect(m_tabs[1], &QAbstractButton::clicked, &m_dlg, [this] { OnBackupTab(); });
  QObject::connect(m_tabs[2], &QAbstractButton::clicked, &m_dlg, [this] { OnLogTab(); });
  QObject::connect(m_tabs[3], &QAbstractButton::clicked, &m_dlg, [this] { OnInfoTab(); });
}

CSearchStrip* CSearchTabs::Strip() const { return m_pStrip.data(); }

SearchTab CSearchTabs::ShownTab() const { return m_pStrip ? m_pStrip->Tab() : SearchTab::kNone; }

void CSearchTabs::CloseStrip() {
  // The A-B range belongs to the Backup strip: once it goes, the window
  // downloads like any other.
  if (m_pStrip && m_pStrip->Tab() == SearchTab::kBackup) {
    // A zeroed backup flag and time range return downloads to their normal behaviour.
    m_dlg.m_byBackup = 0;
    m_dlg.m_nFromTime = 0;
    m_dlg.m_nToTime = 0;
  }
  // Deleting through the QPointer leaves it null, so ShownTab reports kNone until the next strip
  // is made.
  delete m_pStrip.data();
}

// Same effect as a click on that tab, busy check included; kNone and other values show nothing.
void CSearchTabs::ShowStrip(SearchTab tab) {
  switch (tab) {
    case SearchTab::kSearch: OnSearchTab(); break;
    case SearchTab::kBackup: OnBackupTab(); break;
    case SearchTab::kLog: OnLogTab(); break;
    case SearchTab::kInfo: OnInfoTab(); break;
    default: break;
  }
}

void CSearchTabs::OnSearchTab() {
  if (m_dlg.Busy()) return;
  // The buttons are relit before the same-tab check, so a click on the shown tab only re-lights
  // and re-shows it.
  for (CSkinButton* b : m_tabs) b->SetState(0);
  m_tabs[0]->SetState(1);
  if (m_pStrip && m_pStrip->Tab() == SearchTab::kSearch) {
    m_pStrip->show();
    return;
  }
  // Panels go first, then the strip, then the new strip is built, so no panel outlives the strip
  // that opened it.
  m_dlg.Panels().DestroyExcept(nullptr);
  CloseStrip();
  m_pStrip = new CSearchStrip(&m_dlg, SearchTab::kSearch);
  // The Search tab asks for the playback channels; the Backup tab asks for all channels instead.
  m_dlg.Recorder().SearchPlaybackChannels();
  m_pStrip->show();
  m_pStrip->OpenFirstPanel();
}

// Unlike the other tabs, Backup lights its button only after the rights check has passed.
void CSearchTabs::OnBackupTab() {
  if (m_dlg.Busy()) return;
  if (m_pStrip && m_pStrip->Tab() == SearchTab::kBackup) {
    m_pStrip->show();
    for (CSkinButton* b : m_tabs) b->SetState(0);
    m_tabs[1]->SetState(1);
    return;
  }
  const CSearchRecorder& recorder = m_dlg.Recorder();
  // On a newer recorder, an account without right 3 (the backup right, per OnRightTabs) may not
  // open Backup.
  if (recorder.Connection() && recorder.Newer() && !recorder.Links().owner->Session().HasRight(3)) {
    // With right 2 the user stays where they were: the shown strip is reopened, or Search when
    // none is shown.
    if (recorder.Links().owner->Session().HasRight(2)) {
      const SearchTab shown = ShownTab();
      if (shown == SearchTab::kLog)
        OnLogTab();
      else if (shown == SearchTab::kInfo)
        OnInfoTab();
      else
        OnSearchTab();
      return;
    }
    // Without either right, WM_CLOSE is posted, which CSearchWindow turns into EndWindow.
    PostMessage(m_dlg.GetSafeHwnd(), WM_CLOSE);
  }
  for (CSkinButton* b : m_tabs) b->SetState(0);
  m_tabs[1]->SetState(1);
  m_dlg.Panels().DestroyExcept(nullptr);
  CloseStrip();
  m_pStrip = new CSearchStrip(&m_dlg, SearchTab::kBackup);
  m_dlg.Recorder().SearchAllChannels();
  m_pStrip->show();
  m_pStrip->OpenFirstPanel();
}

void CSearchTabs::OnLogTab() {
  if (m_dlg.Busy()) return;
  for (CSkinButton* b : m_tabs) b->SetState(0);
  m_tabs[2]->SetState(1);
  // A Log strip already shown is left as it is; it is not re-shown or reopened.
  if (m_pStrip && m_pStrip->Tab() == SearchTab::kLog) return;
  m_dlg.Panels().DestroyExcept(nullptr);
  CloseStrip();
  m_pStrip = new CSearchStrip(&m_dlg, SearchTab::kLog);
  m_pStrip->show();
  m_pStrip->OpenFirstPanel();
}

void CSearchTabs::OnInfoTab() {
  if (m_dlg.Busy()) return;
  for (CSkinButton* b : m_tabs) b->SetState(0);
  m_tabs[3]->SetState(1);
  if (m_pStrip && m_pStrip->Tab() == SearchTab::kInfo) return;
  m_dlg.Panels().DestroyExcept(nullptr);
  CloseStrip();
  m_pStrip = new CSearchStrip(&m_dlg, SearchTab::kInfo);
  m_pStrip->show();
  m_pStrip->OpenFirstPanel();
}

// `which` is passed unchanged to PlanRightTabs, together with the connection facts gathered here.
void CSearchTabs::OnRightTabs(int which) {
  SearchOpenFacts f;
  f.connected = m_dlg.Recorder().Connection() != nullptr;
  if (!f.connected) return;
  f.newer = m_dlg.Recorder().Newer();
  f.transferOn = m_dlg.Recorder().Connection()->IsTransferOn();
  const RemotePlayState rp = m_dlg.Recorder().PlayState();
  f.playFromLog = rp.Active() && rp.fromLog;
  const SearchTab shown = ShownTab();
  const SearchOpenPlan plan = PlanRightTabs(f, which, shown);
  // For older recorders the plan is computed but nothing changes; only newer ones act on it.
  if (!f.newer) return;
  for (int i = 0; i < 4; ++i) m_tabs[size_t(i)]->EnableButton(plan.tabEnabled[size_t(i)]);
  if (plan.close) {
    PostMessage(m_dlg.GetSafeHwnd(), WM_CLOSE);
    return;
  }
  // The plan asks for another strip, so the normal tab switch does the work, including its busy
  // check.
  if (plan.strip != shown) {
    ShowStrip(plan.strip);
    return;
  }
  // This relies on SearchTab's values 0-3 following the order of m_tabs, as TabButton does;
  // disabled tabs keep their state.
  for (int i = 0; i < 4; ++i)
    if (plan.tabEnabled[size_t(i)]) m_tabs[size_t(i)]->SetState(int(shown) == i ? 1 : 0);
}

// ---- Strips ---------------------------------------------------------------------------

namespace {

// Resource text for `id`, or the Latin-1 fallback when the resource gives an empty string.
QString Text(uint32_t id, const char* fallback) {
  const QString t = ResText(id);
  return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

struct StripButton {
  int id;
  uint32_t text;
  const char* fallback;
};
// Backup falls to the default case and shares the Search list, ids 450-453.
const std::vector<StripButton>& StripButtons(SearchTab tab) {
  static const std::vector<StripButton> search = {
      {450, 5560, "Date/Time"}, {451, 5451, "Event"}, {452, 5561, "Calendar"}, {453, 5562, "Select Channel"}};
  static const std::vector<StripButton> log = {{450, 5600, "All"},       {451, 5601, "Power"},
                                               {452, 5605, "Record"},    {453, 5602, "Operation"},
                                               {454, 5603, "Client"},    {455, 5451, "Event"},
                                               {456, 5585, "Archive"}};
  static const std::vector<StripButton> info = {{450, 5620, "System Info"}, {451, 5621, "Status Info"}};
  switch (tab) {
    case SearchTab::kLog: return log;
    case SearchTab::kInfo: return info;
    default: return search;
  }
}

}  // namespace

CSearchStrip::CSearchStrip(CRemoteSearchDlg* owner, SearchTab tab)
    : CPanelStrip(owner, 0x403830), m_pOwner(owner), m_tab(tab) {
  const auto& list = StripButtons(tab);
  for (size_t i = 0; i < list.size(); ++i) {
    CSkinTextButton* b = AddButton(list[i].id);
    // In Search and Backup the fourth button sits at the strip's bottom (y 395); the others stack
    // 40 pixels apart, e.g. row 2 at y 81.
    const bool bottom = (tab == SearchTab::kSearch || tab == SearchTab::kBackup) && i == 3;
    b->setGeometry(bottom ? QRect(2, 395, 170, 35) : QRect(2, 40 * int(i) + 1, 170, 35));
    b->SetText(34, Text(list[i].text, list[i].fallback), false);
  }
  // The Log list has seven buttons; row 6 (Archive) shows only for a newer recorder.
  if (tab == SearchTab::kLog) m_buttons[6]->setVisible(owner->Recorder().NewerRecorder());
  ISearchConnection* c = owner->Recorder().Connection();
  if (tab == SearchTab::kBackup) {
    // A backup flag of 1 locks the other tabs and the Event and Calendar rows; Press refuses those
    // rows as well.
    if (owner->m_byBackup == 1) {
      for (SearchTab t : {SearchTab::kSearch, SearchTab::kLog, SearchTab::kInfo}) owner->Tabs().TabButton(t)->EnableButton(false);
      m_buttons[1]->EnableButton(false);
      m_buttons[2]->EnableButton(false);
    } else if (c) {
      // Otherwise opening Backup or Info drops any saved playback.
      c->Store().ClearPlayState();
    }
  }
  if (tab == SearchTab::kInfo && c) c->Store().ClearPlayState();
}

// rp is a copy taken before anything is cleared, so the checks below see the play state as it was.
void CSearchStrip::OpenFirstPanel() {
  ISearchConnection* c = m_pOwner->Recorder().Connection();
  if (!c) return;
  const RemotePlayState rp = c->Store().PlayState();
  switch (m_tab) {
    case SearchTab::kSearch:
      // With no playback Search opens Date/Time. An Event playback reopens the Event row, a
      // time-line playback the Calendar row.
      if (!rp.Active()) return Press(0);
      if (rp.fromLog) {
        c->Store().ClearPlayState();
        return Press(0);
      }
      if (rp.kind == kPlayFromEvent) return Press(1);
      if (rp.kind == kPlayFromTimeLine) return Press(2);
      return Press(0);
    case SearchTab::kLog:
      if (rp.Active() && !rp.fromLog) {
        c->Store().ClearPlayState();
        c->Store().ClearLogCopy();
      }
      // A log playback whose origin is 1 reopens row 5 (Event); every other case opens All.
      return Press(rp.Active() && rp.fromLog && rp.logOrigin == 1 ? 5 : 0);
    default:
      return Press(0);
  }
}

void CSearchStrip::Press(int row) {
  CRemoteSearchDlg* o = m_pOwner;
  // Out-of-range rows and disabled buttons do nothing.
  if (row < 0 || row >= int(m_buttons.size()) || !m_buttons[size_t(row)]->IsButtonEnabled()) return;
  switch (m_tab) {
    case SearchTab::kSearch:
      if (o->Busy()) return;
      Light(row);
      if (row == 0) return o->PanelSwitch().ShowDateTimePanel();
      if (row == 1) return SearchEvent();
      if (row == 2) return SearchCalendar();
      return o->PanelSwitch().ShowChannelPanel();
    case SearchTab::kBackup:
      if (o->Busy()) return;
      if ((row == 1 || row == 2) && o->m_byBackup == 1) return;
      Light(row);
      if (row == 0) return o->PanelSwitch().ShowBackupDateTimePanel();
      if (row == 1) {
        // The window is set busy before the page or request, so tab clicks are refused until the
        // reply clears it.
        o->SetBusy(true);
        return o->PanelSwitch().ShowEventIntervalPage();
      }
      if (row == 2) {
        o->SetBusy(true);
        return o->Requests().RequestTransMonthInfo();
      }
      return o->PanelSwitch().ShowBackupChannelPanel();
    case SearchTab::kLog:
      if (row == 0) {
        if (o->Busy()) return;
        Light(row);
        // During a playback the All list is shown from what is held, with no log request.
        if (o->Recorder().PlayState().Active()) return o->Log().ShowLogPanel(0);
        o->SetBusy(true);
        return o->Requests().RequestLogInfo();
      }
      // The Archive list needs the search or the backup right.
      if (row == 6 && o->Recorder().Connection() && !o->Recorder().Links().owner->Session().HasRight(2) &&
          !o->Recorder().Links().owner->Session().HasRight(3)) {
        PostMessage(o->GetSafeHwnd(), WM_CLOSE);
        return;
      }
      Light(row);
      return o->Log().ShowLogPanel(row);
    case SearchTab::kInfo:
      // A second status request would go out while the first is awaited.
      if (row == 1 && o->Busy()) return;
      Light(row);
      if (row == 0) return o->PanelSwitch().ShowSystemInfoPanel();
      return o->Requests().RequestStatusInfo();
    default:
      return;
  }
}

// An Event playback reuses the saved day table (months untouched) and shows the list without a
// request. Any other playback is dropped first.
void CSearchStrip::SearchEvent() {
  ISearchConnection* c = m_pOwner->Recorder().Connection();
  if (!c) return;
  const RemotePlayState rp = c->Store().PlayState();
  if (rp.Active() && rp.kind == kPlayFromEvent) {
    m_pOwner->Tables().RestoreSavedTables(false);
    m_pOwner->SetBusy(false);
    return m_pOwner->PanelSwitch().ShowEventList();
  }
  if (rp.Active()) c->Store().ClearPlayState();
  m_pOwner->SetBusy(true);
  m_pOwner->PanelSwitch().ShowEventIntervalPage();
}

// A time-line playback restores both saved tables and opens the time line on the day its start
// time falls in. Otherwise it asks for the month info.
void CSearchStrip::SearchCalendar() {
  ISearchConnection* c = m_pOwner->Recorder().Connection();
  if (!c) return;
  const RemotePlayState rp = c->Store().PlayState();
  if (rp.Active() && rp.kind == kPlayFromTimeLine) {
    m_pOwner->Tables().RestoreSavedTables(true);
    const DateTimeFields d = DateOfTime(int64_t(rp.startTime));
    return m_pOwner->PanelSwitch().ShowTimeLinePanel(d.year, d.month, d.day);
  }
  if (rp.Active()) c->Store().ClearPlayState();
  m_pOwner->SetBusy(true);
  m_pOwner->Requests().RequestPlayMonthInfo();
}

}  // namespace vidarc
