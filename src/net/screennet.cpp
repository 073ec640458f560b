#include "net/screennet.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "net/noticerules.h"
#include "platform/trace.h"
#include "ui/statusbox.h"
#include "util/bytes.h"
#include "util/checks.h"
#include "util/text.h"

namespace vidarc {

const char* NetPlainBoxText(WPARAM which) {
  return which == kPlainBoxModelRefused ? "Not Kestra-4 or Morvid-4 !" : nullptr;
}

// How much of the connect thread's stack beneath it the login's send may
// have used (its calls go down through the socket layer).
constexpr size_t kLoginStackWipe = 64 * 1024;

int ConnectErrorCode(int err) {
  switch (err) {
    case ETIMEDOUT:
      return kConnectTimedOut;
    case ECONNREFUSED:
      return kConnectRefused;
    case EADDRNOTAVAIL:
      return kConnectNoAddress;
    case EHOSTUNREACH:
    case ENETUNREACH:
      return kConnectUnreachable;
    default:
      // Codes 0-5 have their own texts; an error number that small would
      // show the wrong one.
      return err <= kConnectNameNotFound ? 10000 + err : err;
  }
}

CScreenNet::CScreenNet(INetOwner* owner)
    : m_owner(owner) {
  m_commands.Register({LIVE_STOP_ACK, PLAY_OFF_ACK}, Bind(&CScreenNet::RecvFn_Ack));
  m_parts.Register(m_commands);
  PostButtonLook(IDC_BTN_CONNECT, ButtonLook::kLit);
}

CScreenNet::~CScreenNet() { DestroyWindow(); }

// ---- Reports ---------------------------------------------------------------

void CScreenNet::PostStatus(int kind, int code) {
  HWND w = m_owner->NetOwnerWindow();
  PostMessage(w, WM_STATUS_BOX, w, MakeStatus(kind, code));
}

void CScreenNet::PostButtonLook(int control, ButtonLook look) {
  PostMessage(m_owner->NetOwnerWindow(), WM_SET_BUTTON_LOOK, WPARAM(control), LPARAM(int(look)));
}

// ---- Sending ---------------------------------------------------------------

bool CScreenNet::SendHeader(NetHeader header, const void* payload, size_t length) {
  bool failed = false;
  {
    std::lock_guard<std::mutex> g(m_sendLock);
    const int s = m_nSocket.load();
    if (s < 0 || m_bSendFailed) return false;
    if (SendCommand(s, header, payload, length, nullptr, m_intervals.sendStallMs.load())) return true;
    failed = true;
  }
  if (failed) SendFailed();
  return false;
}

bool CScreenNet::SendRaw(const uint8_t* buf, size_t length) {
  static const std::atomic<bool> never{false};
  return SendRawUntil(buf, length, never);
}

bool CScreenNet::SendRawUntil(const uint8_t* buf, size_t length, const std::atomic<bool>& stop) {
  bool failed = false;
  {
    std::lock_guard<std::mutex> g(m_sendLock);
    const int s = m_nSocket.load();
    if (s < 0 || m_bSendFailed || stop) return false;
    if (SendAll(s, buf, length, &stop, m_intervals.sendStallMs.load())) return true;
    failed = true;
  }
  if (failed) SendFailed();
  return false;
}

void CScreenNet::SendFailed() {
  // Part of a message may have gone out: whatever followed would be read by
  // the recorder out of step. The socket is shut both ways, so that the
  // receive thread ends and reports the lost connection.
  if (m_bSendFailed.exchange(true)) return;
  Trace("connection: a message could not be sent whole; the connection ends\n");
  std::lock_guard<std::mutex> g(m_sendLock);
  const int s = m_nSocket.load();
  if (s >= 0) ::shutdown(s, SHUT_RDWR);
}

bool CScreenNet::Send(uint16_t command, const void* payload, size_t length, uint32_t params) {
  if (length > kMaxPayload) return false;
  return SendHeader(MakeHeader(command, uint16_t(length), params), payload, length);
}

// ---- Connect thread --------------------------------------------------------

bool CScreenNet::StartConnect() {
  std::lock_guard<std::mutex> g(m_threadLock);
  if (m_connectThread.joinable() || m_bClosing) return false;
  m_connectThread = std::thread(&CScreenNet::ConnectThread, this);
  return true;
}

void CScreenNet::ConnectThread() {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) {
    PostStatus(kStatusConnectionLost, kLostQuiet);  // the owner tears down, without the lost-connection box
    PostStatus(kStatusNoSocket, 0);
    return;
  }
  int on = 1, idle = 3, interval = 2;  // first probe after 3 s, then every 2 s
  setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on));
  setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof(idle));
  setsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof(interval));
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));

  std::string address(m_parts.m_facts.Address());
  NormalizeIp(address);  // a malformed address stays as it is and fails below
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(m_parts.m_facts.Port());

  int err = 0;
  bool nameNotFound = false;
  if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) {
    // The login dialog turns a name it finds into an address: a name here
    // was not found (a malformed dotted address is no name).
    err = EADDRNOTAVAIL;
    nameNotFound = !address.empty() && !IsIpString(address);
  } else if (::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
    err = errno;
    if (err == EINPROGRESS || err == EINTR) {
      err = ETIMEDOUT;
      auto start = std::chrono::steady_clock::now();
      while (!m_bClosing) {
        pollfd p{s, POLLOUT, 0};
        int r = ::poll(&p, 1, 100);
        if (r > 0) {
          socklen_t len = sizeof(err);
          if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
          break;
        }
        const auto limit = std::chrono::milliseconds(m_intervals.connectTimeoutMs.load());
        if (std::chrono::steady_clock::now() - start > limit) break;
      }
    }
  }

  if (m_bClosing) {  // the operator gave up while connecting
    ::close(s);
    return;
  }
  if (err != 0) {
    ::close(s);
    PostStatus(kStatusConnectionLost, kLostQuiet);
    PostStatus(kStatusConnectFailed, nameNotFound ? kConnectNameNotFound : ConnectErrorCode(err));
    char id[32] = {};
    char addr[128] = {};
    CopyToField(id, sizeof(id), AsciiLower(m_parts.m_facts.UserId()));
    CopyToField(addr, sizeof(addr), address);
    m_owner->WriteLocalLog(kLogRecordSize, kLogGroupConnection, kLogConnectionFailed, 0, id, addr);
    return;
  }

  {
    std::lock_guard<std::mutex> g(m_threadLock);
    if (m_bClosing) {
      ::close(s);
      return;
    }
    m_nSocket = s;
    m_hello.Arm(m_intervals.helloTimeoutMs.load());
    m_bRecvStop = false;
    m_recvThread = std::thread(&CScreenNet::ReceiveThread, this);
  }
  SendHello();
  // The hello's frame and those of its send (down to the socket layer) are
  // beneath this one, on a stack that outlives the thread: they are wiped,
  // so that the session's facts stay the password's one holder.
  WipeStackBelow(kLoginStackWipe);
}

