#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <ctime>

#include "net/searchstore.h"
#include "net/screennet.h"
#include "search/remotesearch.h"
#include "search/downloadviews.h"
#include "search/infoviews.h"
#include "search/logviews.h"
#include "search/searchpanels.h"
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
constexpr uint32_t kTabBitmaps[4] = {2160, 2161, 2162, 2163};
constexpr int kTabIds[4] = {430, 431, 432, 433};
constexpr int kIdClose = 435, kIdCancel = 436;
constexpr uint32_t kTextCancel = 5542, kTextBusy = 5810;
const QRect kPanelArea(194, 78, 410, 424);

uint32_t AllChannels(int count) { return count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1; }

// The refusal that answers a request instead of its reply.
uint16_t RefusalOf(uint16_t reply) {
  switch (reply) {
    case PLAY_INFO_MONTH_ACK: return PLAY_INFO_MONTH_NACK;
    case PLAY_INFO_DAY_ACK: return PLAY_INFO_DAY_NACK;
    case EVENT_INFO_ACK: return EVENT_INFO_NACK;
    case TRANS_INFO_MONTH_ACK: return TRANS_INFO_MONTH_NACK;
    case TRANS_INFO_DAY_ACK: return TRANS_INFO_DAY_NACK;
    case LOG_INFO_ACK: return LOG_INFO_NACK;
    case STATUS_INFO_ACK: return STATUS_INFO_NACK;
    case TRANS_ON_ACK: return TRANS_ON_NACK;
    default: return 0;
  }
}

}  // namespace

// ---- Rules ------------------------------------------------------------------

SearchOpenPlan PlanSearchOpening(const SearchOpenFacts& f) {
  SearchOpenPlan p;
  if (!f.connected) return p;
  if (f.newer) {
    if (f.rangeBackup) {
      if (!f.transferOn) p.strip = SearchTab::kBackup;
      return p;
    }
    if (!f.searchRight) {
      p.tabEnabled = {false, true, false, false};
      if (f.transferOn)
        p.close = true;
      else
        p.strip = SearchTab::kBackup;
      return p;
    }
    if (!f.backupRight || f.transferOn) p.tabEnabled[1] = false;
  } else if (f.transferOn) {
    p.tabEnabled[1] = false;
  }
  p.strip = f.playFromLog ? SearchTab::kLog : SearchTab::kSearch;
  return p;
}

SearchOpenPlan PlanRightTabs(const SearchOpenFacts& f, int which, SearchTab shown) {
  SearchOpenPlan p;
  p.strip = shown;
  if (!f.connected || !f.newer) return p;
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
      if (shown == SearchTab::kBackup) p.strip = f.playFromLog ? SearchTab::kLog : SearchTab::kSearch;
      break;
    default:
      break;
  }
  return p;
}

// ---- The window ---------------------------------------------------------------

CRemoteSearchDlg::CRemoteSearchDlg(IRecorderWindowOwner* owner, uint8_t alpha)
    : CSkinDialog(nullptr), m_pOwner(owner), m_byAlpha(alpha), m_replies(GetSafeHwnd()),
      m_registration(owner, ReplyWindow::kRemoteSearch, &m_replies) {
  const RemotePlayState rp = PlayState();
  m_nChannelMask = rp.Active() ? rp.channelMask : AllChannels(ChannelCount());
}

CRemoteSearchDlg::~CRemoteSearchDlg() {
  // The last channel mask goes back to the connection for the next search.
  if (ISearchConnection* c = Connection()) c->SetSearchChannelMask(m_nChannelMask);
  ClosePopups();
  DestroyPanelsExcept(nullptr);
}

CSearchStrip* CRemoteSearchDlg::Strip() const { return m_pStrip.data(); }

ISearchConnection* CRemoteSearchDlg::Connection() const {
  return m_pOwner ? m_pOwner->SearchConnection() : nullptr;
}

RemotePlayState CRemoteSearchDlg::PlayState() const {
  ISearchConnection* c = Connection();
  return c ? c->Store().PlayState() : RemotePlayState{};
}

