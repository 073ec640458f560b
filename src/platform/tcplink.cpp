/*
 * Implements ITcpLink on a POSIX socket. Open resolves the host, makes a non-blocking socket for
 * the first address only and waits with poll for the connect to finish. Read waits for input, then
 * receives once. Every wait is bounded by the caller's steady-clock deadline through WaitFor.
 */
#include "platform/tcplink.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace vidarc {

namespace {

// Whole milliseconds to the deadline, rounded up so that a wait never ends
// before it.
int MillisecondsLeft(LinkDeadline deadline) {
  // Clamped to one million milliseconds so the int handed to poll cannot overflow. A deadline
  // already passed gives 0, so poll returns at once.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return 0;
  return left.count() > 1000000 ? 1000000 : int(left.count());
}

bool Passed(LinkDeadline deadline) { return std::chrono::steady_clock::now() >= deadline; }

// Waits for `events` on the socket until the deadline: true when they came.
bool WaitFor(int fd, short events, LinkDeadline deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    // After EINTR, or a zero result that comes just before the deadline, the loop polls again with
    // the time left worked out afresh.
    const int rc = poll(&p, 1, MillisecondsLeft(deadline));
    if (rc > 0) return true;
    if (rc < 0 && errno != EINTR) return false;
    if (rc == 0 && Passed(deadline)) return false;
  }
}

class PosixTcpLink final : public ITcpLink {
 public:
  ~PosixTcpLink() override { Close(); }

  TcpOpenResult Open(const std::string& host, uint16_t port, LinkDeadline deadline) override {
    Close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (host.empty() || getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
      return TcpOpenResult::kNoHost;
    // Only the first resolved address is tried; later results are never used as a fallback.
    const addrinfo first = *found;
    m_fd = socket(first.ai_family, first.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, first.ai_protocol);
    if (m_fd < 0) {
      freeaddrinfo(found);
      return TcpOpenResult::kNoSocket;
    }
    int rc = connect(m_fd, first.ai_addr, first.ai_addrlen);
    freeaddrinfo(found);
    if (rc != 0 && errno != EINPROGRESS) {
      Close();
      return TcpOpenResult::kConnectFailed;
    }
    // A non-blocking connect reports EINPROGRESS. Writability after poll only means the attempt
    // ended, and SO_ERROR tells whether it succeeded.
    if (rc != 0) {
      int error = 0;
      socklen_t len = sizeof error;
      if (!WaitFor(m_fd, POLLOUT, deadline) || getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 ||
          error != 0) {
        Close();
        return TcpOpenResult::kConnectFailed;
      }
    }
    return TcpOpenResult::kOk;
  }

  int Read(uint8_t* buffer, size_t n, LinkDeadline deadline) override {
    if (m_fd < 0) return -1;
    for (;;) {
      if (!WaitFor(m_fd, POLLIN, deadline)) return -1;
      const ssize_t got = recv(m_fd, buffer, n, 0);
      // A wake-up with nothing to read goes back to waiting within the same deadline instead of
      // returning an error.
      if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      return got < 0 ? -1 : int(got);
    }
  }

  void Close() override {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd = -1;
};

}  // namespace

std::unique_ptr<ITcpLink> MakeTcpLink() { return std::make_unique<PosixTcpLink>(); }

}  // namespace vidarc
