// The main window's notifications that are its own work: the playback clock
// of remote playback.
#include "app/maindlg.h"
#include "media/display/screenwnd.h"
#include "net/screennet.h"
#include "ui/clockwnd.h"

namespace vidarc {

void CMainDlg::OnShowClock() {
  if (!Connection() || m_pPlayClock) return;
  CClockWnd::OwnerState st;
  // The clock reads the play time the connection keeps from the records.
  st.videoTime = [this] { return Connection() ? int32_t(Connection()->PlayTime()) : 0; };
  st.hour24 = [this] { return m_nHourSystem != 0; };
  st.dateFormat = [this] { return m_nDateFormat; };
  m_pPlayClock = new CClockWnd(this, 1, std::move(st));
}

void CMainDlg::DestroyPlayClock() {
  if (!m_pPlayClock) return;
  const QRect area = m_pPlayClock->Area();
  m_pPlayClock->DestroyWindow();
  delete m_pPlayClock;
  m_pPlayClock = nullptr;
  update(area);
}

}  // namespace vidarc
