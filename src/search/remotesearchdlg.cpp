/*
 * Puts the remote search window together. The opening rules decide which tabs are enabled and
 * which strip opens. The constructor builds the owned pieces, and OnInitDialog lays out the skin
 * and buttons and then applies the plan. OnMessage hands queued recorder replies to the requests
 * object and right changes to the tabs, and popup calls go straight to the panel host. Close,
 * Cancel and a plan to close all end in EndWindow, which clears the busy and awaited state before
 * ending the modal loop.
 */
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <ctime>

#include "net/searchstore.h"
#include "net/sessionfacts.h"
#include "search/remotesearch.h"
#include "search/searchlog.h"
#include "search/searchpanelswitch.h"
#include "search/searchrequests.h"
#include "search/searchtables.h"
#include "search/searchtabs.h"
#include "platform/printer.h"
#include "ui/messagedlg.h"
#include "ui/reshelpers.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skinbutton.h"
#include "util/bytes.h"

namespace vidarc {

namespace {

constexpr int kWindowWidth = 618, kWindowHeight = 546;
constexpr uint32_t kWindowSkin = 1650;
constexpr int kIdClose = 435, kIdCancel = 436;
constexpr uint32_t kTextCancel = 5542, kTextBusy = 5810;
// The right-hand panel region over which the busy text is painted.
const QRect kPanelArea(194, 78, 410, 424);

}  // namespace

// ---- Rules ------------------------------------------------------------------

SearchOpenPlan PlanSearchOpening(const SearchOpenFacts& f) {
  SearchOpenPlan p;
  // Without a connection every tab stays enabled and no strip opens.
  if (!f.connected) return p;
  if (f.newer) {
    // A range backup keeps every tab enabled and opens the Backup strip, or opens no strip while a
    // transfer is on.
    if (f.rangeBackup) {
      if (!f.transferOn) p.strip = SearchTab::kBackup;
      return p;
    }
    // Without the search right only Backup is enabled, and a running transfer leaves nothing
    // usable, so the window closes.
    if (!f.searchRight) {
      p.tabEnabled = {false, true, false, false};
      if (f.transferOn)
        p.close = true;
      else
        p.strip = SearchTab::kBackup;
      return p;
    }
    // Backup is greyed when the account lacks the right or a transfer runs; an older recorder
    // checks only the transfer.
    if (!f.backupRight || f.transferOn) p.tabEnabled[1] = false;
  } else if (f.transferOn) {
    p.tabEnabled[1] = false;
  }
  // A playback started from a log list reopens the Log strip; any other case opens Search.
  p.strip = f.playFromLog ? SearchTab::kLog : SearchTab::kSearch;
  return p;
}

SearchOpenPlan PlanRightTabs(const SearchOpenFacts& f, int which, SearchTab shown) {
  SearchOpenPlan p;
  p.strip = shown;
  // Right changes apply only to a connected recorder of version 1.1 or later; otherwise the shown
  // strip stays and every tab stays enabled.
  if (!f.connected || !f.newer) return p;
  // A value of 0 (both rights) or any unknown value leaves every tab enabled and the shown strip
  // as it is.
  switch (which) {
    case 0:
      break;
    case 1:
      p.tabEnabled = {false, true, false, false};
      if (f.transferOn)
        p.close = true;
      else
        p.strip = SearchTab::kBackup;
      break;
    case 2:
      p.tabEnabled = {true, false, true, true};
      // Losing the backup right while its strip is shown moves to Log or Search by the same
      // playback rule as at opening.
      if (shown == SearchTab::kBackup) p.strip = f.playFromLog ? SearchTab::kLog : SearchTab::kSearch;
      break;
    default:
      break;
  }
  return p;
}

// ---- The window ---------------------------------------------------------------

CRemoteSearchDlg::CRemoteSearchDlg(const Links& links, uint8_t alpha)
    : m_byAlpha(alpha), m_recorder(links), m_replies(GetSafeHwnd()),
      m_registration(links.owner, ReplyWindow::kRemoteSearch, &m_replies),
      m_tabs(std::make_unique<CSearchTabs>(*this)), m_requests(std::make_unique<CSearchRequests>(*this)),
      m_switch(std::make_unique<CSearchPanelSwitch>(*this, m_panels)),
      m_tables(std::make_unique<CSearchTables>(*this)), m_log(std::make_unique<CSearchLog>(*this)) {}

CRemoteSearchDlg::~CRemoteSearchDlg() {
  // The last channel mask goes back to the connection for the next search.
  m_recorder.HandBackChannelMask();
  ClosePopups();
  m_panels.DestroyExcept(nullptr);
}

ISearchPanelSwitch& CRemoteSearchDlg::PanelSwitch() { return *m_switch; }
ISearchLogLists& CRemoteSearchDlg::Log() { return *m_log; }
const ISearchLogLists& CRemoteSearchDlg::Log() const { return *m_log; }
ISearchRequests& CRemoteSearchDlg::Requests() { return *m_requests; }

void CRemoteSearchDlg::SetBusy(bool busy) {
  m_bBusy = busy;
  // Clearing busy also forgets the awaited reply, so Awaited() reads 0 whenever the window is
  // idle.
  if (!busy) m_nAwaited = 0;
  update();
}

int CRemoteSearchDlg::DoModal() {
  OnInitDialog();
  // A window that EndWindow has already ended returns 2 without entering the modal loop.
  if (m_bEnded) return 2;
  return exec();
}

void CRemoteSearchDlg::OnInitDialog() {
  // Guards against a second call, since tests call it themselves and DoModal calls it again.
  if (m_bInitDone) return;
  m_bInitDone = true;
  setWindowTitle(ResText(5120).isEmpty() ? QStringLiteral("Remote search") : ResText(5120));
  SetBackgroundId(kWindowSkin, QRect(0, 0, kWindowWidth, kWindowHeight));
  SetDragRect(QRect(0, 0, kWindowWidth, kWindowHeight));
  m_tabs->CreateTabs();
  m_btnCancel = new CSkinTextButton(this, kIdCancel);
  m_btnCancel->LoadBitmaps(2260);
  m_btnCancel->setGeometry(501, 516, 97, 22);
  m_btnCancel->SetFont(9, 0, 700, QStringLiteral("Arial Bold"));
  m_btnCancel->SetTextColours(0xFFFFFF, 0xF1EB62, 0xF1EB62, 0xBEB9B3);
  m_btnCancel->SetText(0, ResText(kTextCancel), true);
  QObject::connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { OnCancelButton(); });
  m_btnClose = new CSkinButton(this, kIdClose);
  m_btnClose->LoadBitmaps(1651);
  m_btnClose->setGeometry(580, 12, 26, 26);
  QObject::connect(m_btnClose, &QAbstractButton::clicked, this, [this] { OnClose(); });
  SizeAndCentre(kWindowWidth, kWindowHeight);

