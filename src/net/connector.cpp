#include "net/connector.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "net/helloinfo.h"
#include "net/sessionfacts.h"
#include "ui/statusbox.h"
#include "util/bytes.h"
#include "util/checks.h"
#include "util/text.h"

namespace vidarc {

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

CConnector::CConnector(INetLink& link, INetOwner* owner, const CSessionFacts& login, const NetIntervals& intervals,
                       CThreadGate& gate, IConnectHost& host)
    : m_link(link), m_owner(owner), m_login(login), m_intervals(intervals), m_gate(gate), m_host(host) {}

bool CConnector::Start() {
  return m_gate.Start(m_thread, [this] { return std::thread(&CConnector::Run, this); });
}

void CConnector::Run() {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) {
    m_link.PostStatus(kStatusConnectionLost, kLostQuiet);  // the owner tears down, without the lost-connection box
    m_link.PostStatus(kStatusNoSocket, 0);
    return;
  }
  int on = 1, idle = 3, interval = 2;  // first probe after 3 s, then every 2 s
  setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on));
  setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof(idle));
  setsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof(interval));
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));

  std::string address(m_login.Address());
  NormalizeIp(address);  // a malformed address stays as it is and fails below
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(m_login.Port());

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
      while (!m_gate.IsClosing()) {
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

  if (m_gate.IsClosing()) {  // the operator gave up while connecting
    ::close(s);
    return;
  }
  if (err != 0) {
    ::close(s);
    m_link.PostStatus(kStatusConnectionLost, kLostQuiet);
    m_link.PostStatus(kStatusConnectFailed, nameNotFound ? kConnectNameNotFound : ConnectErrorCode(err));
    char id[32] = {};
    char addr[128] = {};
    CopyToField(id, sizeof(id), AsciiLower(m_login.UserId()));
    CopyToField(addr, sizeof(addr), address);
    m_owner->WriteLocalLog(kLogRecordSize, kLogGroupConnection, kLogConnectionFailed, 0, id, addr);
    return;
  }

  if (!m_host.Connected(s)) {
    ::close(s);
    return;
  }
  SendHello();
  // The hello's frame and those of its send (down to the socket layer) are
  // beneath this one, on a stack that outlives the thread: they are wiped,
  // so that the session's facts stay the password's one holder.
  WipeStackBelow(kLoginStackWipe);
}

__attribute__((noinline)) void CConnector::SendHello() {
  uint8_t hello[kHelloPayloadSize];
  BuildHelloPayload(m_login.UserId(), m_login.PasswordForHello(), hello);
  m_link.Send(HELLO, hello, sizeof(hello));
  SecureWipe(hello, sizeof(hello));
}

}  // namespace vidarc
