// The main window's own commands and the toolbar's fold.
#include "app/mainwindowcmds.h"

#include <QAbstractButton>

#include "app/controltable.h"
#include "app/localsettings.h"
#include "app/mainservices.h"
#include "app/maindisplay.h"
#include "app/mainwindowfacts.h"
#include "app/statusanswers.h"
#include "media/picture.h"
#include "search/localsearchdlg.h"
#include "ui/skinbutton.h"
#include "ui/skindialog.h"

namespace vidarc {
namespace {

// The first set of toolbar buttons and the second.
const int kFirstSet[] = {IDC_RSEARCH, IDC_RSETUP, IDC_LSEARCH, IDC_LSETUP, IDC_PAN,
                         IDC_ZOOM,    IDC_SSAVE,  IDC_SLOAD,   IDC_FIRMUP};
// These buttons are hidden normally and shown in place of kFirstSet while the toolbar is folded.
const int kSecondSet[] = {IDC_SYSOFF, IDC_RELAYCTRL};

}  // namespace

// Local search and minimise are added without the kShownPanes option that the other commands use.
void CMainWindowCommands::AddControls(CControlTable& t) {
  const auto shown = CControlTable::After::kShownPanes;
  t.Add(IDC_LSEARCH, [this] { OnLocalSearch(); });
  t.Add(IDC_MIN, [this] { OnMinimize(); });
  t.Add(IDC_FULL, [this] { OnFullScreen(); }, shown);
  t.Add(IDC_VERINFO, [this] { OnVersion(); }, shown);
  t.Add(IDC_TOGDOWN, [this] { OnTogDown(); }, shown);
  t.Add(IDC_TOGUP, [this] { OnTogUp(); }, shown);
  t.Add(IDC_SYSOFF, [this] { OnSysOff(); }, shown);
}

void CMainWindowCommands::AddAnswers(CStatusAnswers& answers) {
  // True only while RunLocalSearch's modal dialog exists, because the pointer is cleared right
  // after it is deleted.
  answers.Add(StatusQuestion::kLocalSearchOpen, [this] { return m_pLocalSearchDlg != nullptr; });
}

// Without a connection the command does nothing.
void CMainWindowCommands::OnSysOff() {
  // The box asks for the password, then reboots.
  if (m_connection.IsConnected()) m_status.PostStatus(kStatusSystemOff, 0);
}

// ---- Local windows and tools ----

void CMainWindowCommands::OnLocalSearch() {
  // No session (no connection) has no request pending.
  if (m_connection.Session().IsDbRequestPending()) return;
  // The button stays lit for as long as the modal search dialog runs, then returns to normal.
  m_controls.SetButtonLook(IDC_LSEARCH, ButtonLook::kLit);
  RunLocalSearch(false);
  m_controls.SetButtonLook(IDC_LSEARCH, ButtonLook::kNormal);
}

void CMainWindowCommands::OnBookmarkList() {
  // One local search window at a time.
  if (m_pLocalSearchDlg) return;
  // The same dialog is opened in bookmark mode.
  RunLocalSearch(true);
}

void CMainWindowCommands::RunLocalSearch(bool bookmarks) {
  m_pLocalSearchDlg =
      new CLocalSearchDlg(&m_localPlay, m_settings.Settings().m_byOpacity[kOpacityLocalSearch]);
  if (bookmarks) m_pLocalSearchDlg->m_byBookmarkMode = 1;
  // DoModal blocks until the dialog closes, then the dialog is deleted here, so m_pLocalSearchDlg
  // is non-null only for its lifetime.
  m_pLocalSearchDlg->DoModal();
  delete m_pLocalSearchDlg;
  m_pLocalSearchDlg = nullptr;
}

void CMainWindowCommands::OnFullScreen() {
  IMainDisplay* display = m_window.DisplayView();
  if (!display) return;
  // Monitors are enumerated afresh each time, and full screen goes to the monitor under the centre
  // of the window's frame.
  m_monitors.EnumMonitors();
  const QPoint centre = m_window.Window().frameGeometry().center();
  display->EnterFullScreen(MonitorUnder(m_monitors.Monitors(), centre.x(), centre.y()));
}

void CMainWindowCommands::OnVersion() { m_status.PostStatus(kStatusVersion, 0); }

void CMainWindowCommands::OnMinimize() { m_window.Window().showMinimized(); }

// ---- The toolbar's fold ----

void CMainWindowCommands::ResetToolbar() {
  // This only resets the flag and the two toggle buttons' enabled state; it does not show or hide
  // either button set.
  m_bToolbarFolded = 0;
  if (auto* b = m_controls.Button(IDC_TOGDOWN)) b->setEnabled(true);
  if (auto* b = m_controls.Button(IDC_TOGUP)) b->setEnabled(false);
}

void CMainWindowCommands::OnTogDown() {
  // When already folded, nothing is done, so the sets are not swapped twice.
  if (m_bToolbarFolded == 1) return;
  IMainControls& controls = m_controls;
  if (auto* b = controls.Button(IDC_TOGDOWN)) b->setEnabled(false);
  if (auto* b = controls.Button(IDC_TOGUP)) b->setEnabled(true);
  // Folding hides the first set and shows the second; buttons that the controls lack are skipped.
  for (int id : kFirstSet)
    if (auto* b = controls.Button(id)) b->hide();
  for (int id : kSecondSet)
    if (auto* b = controls.Button(id)) b->show();
  m_bToolbarFolded = 1;
  // Only the toolbar strip, 928 by 67 at the window's top-left, is repainted.
  m_window.Window().update(QRect(0, 0, 928, 67));
}

void CMainWindowCommands::OnTogUp() {
  // Unfolding is allowed only from the folded state, and it reverses OnTogDown's swap.
  if (m_bToolbarFolded != 1) return;
  IMainControls& controls = m_controls;
  if (auto* b = controls.Button(IDC_TOGDOWN)) b->setEnabled(true);
  if (auto* b = controls.Button(IDC_TOGUP)) b->setEnabled(false);
  for (int id : kSecondSet)
    if (auto* b = controls.Button(id)) b->hide();
  for (int id : kFirstSet)
    if (auto* b = controls.Button(id)) b->show();
  m_bToolbarFolded = 0;
  m_window.Window().update(QRect(0, 0, 928, 67));
}

}  // namespace vidarc
