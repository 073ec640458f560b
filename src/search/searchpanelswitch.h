#pragma once
// The result panels of the remote search window's strips: which panel a
// strip button or a reply opens, shown again when it is already the
// window's panel, else made anew in place of the one before. The window
// (CRemoteSearchDlg) owns one over its panel host.
//
// Threads: user-interface thread only.
#include <utility>

#include "search/panelhost.h"
#include "search/searchroles.h"

namespace vidarc {

class CRemoteSearchDlg;

class CSearchPanelSwitch : public ISearchPanelSwitch {
 public:
  CSearchPanelSwitch(CRemoteSearchDlg& dlg, CPanelHost& panels) : m_dlg(dlg), m_panels(panels) {}
  CSearchPanelSwitch(const CSearchPanelSwitch&) = delete;
  CSearchPanelSwitch& operator=(const CSearchPanelSwitch&) = delete;

  void ShowDateTimePanel() override;
  void ShowChannelPanel() override;
  void ShowEventIntervalPage() override;
  void ShowBackupDateTimePanel() override;
  void ShowBackupChannelPanel() override;
  void ShowSystemInfoPanel() override;
  void ShowTimeLinePanel(int year, int month, int day) override;
  void ShowCalendarPanel() override;
  void ShowBackupCalendarPanel() override;
  void ShowBackupTimeLinePanel(int year, int month, int day) override;
  void ShowEventList() override;

  // Shows the window's panel again when it is a P, else makes a P of the
  // window (and args) in its place.
  template <class P, class... A>
  P* OpenPanel(A&&... args) {
    return m_panels.Open<P>([&] { return new P(&m_dlg, std::forward<A>(args)...); });
  }

 private:
  CRemoteSearchDlg& m_dlg;
  CPanelHost& m_panels;
};

}  // namespace vidarc