void CRemoteSearchDlg::ClearPlayState() {
  if (ISearchConnection* c = Connection()) c->Store().ClearPlayState();
}

int CRemoteSearchDlg::ChannelCount() const {
  if (!m_pOwner || !Connection()) return 16;
  const auto* net = dynamic_cast<const CScreenNet*>(&m_pOwner->Session());
  const int n = net ? net->ChannelCount() : 16;
  return n > 0 && n <= 16 ? n : 16;
}

int CRemoteSearchDlg::DateFormat() const { return m_pOwner ? m_pOwner->DateFormat() : 0; }

bool CRemoteSearchDlg::LocalPlayerRuns() const { return m_pOwner && m_pOwner->HasLocalPlayer(); }

bool CRemoteSearchDlg::NewerRecorder() const {
  if (!m_pOwner || !Connection()) return false;
  const auto* net = dynamic_cast<const CScreenNet*>(&m_pOwner->Session());
  return net && net->Facts().IsNewerFirmware();
}

bool CRemoteSearchDlg::Newer() const {
  if (!m_pOwner || !Connection()) return false;
  const auto* net = dynamic_cast<const CScreenNet*>(&m_pOwner->Session());
  if (!net) return false;
  const HelloInfo h = net->Facts().Hello();
  return h.product_major_ver > 1 || (h.product_major_ver == 1 && h.product_minor_ver > 0);
}

void CRemoteSearchDlg::SetBusy(bool busy) {
  m_bBusy = busy;
  if (!busy) m_nAwaited = 0;
  update();
}

int CRemoteSearchDlg::DoModal() {
  OnInitDialog();
  if (m_bEnded) return 2;
  return exec();
}

void CRemoteSearchDlg::OnInitDialog() {
  if (m_bInitDone) return;
  m_bInitDone = true;
  setWindowTitle(ResText(5120).isEmpty() ? QStringLiteral("Remote search") : ResText(5120));
  SetBackgroundId(kWindowSkin, QRect(0, 0, kWindowWidth, kWindowHeight));
  SetDragRect(QRect(0, 0, kWindowWidth, kWindowHeight));
  for (int i = 0; i < 4; ++i) {
    auto* b = new CSkinButton(this, kTabIds[i]);
    b->LoadBitmaps(kTabBitmaps[i]);
    b->setGeometry(22 + 71 * i, 1, 71, 65);
    m_tabs[size_t(i)] = b;
  }
  QObject::connect(m_tabs[0], &QAbstractButton::clicked, this, [this] { OnSearchTab(); });
  QObject::connect(m_tabs[1], &QAbstractButton::clicked, this, [this] { OnBackupTab(); });
  QObject::connect(m_tabs[2], &QAbstractButton::clicked, this, [this] { OnLogTab(); });
  QObject::connect(m_tabs[3], &QAbstractButton::clicked, this, [this] { OnInfoTab(); });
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
  f.connected = Connection() != nullptr;
  if (f.connected) {
    f.newer = Newer();
    f.searchRight = m_pOwner->Session().HasRight(2);
    f.backupRight = m_pOwner->Session().HasRight(3);
    f.transferOn = Connection()->IsTransferOn();
    f.rangeBackup = m_byBackup == 1;
    const RemotePlayState rp = PlayState();
    f.playFromLog = rp.Active() && rp.fromLog;
  }
  const SearchOpenPlan plan = PlanSearchOpening(f);
  for (int i = 0; i < 4; ++i) m_tabs[size_t(i)]->EnableButton(plan.tabEnabled[size_t(i)]);
  if (plan.close) {
    PostMessage(GetSafeHwnd(), WM_CLOSE);
  } else if (plan.strip != SearchTab::kNone) {
    ShowStrip(plan.strip);
  }
  ApplyOpacity(m_byAlpha);
}

SearchTab CRemoteSearchDlg::ShownTab() const { return m_pStrip ? m_pStrip->Tab() : SearchTab::kNone; }

