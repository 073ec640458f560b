#include "search/searchtabs.h"

#include "net/searchstore.h"
#include "search/remotesearch.h"
#include "search/searchpanels.h"
#include "ui/skinbutton.h"

namespace vidarc {

namespace {

constexpr uint32_t kTabBitmaps[4] = {2160, 2161, 2162, 2163};
constexpr int kTabIds[4] = {430, 431, 432, 433};

uint32_t AllChannels(int count) { return count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1; }

}  // namespace

void CSearchTabs::CreateTabs() {
  for (int i = 0; i < 4; ++i) {
    auto* b = new CSkinButton(&m_dlg, kTabIds[i]);
    b->LoadBitmaps(kTabBitmaps[i]);
    b->setGeometry(22 + 71 * i, 1, 71, 65);
    m_tabs[size_t(i)] = b;
  }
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
    m_dlg.m_byBackup = 0;
    m_dlg.m_nFromTime = 0;
    m_dlg.m_nToTime = 0;
  }
  delete m_pStrip.data();
}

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
  for (CSkinButton* b : m_tabs) b->SetState(0);
  m_tabs[0]->SetState(1);
  if (m_pStrip && m_pStrip->Tab() == SearchTab::kSearch) {
    m_pStrip->show();
    return;
  }
  m_dlg.DestroyPanelsExcept(nullptr);
  CloseStrip();
  m_pStrip = new CSearchStrip(&m_dlg, SearchTab::kSearch);
  const RemotePlayState rp = m_dlg.PlayState();
  m_dlg.m_nChannelMask = rp.Active() ? rp.channelMask : AllChannels(m_dlg.ChannelCount());
  m_pStrip->show();
  m_pStrip->OpenFirstPanel();
}

void CSearchTabs::OnBackupTab() {
  if (m_dlg.Busy()) return;
  if (m_pStrip && m_pStrip->Tab() == SearchTab::kBackup) {
    m_pStrip->show();
    for (CSkinButton* b : m_tabs) b->SetState(0);
    m_tabs[1]->SetState(1);
    return;
  }
  if (m_dlg.Connection() && m_dlg.Newer() && !m_dlg.m_links.owner->Session().HasRight(3)) {
    if (m_dlg.m_links.owner->Session().HasRight(2)) {
      const SearchTab shown = ShownTab();
      if (shown == SearchTab::kLog)
        OnLogTab();
      else if (shown == SearchTab::kInfo)
        OnInfoTab();
      else
        OnSearchTab();
      return;
    }
    PostMessage(m_dlg.GetSafeHwnd(), WM_CLOSE);
  }
  for (CSkinButton* b : m_tabs) b->SetState(0);
  m_tabs[1]->SetState(1);
  m_dlg.DestroyPanelsExcept(nullptr);
  CloseStrip();
  m_pStrip = new CSearchStrip(&m_dlg, SearchTab::kBackup);
  m_dlg.m_nChannelMask = AllChannels(m_dlg.ChannelCount());
  m_pStrip->show();
  m_pStrip->OpenFirstPanel();
}

void CSearchTabs::OnLogTab() {
  if (m_dlg.Busy()) return;
  for (CSkinButton* b : m_tabs) b->SetState(0);
  m_tabs[2]->SetState(1);
  if (m_pStrip && m_pStrip->Tab() == SearchTab::kLog) return;
  m_dlg.DestroyPanelsExcept(nullptr);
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
  m_dlg.DestroyPanelsExcept(nullptr);
  CloseStrip();
  m_pStrip = new CSearchStrip(&m_dlg, SearchTab::kInfo);
  m_pStrip->show();
  m_pStrip->OpenFirstPanel();
}

void CSearchTabs::OnRightTabs(int which) {
  SearchOpenFacts f;
  f.connected = m_dlg.Connection() != nullptr;
  if (!f.connected) return;
  f.newer = m_dlg.Newer();
  f.transferOn = m_dlg.Connection()->IsTransferOn();
  const RemotePlayState rp = m_dlg.PlayState();
  f.playFromLog = rp.Active() && rp.fromLog;
  const SearchTab shown = ShownTab();
  const SearchOpenPlan plan = PlanRightTabs(f, which, shown);
  if (!f.newer) return;
  for (int i = 0; i < 4; ++i) m_tabs[size_t(i)]->EnableButton(plan.tabEnabled[size_t(i)]);
  if (plan.close) {
    PostMessage(m_dlg.GetSafeHwnd(), WM_CLOSE);
    return;
  }
  if (plan.strip != shown) {
    ShowStrip(plan.strip);
    return;
  }
  for (int i = 0; i < 4; ++i)
    if (plan.tabEnabled[size_t(i)]) m_tabs[size_t(i)]->SetState(int(shown) == i ? 1 : 0);
}

}  // namespace vidarc
