/*
 * Carries out each panel switch of the remote search window. Most panels go through OpenPanel,
 * which lets the panel host show the current panel again when it already has the asked type, or
 * else build a new one. The time lines and the event list are built by hand so that the date can
 * be passed in. These paths first destroy every panel with DestroyExcept(nullptr), then hand the
 * new one to m_panels.Put and show it. Several paths then call SetBusy(false).
 */
#include "search/searchpanelswitch.h"

#include "search/downloadviews.h"
#include "search/infoviews.h"
#include "search/remotesearch.h"
#include "search/searchpanels.h"

namespace vidarc {

void CSearchPanelSwitch::ShowDateTimePanel() { OpenPanel<CRemoteDateTimeDlg>(); }
void CSearchPanelSwitch::ShowChannelPanel() { OpenPanel<CRemoteChannelSelectDlg>(); }
void CSearchPanelSwitch::ShowBackupChannelPanel() { OpenPanel<CBackupChannelSelectDlg>(); }

void CSearchPanelSwitch::ShowEventIntervalPage() {
  // The page always comes up with today's defaults; opening it ends busy.
  if (m_panels.Shown() != PanelKind::kEventInterval) {
    // Only a page of another kind is replaced; an event-interval page already shown is kept with
    // its current values and shown again below.
    m_dlg.Panels().DestroyExcept(nullptr);
    m_panels.Put(new CEventIntervalDlg(&m_dlg));
  }
  m_dlg.ClosePopups();
  // Shown through the host, not a local pointer, because the page may be the one that existed
  // before.
  m_dlg.Panels().Panel()->show();
  m_dlg.SetBusy(false);
}

void CSearchPanelSwitch::ShowBackupDateTimePanel() { OpenPanel<CBackupDateTimeDlg>(); }

void CSearchPanelSwitch::ShowBackupCalendarPanel() {
  OpenPanel<CBackupCalendarDlg>();
  m_dlg.SetBusy(false);
}

void CSearchPanelSwitch::ShowBackupTimeLinePanel(int year, int month, int day) {
  // Always rebuilt, even when a time line is already shown, because the day passed in may differ
  // from the one it shows.
  m_dlg.Panels().DestroyExcept(nullptr);
  auto* p = new CBackupTimeLineDlg(&m_dlg, year, month, day);
  m_panels.Put(p);
  p->show();
  m_dlg.SetBusy(false);
}

void CSearchPanelSwitch::ShowSystemInfoPanel() { OpenPanel<CSystemInfoDlg>(); }

void CSearchPanelSwitch::ShowCalendarPanel() {
  OpenPanel<CRemoteCalendarDlg>();
  m_dlg.SetBusy(false);
}

void CSearchPanelSwitch::ShowTimeLinePanel(int year, int month, int day) {
  m_dlg.Panels().DestroyExcept(nullptr);
  auto* p = new CRemoteTimeLineDlg(&m_dlg, year, month, day);
  m_panels.Put(p);
  p->show();
  m_dlg.SetBusy(false);
}

void CSearchPanelSwitch::ShowEventList() {
  // An event list already shown is only shown again; busy is left untouched on both paths.
  if (m_panels.Shown() == PanelKind::kRemoteEvent) {
    m_dlg.Panels().Panel()->show();
    return;
  }
  m_dlg.Panels().DestroyExcept(nullptr);
  auto* p = new CRemoteEventDlg(&m_dlg);
  m_panels.Put(p);
  p->show();
}

}  // namespace vidarc