void CRemoteSearchDlg::CloseStrip() {
  // The A-B range belongs to the Backup strip: once it goes, the window
  // downloads like any other.
  if (m_pStrip && m_pStrip->Tab() == SearchTab::kBackup) {
    m_byBackup = 0;
    m_nFromTime = 0;
    m_nToTime = 0;
  }
  delete m_pStrip.data();
}

void CRemoteSearchDlg::ShowStrip(SearchTab tab) {
  switch (tab) {
    case SearchTab::kSearch: OnSearchTab(); break;
    case SearchTab::kBackup: OnBackupTab(); break;
    case SearchTab::kLog: OnLogTab(); break;
    case SearchTab::kInfo: OnInfoTab(); break;
    default: break;
  }
}

void CRemoteSearchDlg::OnSearchTab() {
  if (m_bBusy) return;
  for (CSkinButton* b : m_tabs) b->SetState(0);
  m_tabs[0]->SetState(1);
  if (m_pStrip && m_pStrip->Tab() == SearchTab::kSearch) {
    m_pStrip->show();
    return;
  }
  DestroyPanelsExcept(nullptr);
  CloseStrip();
  m_pStrip = new CSearchStrip(this, SearchTab::kSearch);
  const RemotePlayState rp = PlayState();
  m_nChannelMask = rp.Active() ? rp.channelMask : AllChannels(ChannelCount());
  m_pStrip->show();
  m_pStrip->OpenFirstPanel();
}

void CRemoteSearchDlg::OnBackupTab() {
  if (m_bBusy) return;
  if (m_pStrip && m_pStrip->Tab() == SearchTab::kBackup) {
    m_pStrip->show();
    for (CSkinButton* b : m_tabs) b->SetState(0);
    m_tabs[1]->SetState(1);
    return;
  }
  if (Connection() && Newer() && !m_pOwner->Session().HasRight(3)) {
    if (m_pOwner->Session().HasRight(2)) {
      const SearchTab shown = ShownTab();
      if (shown == SearchTab::kLog)
        OnLogTab();
      else if (shown == SearchTab::kInfo)
        OnInfoTab();
      else
        OnSearchTab();
      return;
    }
    PostMessage(GetSafeHwnd(), WM_CLOSE);
  }
  for (CSkinButton* b : m_tabs) b->SetState(0);
  m_tabs[1]->SetState(1);
  DestroyPanelsExcept(nullptr);
  CloseStrip();
  m_pStrip = new CSearchStrip(this, SearchTab::kBackup);
  m_nChannelMask = AllChannels(ChannelCount());
  m_pStrip->show();
  m_pStrip->OpenFirstPanel();
}

void CRemoteSearchDlg::OnLogTab() {
  if (m_bBusy) return;
  for (CSkinButton* b : m_tabs) b->SetState(0);
  m_tabs[2]->SetState(1);
  if (m_pStrip && m_pStrip->Tab() == SearchTab::kLog) return;
  DestroyPanelsExcept(nullptr);
  CloseStrip();
  m_pStrip = new CSearchStrip(this, SearchTab::kLog);
  m_pStrip->show();
  m_pStrip->OpenFirstPanel();
}

void CRemoteSearchDlg::OnInfoTab() {
  if (m_bBusy) return;
  for (CSkinButton* b : m_tabs) b->SetState(0);
  m_tabs[3]->SetState(1);
  if (m_pStrip && m_pStrip->Tab() == SearchTab::kInfo) return;
  DestroyPanelsExcept(nullptr);
  CloseStrip();
  m_pStrip = new CSearchStrip(this, SearchTab::kInfo);
  m_pStrip->show();
  m_pStrip->OpenFirstPanel();
}

