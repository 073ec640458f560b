#include "net/screennet.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "media/decode/videothread.h"
#include "platform/trace.h"
#include "util/bytes.h"
#include "util/checks.h"
#include "util/text.h"

namespace vidarc {

const char* NetPlainBoxText(WPARAM which) {
  return which == kPlainBoxModelRefused ? "Not Kestra-4 or Morvid-4 !" : nullptr;
}

int ConnectErrorCode(int err) {
  switch (err) {
    case ETIMEDOUT:
      return 0;
    case ECONNREFUSED:
      return 1;
    case EADDRNOTAVAIL:
      return 2;
    case EHOSTUNREACH:
    case ENETUNREACH:
      return 3;
    default:
      // Codes 0-4 have their own texts; an error number that small would
      // show the wrong one.
      return err < 5 ? 10000 + err : err;
  }
}

CScreenNet::CScreenNet(INetOwner* owner) : m_owner(owner) {
  std::memset(m_byRights, 1, sizeof(m_byRights));
  m_handlers.fill(&CScreenNet::RecvFn_Unknown);
  m_handlers[HELLO48_ACK] = &CScreenNet::RecvFn_Hello48Ack;
  m_handlers[BYE48] = &CScreenNet::RecvFn_Bye48;
  for (uint16_t c : {LIVE_STOP_ACK, PLAY_OFF_ACK, TRANS_OFF_ACK, A_LISTEN_STOP_ACK, DB_INIT_ACK,
                     SEND_TEST_MAIL_ACK, REBOOT_ACK, POWEROFF_ACK})
    m_handlers[c] = &CScreenNet::RecvFn_Ack;
  InitLiveHandlers();
  PostButtonLook(IDC_BTN_CONNECT, ButtonLook::kLit);
}

CScreenNet::~CScreenNet() { DestroyWindow(); }

void CScreenNet::SetLogin(const char* address, uint16_t port, const char* userId, const char* password,
                          const char* description) {
  CopyToField(m_szAddress, sizeof(m_szAddress), address ? address : "");
  m_nPort = port;
  CopyToField(m_szUserID, sizeof(m_szUserID), userId ? userId : "");
  CopyToField(m_szPassword, sizeof(m_szPassword), password ? password : "");
  CopyToField(m_szDescription, sizeof(m_szDescription), description ? description : "");
}

// ---- Reports ---------------------------------------------------------------

void CScreenNet::PostStatus(int kind, int code) {
  HWND w = m_owner->NetOwnerWindow();
  PostMessage(w, WM_STATUS_BOX, w, MakeStatus(kind, code));
}

void CScreenNet::PostButtonLook(int control, ButtonLook look) {
  PostMessage(m_owner->NetOwnerWindow(), WM_SET_BUTTON_LOOK, WPARAM(control), LPARAM(int(look)));
}

void CScreenNet::WriteLog(unsigned event) {
  char id[32] = {};
  char address[128] = {};
  std::memcpy(id, m_szUserID, sizeof(m_szUserID));
  std::memcpy(address, m_szAddress, sizeof(m_szAddress));
  m_owner->WriteLocalLog(kLogRecordSize, kLogGroupConnection, event, 0, id, address);
}

// ---- Sending ---------------------------------------------------------------

bool CScreenNet::SendHeader(NetHeader header, const void* payload, size_t length) {
  std::lock_guard<std::mutex> g(m_sendLock);
  int s = m_nSocket.load();
  if (s < 0) return false;
  return SendCommand(s, header, payload, length);
}

bool CScreenNet::SendRaw(const uint8_t* buf, size_t length) {
  std::lock_guard<std::mutex> g(m_sendLock);
  int s = m_nSocket.load();
  if (s < 0) return false;
  return SendAll(s, buf, length);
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
    PostStatus(2, 1);  // the owner tears down, without the lost-connection box
    PostStatus(0, 0);
    return;
  }
  int on = 1, idle = 3, interval = 2;  // first probe after 3 s, then every 2 s
  setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on));
  setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof(idle));
  setsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof(interval));
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));

  std::string address(m_szAddress);
  NormalizeIp(address);  // a malformed address stays as it is and fails below
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(m_nPort);

  uint8_t hello[kHelloPayloadSize];
  BuildHelloPayload(m_szUserID, m_szPassword, hello);

  int err = 0;
  if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) {
    err = EADDRNOTAVAIL;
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
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(m_connectTimeoutMs)) break;
      }
    }
  }

  if (m_bClosing) {  // the operator gave up while connecting
    ::close(s);
    SecureWipe(hello, sizeof(hello));
    return;
  }
  if (err != 0) {
    ::close(s);
    SecureWipe(hello, sizeof(hello));
    PostStatus(2, 1);
    PostStatus(1, ConnectErrorCode(err));
    char id[32] = {};
    char addr[128] = {};
    CopyToField(id, sizeof(id), AsciiLower(m_szUserID));
    CopyToField(addr, sizeof(addr), address);
    m_owner->WriteLocalLog(kLogRecordSize, kLogGroupConnection, kLogConnectionFailed, 0, id, addr);
    return;
  }

  {
    std::lock_guard<std::mutex> g(m_threadLock);
    if (m_bClosing) {
      ::close(s);
      SecureWipe(hello, sizeof(hello));
      return;
    }
    m_nSocket = s;
    m_helloDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_helloTimeoutMs);
    m_bHelloPending = true;
    m_bRecvStop = false;
    m_recvThread = std::thread(&CScreenNet::ReceiveThread, this);
  }
  Send(HELLO, hello, sizeof(hello));
  SecureWipe(hello, sizeof(hello));
}

