// The main window's notifications that are its own work: the playback clock
// of remote playback and the still picture of a channel for the
// motion-region grid.
#include "app/maindlg.h"
#include "app/stillpicture.h"
#include "media/display/screenwnd.h"
#include "net/screennet.h"
#include "setup/record/gridctrl.h"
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

bool CMainDlg::GrabChannelImage(CMotionAreaCtrl* target, int channel) {
  if (!target || !m_pDisplay) return false;
  WORD available = 0;
  m_pDisplay->GetAvailableMask(&available);
  if (!StillChannelReady(m_pDisplay->m_nDisplayMode.load(), available, m_pDisplay->GetShownMask(), channel))
    return false;
  // The picture the display took is this thread's own: no decoding thread
  // writes it any more, and it carries its size and chroma order.
  const StillPicture still = MakeStillPicture(m_pDisplay->Picture(channel));
  if (still.Empty()) return false;
  if (!target->SetPicture(this, still.pixels.data(), m_pDisplay->IsYuvMode() ? 1 : 0, still.width, still.height))
    return false;
  target->m_bPictureReady = 1;
  return true;
}

}  // namespace vidarc