void CRemoteSearchDlg::OnRightTabs(int which) {
  SearchOpenFacts f;
  f.connected = Connection() != nullptr;
  if (!f.connected) return;
  f.newer = Newer();
  f.transferOn = Connection()->IsTransferOn();
  const RemotePlayState rp = PlayState();
  f.playFromLog = rp.Active() && rp.fromLog;
  const SearchTab shown = ShownTab();
  const SearchOpenPlan plan = PlanRightTabs(f, which, shown);
  if (!f.newer) return;
  for (int i = 0; i < 4; ++i) m_tabs[size_t(i)]->EnableButton(plan.tabEnabled[size_t(i)]);
  if (plan.close) {
    PostMessage(GetSafeHwnd(), WM_CLOSE);
    return;
  }
  if (plan.strip != shown) {
    ShowStrip(plan.strip);
    return;
  }
  for (int i = 0; i < 4; ++i)
    if (plan.tabEnabled[size_t(i)]) m_tabs[size_t(i)]->SetState(int(shown) == i ? 1 : 0);
}

// ---- Panels -----------------------------------------------------------------

template <class P, class... A>
P* CRemoteSearchDlg::OpenPanel(A&&... args) {
  return m_panels.Open<P>([&] { return new P(this, std::forward<A>(args)...); });
}

void CRemoteSearchDlg::ShowDateTimePanel() { OpenPanel<CRemoteDateTimeDlg>(); }
void CRemoteSearchDlg::ShowChannelPanel() { OpenPanel<CRemoteChannelSelectDlg>(); }
void CRemoteSearchDlg::ShowBackupChannelPanel() { OpenPanel<CBackupChannelSelectDlg>(); }

void CRemoteSearchDlg::ShowEventIntervalPage() {
  // The page always comes up with today's defaults; opening it ends busy.
  if (!dynamic_cast<CEventIntervalDlg*>(Panel())) {
    DestroyPanelsExcept(nullptr);
    m_panels.Put(new CEventIntervalDlg(this));
  }
  ClosePopups();
  Panel()->show();
  SetBusy(false);
}

void CRemoteSearchDlg::ShowBackupDateTimePanel() { OpenPanel<CBackupDateTimeDlg>(); }

void CRemoteSearchDlg::ShowBackupCalendarPanel() {
  OpenPanel<CBackupCalendarDlg>();
  SetBusy(false);
}

void CRemoteSearchDlg::ShowBackupTimeLinePanel(int year, int month, int day) {
  DestroyPanelsExcept(nullptr);
  auto* p = new CBackupTimeLineDlg(this, year, month, day);
  m_panels.Put(p);
  p->show();
  SetBusy(false);
}

void CRemoteSearchDlg::ShowSystemInfoPanel() { OpenPanel<CSystemInfoDlg>(); }

void CRemoteSearchDlg::ShowCalendarPanel() {
  OpenPanel<CRemoteCalendarDlg>();
  SetBusy(false);
}

void CRemoteSearchDlg::ShowTimeLinePanel(int year, int month, int day) {
  DestroyPanelsExcept(nullptr);
  auto* p = new CRemoteTimeLineDlg(this, year, month, day);
  m_panels.Put(p);
  p->show();
  SetBusy(false);
}

void CRemoteSearchDlg::ShowLogPanel(int kind) {
  if (kind < 0 || kind >= kLogPanelCount) kind = 0;
  if (m_nLogKind != kind) m_nLogReturnNumber.reset();
  m_nLogKind = kind;
  const auto k = LogPanelKind(kind);
  if (auto* p = dynamic_cast<CRemoteLogPanel*>(Panel()); p && p->Kind() == k) {
    ClosePopups();
    p->show();
    return;
  }
  DestroyPanelsExcept(nullptr);
  ISearchConnection* c = Connection();
  // During a playback started from a log the All list comes from the
  // connection's copy; the Event list always does.
  if (c && ((k == LogPanelKind::kAll && PlayState().Active()) || k == LogPanelKind::kEvent)) {
    const std::vector<uint8_t> copy = c->Store().LogCopy();
    m_logTable = MakeLogTable(SplitLogRecords(copy.data(), copy.size()));
  }
  CRemoteLogPanel* p = nullptr;
  switch (k) {
    case LogPanelKind::kAll: p = new CRemoteAllLogDlg(this); break;
    case LogPanelKind::kPower: p = new CRemotePowerLogDlg(this); break;
    case LogPanelKind::kRecord: p = new CRemoteRecordLogDlg(this); break;
    case LogPanelKind::kOperation: p = new CRemoteOperationLogDlg(this); break;
    case LogPanelKind::kClient: p = new CRemoteClientLogDlg(this); break;
    case LogPanelKind::kEvent: p = new CRemoteEventLogDlg(this); break;
    case LogPanelKind::kArchive: p = new CRemoteArchiveLogDlg(this); break;
  }
  m_panels.Put(p);
  p->show();
}