  SearchOpenFacts f;
  ISearchConnection* c = m_recorder.Connection();
  f.connected = c != nullptr;
  if (f.connected) {
    const IRecorderSession& session = m_recorder.Links().owner->Session();
    f.newer = m_recorder.Newer();
    f.searchRight = session.HasRight(2);
    f.backupRight = session.HasRight(3);
    f.transferOn = c->IsTransferOn();
    f.rangeBackup = m_byBackup == 1;
    const RemotePlayState rp = m_recorder.PlayState();
    f.playFromLog = rp.Active() && rp.fromLog;
  }
  const SearchOpenPlan plan = PlanSearchOpening(f);
  // SearchTab(i) for i from 0 to 3 gives Search, Backup, Log and Info, in the same order as
  // tabEnabled.
  for (int i = 0; i < 4; ++i) m_tabs->TabButton(SearchTab(i))->EnableButton(plan.tabEnabled[size_t(i)]);
  if (plan.close) {
    // The close is posted rather than done here, so it runs from the message loop once the window
    // is up.
    PostMessage(GetSafeHwnd(), WM_CLOSE);
  } else if (plan.strip != SearchTab::kNone) {
    m_tabs->ShowStrip(plan.strip);
  }
  ApplyOpacity(m_byAlpha);
}

LRESULT CRemoteSearchDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_RECORDER_REPLY:
      // Each reply is taken whole from the queue that the receive thread fills; null entries are
      // skipped.
      for (const auto& r : m_replies.TakeReplies())
        if (r) m_requests->OnReply(*r);
      return 0;
    case WM_RIGHT_TABS:
      m_tabs->OnRightTabs(int(wParam));
      return 0;
    default:
      return CSearchWindow::OnMessage(msg, wParam, lParam);
  }
}

void CRemoteSearchDlg::OnEraseBkgnd(QPainter& dc) {
  CSkinDialog::OnEraseBkgnd(dc);
  // While busy, the busy text is painted over the panel area on top of the skin.
  if (!m_bBusy) return;
  QString text = ResText(kTextBusy);
  if (text.isEmpty()) text = QStringLiteral("...");
  PaintBusyText(dc, kPanelArea, text);
}

// ---- Popups -------------------------------------------------------------------

void CRemoteSearchDlg::OpenListPopup(CSkinPanel* panel, const PickListAsk& ask, QPoint at) {
  m_panels.OpenListPopup(panel, ask, at);
}

void CRemoteSearchDlg::OpenTimePopup(CSkinPanel* panel, const TimePopupAsk& ask, QPoint at) {
  m_panels.OpenTimePopup(panel, ask, at);
}

void CRemoteSearchDlg::ClosePopups() { m_panels.ClosePopups(); }

// ---- Close and Cancel ---------------------------------------------------------

void CRemoteSearchDlg::OnClose() {
  // A closing while live forgets the playback's origin; during a remote
  // playback it stays, so that the next window reopens its panel.
  IRecorderWindowOwner* owner = m_recorder.Links().owner;
  if (owner && m_recorder.Connection() && !owner->Session().IsRemotePlayOn()) m_recorder.ClearPlayState();
  EndWindow();
}

void CRemoteSearchDlg::OnCancelButton() {
  IRecorderWindowOwner* owner = m_recorder.Links().owner;
  // The cancel header is sent only when there is an owner with a sender; the window closes either
  // way.
  if (INetSender* s = owner ? owner->Sender() : nullptr) s->SendHeader(MakeHeader(CAPA_CAL_CANCEL), nullptr, 0);
  OnClose();
}

void CRemoteSearchDlg::EndWindow() {
  m_bEnded = true;
  ClosePopups();
  // Busy and awaited are reset directly rather than through SetBusy, so no repaint is asked of a
  // closing window.
  m_nAwaited = 0;
  m_bBusy = false;
  done(QDialog::Rejected);
  hide();
}

}  // namespace vidarc
