/*
 * Connects a TCP socket to the loopback port once, at construction, and reports through Ok whether
 * that worked. A failed connect still leaves a usable object, so callers check Ok first. Send
 * frames the command and the payload size in a header, then the payload. Read takes one header and
 * then exactly the payload size it names. ReadRecordPayload repeats Read, joining DB_INFO_ACK
 * fragments until one carries the last-fragment flag. FetchRecord pairs a DB_INFO_REQ with that
 * read. Failures come back as false, never as exceptions.
 */
#pragma once
// A blocking client of the simulated recorder for the configuration
// exchange: it sends requests and reads whole messages, with a generous
// time-out on every read.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "net/protocol.h"
#include "timescale.h"

namespace vidarc::test {

using Bytes = std::vector<uint8_t>;

class RawClient {
 public:
  explicit RawClient(uint16_t port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // m_ok is false if the socket could not be made or the connect was refused; a descriptor that
    // exists is still closed by the destructor.
    m_ok = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) == 0;
  }
  ~RawClient() {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool Ok() const { return m_ok; }

  bool Send(uint16_t command, const Bytes& payload = {}) {
    Bytes out(kNetHeaderSize);
    EncodeHeader(MakeHeader(command, uint16_t(payload.size())), out.data());
    out.insert(out.end(), payload.begin(), payload.end());
    size_t done = 0;
    while (done < out.size()) {
      // MSG_NOSIGNAL makes a closed peer fail the send instead of raising SIGPIPE in the test
      // process; the loop resumes after partial sends.
      const ssize_t k = ::send(m_fd, out.data() + done, out.size() - done, MSG_NOSIGNAL);
      if (k <= 0) return false;
      done += size_t(k);
    }
    return true;
  }

  bool Read(NetHeader& h, Bytes& payload) {
    uint8_t raw[kNetHeaderSize];
    if (!ReadExact(raw, sizeof(raw))) return false;
    h = DecodeHeader(raw);
    // A zero payload size reads nothing, and ReadExact then succeeds at once.
    payload.resize(h.PayloadSize());
    return ReadExact(payload.data(), payload.size());
  }

  // DB_INFO_ACK fragments up to the last one, joined; the sizes of the pieces.
  bool ReadRecordPayload(Bytes& payload, std::vector<size_t>& pieces) {
    payload.clear();
    pieces.clear();
    while (true) {
      NetHeader h;
      Bytes piece;
      // Any other command, or a failed read, ends with false and leaves the fragments joined so
      // far in payload.
      if (!Read(h, piece) || h.Command() != DB_INFO_ACK) return false;
      pieces.push_back(piece.size());
      payload.insert(payload.end(), piece.begin(), piece.end());
      if (h.IsLastFragment()) return true;
    }
  }

  Bytes FetchRecord() {
    Bytes payload;
    std::vector<size_t> pieces;
    // EXPECT records a failure but goes on, so a failed fetch returns whatever was gathered,
    // possibly nothing.
    EXPECT_TRUE(Send(DB_INFO_REQ));
    EXPECT_TRUE(ReadRecordPayload(payload, pieces));
    return payload;
  }

 private:
  bool ReadExact(uint8_t* p, size_t n) {
    size_t got = 0;
    // The deadline covers the whole read, not each chunk; polling in 100 ms slices means it is
    // checked at least that often.
    const auto end = std::chrono::steady_clock::now() + testutil::Scaled(20000);
    while (got < n) {
      pollfd pf{m_fd, POLLIN, 0};
      if (::poll(&pf, 1, 100) <= 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        continue;
      }
      const ssize_t k = ::recv(m_fd, p + got, n - got, 0);
      // recv returning 0 means the recorder closed the connection.
      if (k <= 0) return false;
      got += size_t(k);
    }
    return true;
  }

  int m_fd = -1;
  bool m_ok = false;
};

}  // namespace vidarc::test
