#pragma once
// A blocking TCP client that gives up at a deadline, for the short queries
// the program makes outside the recorder connection (the time server of the
// city clock). Resolving, connecting and reading each stop at the deadline
// the caller gives. One link serves one caller thread at a time.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vidarc {

using LinkDeadline = std::chrono::steady_clock::time_point;

enum class TcpOpenResult {
  kOk,
  kNoHost,         // the name did not resolve
  kNoSocket,       // no socket could be made
  kConnectFailed,  // refused, unreachable, or not connected by the deadline
};

class ITcpLink {
 public:
  virtual ~ITcpLink() = default;
  // Connects to the first address of `host` on `port`.
  virtual TcpOpenResult Open(const std::string& host, uint16_t port, LinkDeadline deadline) = 0;
  // Reads at most `n` bytes as they come: the count read, 0 when the peer
  // closed, -1 when the deadline passed or the read failed.
  virtual int Read(uint8_t* buffer, size_t n, LinkDeadline deadline) = 0;
  virtual void Close() = 0;
};

// POSIX sockets (IPv4 and IPv6, non-blocking connect, poll).
std::unique_ptr<ITcpLink> MakeTcpLink();

}  // namespace vidarc