void CRemoteSearchDlg::ShowLogDetailPanel(const LogDetailOpen& open) {
  DestroyPanelsExcept(nullptr);
  const RemoteLogRecord* r = m_logTable && open.recordIndex >= 0 && size_t(open.recordIndex) < m_logTable->size()
                                 ? &(*m_logTable)[size_t(open.recordIndex)]
                                 : nullptr;
  CSearchPanel* p = nullptr;
  switch (open.view) {
    case LogDetailView::kList: p = new CLogDetailDlg(this, open, r); break;
    case LogDetailView::kSchedule: p = new CLogScheduleDlg(this, open, r); break;
    case LogDetailView::kRegion: p = new CLogRegionDlg(this, open, r); break;
  }
  m_panels.Put(p);
  if (p) p->show();
}

void CRemoteSearchDlg::ReturnFromLogDetail(const LogDetailOpen& open) {
  if (m_logTable && open.recordIndex >= 0 && size_t(open.recordIndex) < m_logTable->size())
    m_nLogReturnNumber = (*m_logTable)[size_t(open.recordIndex)].LogNo();
  const LogReturn back = LogReturnFor(open.listKind);
  if (back.requestAll) {
    if (m_bBusy) return;
    // The list is asked for again; its strip button shows it.
    if (CSearchStrip* strip = Strip(); strip && strip->Tab() == SearchTab::kLog) strip->Press(0);
    else RequestLogInfo();
    return;
  }
  ShowLogPanel(int(back.panel));
}

LogViewer CRemoteSearchDlg::LogView() const {
  const auto* net = m_pOwner && Connection() ? dynamic_cast<const CScreenNet*>(&m_pOwner->Session()) : nullptr;
  if (!net) return MakeLogViewer(false, false, 0);
  return MakeLogViewer(true, net->Facts().IsNewerFirmware(), net->Rights().UserSlot());
}

void CRemoteSearchDlg::PrintLog(const LogPrintJob& job) {
  // An empty list starts no job and needs no report.
  if (job.rowCount <= 0) return;
  std::unique_ptr<QPrinter> printer = m_printerSource ? m_printerSource() : OpenDefaultPrinter();
  const LogPrintResult r = PrintLogJob(printer.get(), job);
  if (r != LogPrintResult::kNoPrinter && r != LogPrintResult::kFailed) return;
  if (m_printReporter) return m_printReporter(r);
  StatusBoxContent box;
  box.lines.push_back(r == LogPrintResult::kNoPrinter ? QStringLiteral("No default printer is set up.")
                                                      : QStringLiteral("The log could not be printed."));
  RunSkinStatusBox(this, m_byAlpha, box);
}

void CRemoteSearchDlg::ShowEventList() {
  if (dynamic_cast<CRemoteEventDlg*>(Panel())) {
    Panel()->show();
    return;
  }
  DestroyPanelsExcept(nullptr);
  auto* p = new CRemoteEventDlg(this);
  m_panels.Put(p);
  p->show();
}

void CRemoteSearchDlg::RestoreSavedTables(bool months) {
  ISearchConnection* c = Connection();
  if (!c) return;
  if (months) {
    const auto bytes = c->Store().SavedMonths();
    m_months = ParseMonthRecords(bytes.data(), bytes.size());
  }
  const auto days = c->Store().SavedDays();
  m_days = ParseDayRecords(days.data(), days.size());
}

// ---- Requests -----------------------------------------------------------------

