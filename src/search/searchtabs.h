#pragma once
// The tabs of the remote search window (Search, Backup, Log, Info) and the
// menu strip each opens at the left: which tabs the account's rights and
// the recorder allow, the strip shown, and the switching between them (a
// tab's strip replaces the one shown and opens its first panel). The window
// (CRemoteSearchDlg) owns one.
//
// Threads: user-interface thread only.
#include <QPointer>
#include <array>

#include "search/panelhost.h"

namespace vidarc {

class CRemoteSearchDlg;
class CSkinButton;
enum class SearchTab : int;

// A menu strip (174 x 430 at (14, 74)): a column of text buttons, each
// opening a panel through the window's panel switching, requests or log
// lists.
class CSearchStrip : public CPanelStrip {
 public:
  CSearchStrip(CRemoteSearchDlg* owner, SearchTab tab);
  SearchTab Tab() const { return m_tab; }
  // Opens the strip's first panel.
  void OpenFirstPanel();
  void Press(int row) override;

 private:
  void SearchEvent();
  void SearchCalendar();
  CRemoteSearchDlg* m_pOwner;
  SearchTab m_tab;
};

class CSearchTabs {
 public:
  explicit CSearchTabs(CRemoteSearchDlg& dlg) : m_dlg(dlg) {}
  CSearchTabs(const CSearchTabs&) = delete;
  CSearchTabs& operator=(const CSearchTabs&) = delete;

  // Makes the four tab buttons on the window.
  void CreateTabs();
  void OnSearchTab();
  void OnBackupTab();
  void OnLogTab();
  void OnInfoTab();
  // WM_RIGHT_TABS: the account's rights changed (0 both, 1 backup only,
  // 2 search only).
  void OnRightTabs(int which);
  SearchTab ShownTab() const;
  CSkinButton* TabButton(SearchTab t) const { return m_tabs[size_t(t)]; }
  CSearchStrip* Strip() const;
  void ShowStrip(SearchTab tab);
  // Deletes the shown strip; the Backup strip takes the A-B range with it.
  void CloseStrip();

 private:
  CRemoteSearchDlg& m_dlg;
  std::array<CSkinButton*, 4> m_tabs{};
  QPointer<CSearchStrip> m_pStrip;
};

}  // namespace vidarc
