#include "net/screennet.h"

#include "ui/statusbox.h"

namespace vidarc {

const char* NetPlainBoxText(WPARAM which) {
  return which == kPlainBoxModelRefused ? "Not Kestra-4 or Morvid-4 !" : nullptr;
}

CScreenNet::CScreenNet(INetOwner* owner)
    : m_owner(owner) {
  m_parts.Register(m_receive.Commands());
  m_link.PostButtonLook(IDC_BTN_CONNECT, ButtonLook::kLit);
}

CScreenNet::~CScreenNet() { DestroyWindow(); }

// ---- Connect thread --------------------------------------------------------

bool CScreenNet::StartConnect() { return m_connector.Start(); }

bool CScreenNet::Connected(int s) {
  return m_receive.Start(s, [&] { m_socket.Take(s); });
}

bool CScreenNet::AdoptSocket(int s) {
  return m_gate.Pass([&] {
    if (m_socket.IsOpen()) return false;
    m_socket.Take(s);
    m_receive.Adopt(s);
    return true;
  });
}

// ---- Receive thread --------------------------------------------------------

bool CScreenNet::IsStreaming() const { return m_parts.m_session.IsLiveOn() || m_parts.m_session.IsRemotePlayOn(); }

void CScreenNet::ExpireWaits() {
  m_parts.m_config.ExpireRequest();
  m_parts.m_firmware.ExpireWait();
}

void CScreenNet::LogLostConnection() { m_parts.m_login.WriteLog(kLogConnectionFailed); }

void CScreenNet::ReceiveEnded(bool lost) {
  m_socket.Close();
  m_parts.m_login.ReceiveEnded();
  // A save whose answer never came: the box says the change may be lost.
  if (lost) m_link.PostStatus(kStatusConnectionLost, m_parts.m_config.UpdateUnanswered() ? kLostSaveUnanswered : kLostReported);
}

// ---- Teardown --------------------------------------------------------------

void CScreenNet::DestroyWindow() {
  if (!m_gate.Close()) return;
  // A connect that is still under way gives up within 100 ms.
  m_connector.Join();

  m_link.PostButtonLook(IDC_BTN_CONNECT, ButtonLook::kNormal);
  // Every activity that runs is stopped, not only the first one found.
  m_parts.m_live.StopLive();
  m_parts.m_play.Stop();
  m_parts.m_transfer.StopTransfer(TransferEnd::kConnectionLost);
  m_parts.m_audio.Shutdown();
  PostMessage(m_owner->PasswordPromptWindow(), WM_CLOSE);
  if (m_parts.m_facts.IsNewerFirmware()) m_replySinks.CloseWindow(ReplyWindow::kRemoteSearchPrompt);
  m_replySinks.CloseWindow(ReplyWindow::kRemoteSearch);
  m_replySinks.CloseWindow(ReplyWindow::kRemoteSetup);
  m_owner->LeaveFullScreen();
  m_parts.m_config.ClearDbRequest();
  m_parts.m_play.Shutdown();

  m_keepAlive.StopKeepAlive();
  m_socket.SendBye();
  m_receive.Stop();
  m_socket.Close();
  // A firmware request that waited for the recorder ends with it, and says so.
  m_parts.m_firmware.ConnectionEnded();
  // A record that was still arriving held passwords too.
  m_parts.m_config.WipeIncoming();
  // A live request that the receive thread made during the teardown leaves
  // nothing running.
  m_parts.m_live.Shutdown();
  Search().Clear();

  m_replySinks.CloseWindow(ReplyWindow::kClock);
  m_parts.m_ptz.ClosePtzPads();
  m_parts.m_login.Logout();
}

}  // namespace vidarc