bool CRemoteSearchDlg::SendRequest(uint16_t command, const uint8_t* body, size_t length, uint16_t awaited) {
  INetSender* s = m_pOwner ? m_pOwner->Sender() : nullptr;
  m_bBusy = true;
  m_nAwaited = awaited;
  update();
  if (!s || !s->SendHeader(MakeHeader(command, uint16_t(length)), body, length)) {
    SetBusy(false);
    return false;
  }
  return true;
}

void CRemoteSearchDlg::RequestPlayMonthInfo() {
  if (auto* p = dynamic_cast<CRemoteCalendarDlg*>(Panel())) {
    DestroyPanelsExcept(p);
    p->show();
    SetBusy(false);
    return;
  }
  DestroyPanelsExcept(nullptr);
  SendRequest(PLAY_INFO_MONTH_REQ, nullptr, 0, PLAY_INFO_MONTH_ACK);
}

void CRemoteSearchDlg::RequestTransMonthInfo() {
  if (PanelTemplateShown() == kPanelBackupCalendar) {
    SetBusy(false);
    return;
  }
  DestroyPanelsExcept(nullptr);
  SendRequest(TRANS_INFO_MONTH_REQ, nullptr, 0, TRANS_INFO_MONTH_ACK);
}

void CRemoteSearchDlg::RequestLogInfo() {
  if (m_nLogKind != 0) m_nLogReturnNumber.reset();
  m_nLogKind = 0;
  if (PanelTemplateShown() == kPanelAllLog) {
    SetBusy(false);
    return;
  }
  DestroyPanelsExcept(nullptr);
  SendRequest(LOG_INFO_REQ, nullptr, 0, LOG_INFO_ACK);
}

void CRemoteSearchDlg::RequestStatusInfo() {
  if (PanelTemplateShown() == kPanelStatusInfo) return;
  DestroyPanelsExcept(nullptr);
  // Busy is set here as well: the status request is a request like the
  // others, and its reply clears it.
  SendRequest(STATUS_INFO_REQ, nullptr, 0, STATUS_INFO_ACK);
}

void CRemoteSearchDlg::StartPlay(uint16_t command, const std::array<uint8_t, 24>& body, const RemotePlayState& state,
                                 bool saveTables) {
  ISearchConnection* c = Connection();
  if (!c) return;
  SearchPlayStart s;
  s.command = command;
  s.body = body;
  s.state = state;
  s.saveTables = saveTables;
  if (c->StartSearchPlay(s)) EndWindow();
}

// ---- Replies ------------------------------------------------------------------