__attribute__((noinline)) void CScreenNet::SendHello() {
  uint8_t hello[kHelloPayloadSize];
  BuildHelloPayload(m_parts.m_facts.UserId(), m_parts.m_facts.PasswordForHello(), hello);
  Send(HELLO, hello, sizeof(hello));
  SecureWipe(hello, sizeof(hello));
}

// ---- Receive thread --------------------------------------------------------

int CScreenNet::MessageReadLimitMs() const {
  return std::min(m_hello.ReadLimitMs(), std::max(m_intervals.silenceLimitMs.load(), 1));
}

bool CScreenNet::ReadPayload(uint8_t* buf, size_t n) {
  return LoopReceive(m_nSocket.load(), buf, n, &m_bRecvStop, MessageReadLimitMs());
}

bool CScreenNet::DropPayload(size_t n) { return DrainBytes(m_nSocket.load(), n, &m_bRecvStop, MessageReadLimitMs()); }

int CScreenNet::ReadReason(const NetHeader& h, uint8_t* extra8) {
  return RecvReply(m_nSocket.load(), h, extra8, &m_bRecvStop, MessageReadLimitMs());
}

CCollector::Result CScreenNet::Collect(CCollector& collector, const NetHeader& h) {
  return collector.Take(m_nSocket.load(), h, &m_bRecvStop, MessageReadLimitMs());
}

RecvHandler CScreenNet::Bind(Handler fn) {
  return [this, fn](const NetHeader& h) { return (this->*fn)(h); };
}