// ---- Receive thread --------------------------------------------------------

bool CScreenNet::ReadPayload(uint8_t* buf, size_t n) { return LoopReceive(m_nSocket.load(), buf, n, &m_bRecvStop); }

bool CScreenNet::DropPayload(size_t n) { return DrainBytes(m_nSocket.load(), n, &m_bRecvStop); }

int CScreenNet::ReadReason(const NetHeader& h, uint8_t* extra8) {
  return RecvReply(m_nSocket.load(), h, extra8, &m_bRecvStop);
}

void CScreenNet::ApplyAudioBit(const NetHeader& h) {
  bool on = h.AudioBit();
  // A live backup starts a new stream where the sound comes or goes.
  if (on != m_bAudioOn.load() && m_bLiveOn && HasLiveBackup()) ++m_nStreamSerial;
  if (!on) m_nAudioMask = 0;
  if (on != m_bAudioOn.exchange(on)) PostButtonLook(IDC_BTN_AUDIO, on ? ButtonLook::kLit : ButtonLook::kNormal);
}

void CScreenNet::ReceiveThread() {
  int s = m_nSocket.load();
  bool lost = true;
  while (!m_bRecvStop) {
    if (m_bHelloPending && std::chrono::steady_clock::now() >= m_helloDeadline) {
      m_bHelloPending = false;
      Trace("connection: no answer to hello\n");
      PostStatus(2, 1);
      PostStatus(1, 4);
    }
    pollfd p{s, POLLIN, 0};
    int r = ::poll(&p, 1, 100);
    if (r == 0) continue;
    if (r < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Pending bytes are read before a close is acted on, so that a goodbye
    // with its reason that came with the close is still handled.
    if (!ReceiveMessage()) break;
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
  m_bAudioOn = false;
  PostButtonLook(IDC_BTN_AUDIO, ButtonLook::kNormal);
  if (lost) PostStatus(2, 0);
}

bool CScreenNet::ReceiveMessage() {
  uint8_t raw[kNetHeaderSize];
  if (!LoopReceive(m_nSocket.load(), raw, sizeof(raw), &m_bRecvStop)) return false;
  NetHeader h = DecodeHeader(raw);
  ApplyAudioBit(h);
  Handler fn = m_handlers[h.Command()];
  return (this->*fn)(h);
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

bool CScreenNet::RecvFn_Hello48Ack(const NetHeader& h) {
  size_t size = h.PayloadSize();
  std::vector<uint8_t> payload(size);
  if (size && !ReadPayload(payload.data(), size)) return false;
  m_bHelloPending = false;
  if (size == kHelloInfoSize) {
    ParseHelloInfo(payload.data(), m_hello);
    m_nModelFamily = ModelFamilyOf(m_hello.product_number);
  } else {
    Trace("connection: hello answer of %zu bytes\n", size);
  }
  Trace("connection: protocol %u.%u, front %u\n", m_hello.protocol_major_ver, m_hello.protocol_minor_ver,
        m_hello.front_ver);
  if (!IsAcceptedFamily(m_nModelFamily)) {
    PostMessage(m_owner->NetOwnerWindow(), WM_PLAIN_MESSAGE_BOX, kPlainBoxModelRefused, 0);
    PostStatus(2, 0);
    return true;
  }
  if (m_hello.channel_num != 4 && m_hello.channel_num != 8 && m_hello.channel_num != 16) m_hello.channel_num = 16;
  m_bNewerFirmware = m_hello.product_major_ver > 1 || (m_hello.product_major_ver == 1 && m_hello.product_minor_ver > 1);
  m_bViewChSupported = (m_hello.features >> 3) & 1;
  m_nHelloFlag6 = (m_hello.features >> 6) & 1;
  // Logged in only once the record is complete, so that no reader sees a
  // half-filled record.
  m_bLoggedIn = true;
  PostButtonLook(IDC_BTN_LIVE, ButtonLook::kNormal);
  if (!m_owner->HasLocalPlayer()) SendLiveRequest();
  WriteLog(kLogLogin);
  StartKeepAlive();
  m_bHelloDone = true;
  return true;
}

bool CScreenNet::RecvFn_Bye48(const NetHeader& h) {
  m_bLoggedIn = false;
  m_bHelloPending = false;
  int reason = ReadReason(h);
  if (reason == kReasonReadFailed) return false;
  Trace("connection: goodbye, reason %d\n", reason);
  StatusReport st;
  if (RefusalStatus(BYE48, reason, st)) PostStatus(st.kind, st.code);
  WriteLog(kLogConnectionFailed);
  return true;
}

// ---- Keep-alive ------------------------------------------------------------

void CScreenNet::StartKeepAlive() {
  std::lock_guard<std::mutex> g(m_threadLock);
  if (m_keepAliveThread.joinable() || m_bClosing) return;
  m_bKeepAliveStop = false;
  m_keepAliveThread = std::thread(&CScreenNet::KeepAliveThread, this);
}

void CScreenNet::KeepAliveThread() {
  std::unique_lock<std::mutex> lk(m_keepAliveLock);
  while (!m_bKeepAliveStop) {
    lk.unlock();
    Send(KEEP_ALIVE);
    lk.lock();
    m_keepAliveWake.wait_for(lk, std::chrono::milliseconds(m_keepAliveIntervalMs),
                             [this] { return m_bKeepAliveStop.load(); });
  }
}

void CScreenNet::StopKeepAlive() {
  {
    std::lock_guard<std::mutex> g(m_keepAliveLock);
    m_bKeepAliveStop = true;
  }
  m_keepAliveWake.notify_all();
  std::thread t;
  {
    std::lock_guard<std::mutex> g(m_threadLock);
    t = std::move(m_keepAliveThread);
  }
  if (t.joinable()) t.join();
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

void CScreenNet::WipePassword() { SecureWipe(m_szPassword, sizeof(m_szPassword)); }

// ---- Commands --------------------------------------------------------------
// Live video, playback, download and two-way audio get their full behaviour
// with their own work; these keep the connection's flags and messages right.

void CScreenNet::StopRemotePlay() {
  if (!m_bRemotePlayOn.exchange(false)) return;
  Send(RPLAY_STOP);
}

void CScreenNet::StopTransfer() {
  if (!m_bTransferOn.exchange(false)) return;
  Send(TRANS_OFF_REQ);
}

void CScreenNet::StartListen() { Send(A_LISTEN_REQ); }

void CScreenNet::StopListen() {
  if (!m_bListenOn.exchange(false)) return;
  Send(A_LISTEN_STOP_REQ);
  PostButtonLook(IDC_BTN_MIKE, ButtonLook::kNormal);
}

void CScreenNet::SendDbInfoRequest() {
  if (m_bDbRequestPending.exchange(true)) return;
  if (!Send(DB_INFO_REQ)) m_bDbRequestPending = false;
}

void CScreenNet::SendSetDbUpdatable() {
  if (Send(SET_DB_UPDATABLE, m_DbUpdatable, sizeof(m_DbUpdatable))) m_bDbRequestPending = true;
}

void CScreenNet::SendReboot() { Send(REBOOT_REQ); }

void CScreenNet::SendDbInit() {
  Send(DB_INIT_REQ);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  PostMessage(m_hRemoteSetupDlg, WM_CLOSE);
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
  StopLive();
  StopRemotePlay();
  StopTransfer();
  if (m_bListenOn) {
    m_bListenOn = false;  // the sender goes below without a stop request
    PostButtonLook(IDC_BTN_MIKE, ButtonLook::kNormal);
  }
  PostMessage(m_owner->PasswordPromptWindow(), WM_CLOSE);
  if (m_bNewerFirmware) PostMessage(m_hRemoteSearchPrompt, WM_CLOSE);
  PostMessage(m_hRemoteSearchDlg, WM_CLOSE);
  PostMessage(m_hRemoteSetupDlg, WM_CLOSE);
  m_owner->LeaveFullScreen();
  m_bDbRequestPending = false;
  m_bLiveRequestPending = false;
  m_bPlayRequestPending = false;

  StopKeepAlive();
  {
    std::lock_guard<std::mutex> g(m_sendLock);
    int s = m_nSocket.load();
    if (s >= 0) SendCommand(s, MakeHeader(BYE48), nullptr, 0);
  }
  StopReceive();
  CloseSocket();
  // A live request that the receive thread made during the teardown leaves
  // nothing running.
  StopVideoThreads();
  StopAudioThread();

  for (HWND w : {m_hClockWnd, m_hPtzPad, m_hDomePad, m_hPtzPanel}) PostMessage(w, WM_CLOSE);
  if (m_bLoggedIn.exchange(false)) WriteLog(kLogLogout);
  WipePassword();
}

}  // namespace vidarc