void CRemoteSearchDlg::OnReply(const RecorderReply& reply) {
  const uint16_t command = reply.header.Command();
  // Only the reply the window waits for counts; a late one after Cancel, or
  // a reply nobody asked for, changes nothing.
  if (m_nAwaited == 0 || (command != m_nAwaited && command != RefusalOf(m_nAwaited))) return;
  const bool refused = command != m_nAwaited;
  const int reason = refused && reply.payload.size() >= 4 ? int(GetBE32(reply.payload.data())) : 0;
  const uint16_t awaited = m_nAwaited;
  SetBusy(false);
  const uint8_t* data = reply.payload.data();
  const size_t size = reply.payload.size();
  switch (awaited) {
    case PLAY_INFO_MONTH_ACK:
      if (refused && reason != 83) return;
      m_months = refused ? std::vector<MonthRecord>{} : ParseMonthRecords(data, size);
      DestroyPanelsExcept(nullptr);
      OpenPanel<CRemoteCalendarDlg>();
      return;
    case PLAY_INFO_DAY_ACK: {
      if (refused) return;
      auto* cal = dynamic_cast<CRemoteCalendarDlg*>(Panel());
      if (!cal) return;
      m_days = ParseDayRecords(data, size);
      const CalendarModel& m = cal->Model();
      ShowTimeLinePanel(m.ShownYear(), m.ShownMonth(), m.LastClickedDay());
      return;
    }
    case EVENT_INFO_ACK:
      m_days = refused ? std::vector<DayRecord>{} : ParseDayRecords(data, size);
      if (ShownTab() == SearchTab::kSearch) {
        DestroyPanelsExcept(nullptr);
        ShowEventList();
      } else if (ShownTab() == SearchTab::kBackup) {
        DestroyPanelsExcept(nullptr);
        OpenPanel<CBackupEventDlg>();
      }
      return;
    case TRANS_INFO_MONTH_ACK:
      if (refused && reason != 83) return;
      m_months = refused ? std::vector<MonthRecord>{} : ParseMonthRecords(data, size);
      DestroyPanelsExcept(nullptr);
      OpenPanel<CBackupCalendarDlg>();
      return;
    case TRANS_INFO_DAY_ACK: {
      if (refused) return;
      auto* cal = dynamic_cast<CBackupCalendarDlg*>(Panel());
      if (!cal) return;
      m_days = ParseDayRecords(data, size);
      const CalendarModel& m = cal->Model();
      ShowBackupTimeLinePanel(m.ShownYear(), m.ShownMonth(), m.LastClickedDay());
      return;
    }
    case TRANS_ON_ACK: {
      // The size goes to the download panel on show, if it is one; a
      // refusal was reported by the connection and leaves the panel as is.
      if (refused) return;
      const std::optional<uint32_t> kb = TransOnAckSize(data, size);
      auto* panel = dynamic_cast<CDownloadPanel*>(Panel());
      if (kb && panel) panel->OnBackupSizeInfo(*kb);
      return;
    }
    case LOG_INFO_ACK:
      if (refused) return;
      m_logTable = MakeLogTable(SplitLogRecords(data, size));
      if (ISearchConnection* c = Connection()) c->Store().SetLogCopy(reply.payload);
      // The All list is made anew; it selects the entry a detail view came
      // back from.
      DestroyPanelsExcept(nullptr);
      m_nLogKind = 0;
      ShowLogPanel(0);
      return;
    case STATUS_INFO_ACK: {
      if (refused) return;
      // A reply too short to read opens no panel (the connection told the
      // operator).
      const std::optional<StatusInfo> status = ParseStatusInfo(data, size);
      if (!status) return;
      DestroyPanelsExcept(nullptr);
      auto* p = new CStatusInfoDlg(this, *status);
      m_panels.Put(p);
      p->show();
      return;
    }
    default:
      return;
  }
}

LRESULT CRemoteSearchDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_RECORDER_REPLY:
      for (const auto& r : m_replies.TakeReplies())
        if (r) OnReply(*r);
      return 0;
    case WM_RIGHT_TABS:
      OnRightTabs(int(wParam));
      return 0;
    case WM_CLOSE:
      // Closed by itself or by the connection: the play state stays.
      EndWindow();
      return 0;
    default:
      return CSkinDialog::OnMessage(msg, wParam, lParam);
  }
}

void CRemoteSearchDlg::OnEraseBkgnd(QPainter& dc) {
  CSkinDialog::OnEraseBkgnd(dc);
  if (!m_bBusy) return;
  QString text = ResText(kTextBusy);
  if (text.isEmpty()) text = QStringLiteral("...");
  PaintBusyText(dc, kPanelArea, text);
}

void CRemoteSearchDlg::mousePressEvent(QMouseEvent* e) {
  ClosePopups();
  CSkinDialog::mousePressEvent(e);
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
  if (m_pOwner && Connection() && !m_pOwner->Session().IsRemotePlayOn()) ClearPlayState();
  EndWindow();
}

void CRemoteSearchDlg::OnCancelButton() {
  if (INetSender* s = m_pOwner ? m_pOwner->Sender() : nullptr) s->SendHeader(MakeHeader(CAPA_CAL_CANCEL), nullptr, 0);
  OnClose();
}

void CRemoteSearchDlg::EndWindow() {
  m_bEnded = true;
  ClosePopups();
  m_nAwaited = 0;
  m_bBusy = false;
  done(QDialog::Rejected);
  hide();
}

void CRemoteSearchDlg::closeEvent(QCloseEvent* e) {
  // The window's frame cannot close it behind its rules.
  e->ignore();
  EndWindow();
}

}  // namespace vidarc
