/*
 * Sends each message to the recorder whole under one send lock, and ends the connection when a
 * send fails partway. The senders check the socket and the failed flag under the lock, then call
 * SendFailed only after releasing it, because SendFailed takes the same lock to shut the socket.
 */
#include "net/netsocket.h"

#include <sys/socket.h>
#include <unistd.h>

#include "platform/trace.h"

namespace vidarc {

bool CNetSocket::SendHeader(NetHeader header, const void* payload, size_t length) {
  bool failed = false;
  {
    std::lock_guard<std::mutex> g(m_sendLock);
    const int s = m_nSocket.load();
    if (s < 0 || m_bSendFailed) return false;
    if (SendCommand(s, header, payload, length, nullptr, m_intervals.sendStallMs.load())) return true;
    failed = true;
  }
  // Called outside the lock: SendFailed locks m_sendLock itself, and std::mutex is not recursive.
  if (failed) SendFailed();
  return false;
}

bool CNetSocket::SendRaw(const uint8_t* buf, size_t length) {
  // This flag is never set, so SendRaw takes SendRawUntil's path and is never given up early.
  static const std::atomic<bool> never{false};
  return SendRawUntil(buf, length, never);
}

bool CNetSocket::SendRawUntil(const uint8_t* buf, size_t length, const std::atomic<bool>& stop) {
  bool failed = false;
  {
    std::lock_guard<std::mutex> g(m_sendLock);
    const int s = m_nSocket.load();
    // A stop that is already set sends nothing, so no partial message goes out and the connection
    // stays up.
    if (s < 0 || m_bSendFailed || stop) return false;
    if (SendAll(s, buf, length, &stop, m_intervals.sendStallMs.load())) return true;
    failed = true;
  }
  if (failed) SendFailed();
  return false;
}

void CNetSocket::SendFailed() {
  // Part of a message may have gone out: whatever followed would be read by
  // the recorder out of step. The socket is shut both ways, so that the
  // receive thread ends and reports the lost connection.
  if (m_bSendFailed.exchange(true)) return;
  Trace("connection: a message could not be sent whole; the connection ends\n");
  std::lock_guard<std::mutex> g(m_sendLock);
  const int s = m_nSocket.load();
  if (s >= 0) ::shutdown(s, SHUT_RDWR);
}

bool CNetSocket::Send(uint16_t command, const void* payload, size_t length, uint32_t params) {
  // Checked before the length is narrowed to 16 bits for the header.
  if (length > kMaxPayload) return false;
  return SendHeader(MakeHeader(command, uint16_t(length), params), payload, length);
}

void CNetSocket::SendBye() {
  std::lock_guard<std::mutex> g(m_sendLock);
  int s = m_nSocket.load();
  if (s >= 0 && !m_bSendFailed)
    SendCommand(s, MakeHeader(BYE48), nullptr, 0, nullptr, m_intervals.sendStallMs.load());
}

void CNetSocket::Close() {
  std::lock_guard<std::mutex> g(m_sendLock);
  // Set to -1 under the lock, so a sender either finds the socket closed or finishes before the
  // close.
  int s = m_nSocket.exchange(-1);
  if (s >= 0) {
    ::shutdown(s, SHUT_WR);
    ::close(s);
  }
}

}  // namespace vidarc
