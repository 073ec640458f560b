// Toolbar commands of the main window.
#include "app/maindlg.h"

namespace vidarc {

// Opens the login dialog, or disconnects. Until the connection exists there
// is nothing to log in to.
void CMainDlg::OnConnect() {
  if (m_bPlayerMode) return;
}

void CMainDlg::Disconnect() {
  SetButtonLook(IDC_BTN_LIVE, 3);
  SetButtonLook(IDC_RSEARCH, 0);
  SetButtonLook(IDC_RSETUP, 0);
  SetButtonLook(IDC_RELAYCTRL, 0);
}

void CMainDlg::OnLocalSearch() {
  SetButtonLook(IDC_LSEARCH, 1);
  m_pLocalSearchDlg = new CLocalSearchDlg(this, m_byOpacity[OPACITY_LOCAL_SEARCH]);
  m_pLocalSearchDlg->DoModal();
  delete m_pLocalSearchDlg;
  m_pLocalSearchDlg = nullptr;
  SetButtonLook(IDC_LSEARCH, 0);
}

}  // namespace vidarc