void CScreenNet::ReceiveThread() {
  using Clock = std::chrono::steady_clock;
  pthread_setname_np(pthread_self(), "vidarc-receive");
  int s = m_nSocket.load();
  bool lost = true;
  // The last moment something arrived, or the watch for silence began.
  Clock::time_point heard = Clock::now();
  bool watching = false;
  while (!m_bRecvStop) {
    if (m_hello.HelloOverdue()) m_hello.ReportHelloTimeOut();
    // Keep-alives get no answer, and TCP keep-alive only notices a host that
    // is gone: a recorder that keeps the connection open but stops sending
    // during live video or remote playback is noticed here.
    const bool expecting = m_parts.m_session.IsLiveOn() || m_parts.m_session.IsRemotePlayOn();
    if (expecting && !watching) heard = Clock::now();
    watching = expecting;
    if (watching && Clock::now() - heard >= std::chrono::milliseconds(m_intervals.silenceLimitMs.load())) {
      Trace("connection: nothing arrived for %d ms; the connection counts as lost\n",
            m_intervals.silenceLimitMs.load());
      m_parts.m_login.WriteLog(kLogConnectionFailed);
      break;
    }
    m_parts.m_config.ExpireRequest();
    m_parts.m_firmware.ExpireWait();
    pollfd p{s, POLLIN, 0};
    int r = ::poll(&p, 1, 100);
    if (r == 0) continue;
    if (r < 0) {
      if (errno == EINTR) continue;
      break;
    }
    heard = Clock::now();
    // Pending bytes are read before a close is acted on, so that a goodbye
    // with its reason that came with the close is still handled.
    if (!ReceiveMessage()) {
      if (m_hello.HelloOverdue()) {
        // The hello's time ran out inside a read: reported as the hello
        // time-out, on which the owner disconnects without a second box.
        m_hello.ReportHelloTimeOut();
        lost = false;
      } else if (!m_bRecvStop && Clock::now() - heard >= std::chrono::milliseconds(m_intervals.silenceLimitMs.load())) {
        // The recorder stopped in the middle of a message: the same end as
        // silence between messages.
        Trace("connection: a message stopped halfway for %d ms; the connection counts as lost\n",
              m_intervals.silenceLimitMs.load());
        m_parts.m_login.WriteLog(kLogConnectionFailed);
      }
      break;
    }
  }
  if (m_bClosing) lost = false;  // a deliberate disconnect is no lost connection
  {
    std::lock_guard<std::mutex> g(m_sendLock);
    if (m_nSocket.load() >= 0) {
      ::shutdown(s, SHUT_WR);
      ::close(s);
      m_nSocket = -1;
    }
  }
  m_bRecvStop = true;
  m_parts.m_login.ReceiveEnded();
  // A save whose answer never came: the box says the change may be lost.
  if (lost) PostStatus(kStatusConnectionLost, m_parts.m_config.UpdateUnanswered() ? kLostSaveUnanswered : kLostReported);
}

bool CScreenNet::ReceiveMessage() {
  uint8_t raw[kNetHeaderSize];
  if (!LoopReceive(m_nSocket.load(), raw, sizeof(raw), &m_bRecvStop, MessageReadLimitMs())) return false;
  NetHeader h = DecodeHeader(raw);
  // Bits 0-5 of playback data carry its speed, not the audio bit.
  if (h.Command() != PLAY_DATA) m_parts.m_login.ApplyAudioBit(h);
  const uint16_t command = h.Command();
  // Before the hello is answered only its answer or a refusal means
  // anything; whatever else comes is dropped within the hello's time.
  if (m_hello.IsPending() && command != HELLO48_ACK && command != BYE48) return RecvFn_Unknown(h);
  return m_commands.Dispatch(h);
}

bool CScreenNet::AdoptSocket(int s) {
  std::lock_guard<std::mutex> g(m_threadLock);
  if (m_nSocket.load() >= 0 || m_bClosing) return false;
  m_nSocket = s;
  m_bRecvStop = false;
  return true;
}

bool CScreenNet::RecvFn_Unknown(const NetHeader& h) {
  Trace("connection: dropped %s (%u), %u bytes\n", CommandName(h.Command()), h.Command(), h.PayloadSize());
  return DropPayload(h.PayloadSize());
}

bool CScreenNet::RecvFn_Ack(const NetHeader& h) {
  // These replies carry nothing; whatever a peer sends with them is dropped
  // so that the stream stays aligned.
  return DropPayload(h.PayloadSize());
}

void CScreenNet::StopReceive() {
  m_bRecvStop = true;
  std::thread t;
  {
    std::lock_guard<std::mutex> g(m_threadLock);
    t = std::move(m_recvThread);
  }
  if (t.joinable()) t.join();
}

void CScreenNet::CloseSocket() {
  std::lock_guard<std::mutex> g(m_sendLock);
  int s = m_nSocket.exchange(-1);
  if (s >= 0) {
    ::shutdown(s, SHUT_WR);
    ::close(s);
  }
}

// ---- Teardown --------------------------------------------------------------

void CScreenNet::DestroyWindow() {
  if (m_bDestroyed) return;
  m_bDestroyed = true;
  m_bClosing = true;
  // A connect that is still under way gives up within 100 ms.
  std::thread connect;
  {
    std::lock_guard<std::mutex> g(m_threadLock);
    connect = std::move(m_connectThread);
  }
  if (connect.joinable()) connect.join();

  PostButtonLook(IDC_BTN_CONNECT, ButtonLook::kNormal);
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
  {
    std::lock_guard<std::mutex> g(m_sendLock);
    int s = m_nSocket.load();
    if (s >= 0 && !m_bSendFailed)
      SendCommand(s, MakeHeader(BYE48), nullptr, 0, nullptr, m_intervals.sendStallMs.load());
  }
  StopReceive();
  CloseSocket();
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
