#pragma once
// The connection's socket and the framing of what goes out on it. Every
// message to the recorder goes through the senders here, which hold the send
// lock for the whole message; nobody else writes to the socket. A message
// that cannot be sent whole ends the connection: the recorder would read the
// rest of the stream out of step, so the socket is shut both ways and the
// receive thread ends and reports the lost connection.
//
// Threads: the connect thread (or a test) hands the socket in; any thread
// sends (the user-interface thread's commands, the receive thread's
// handlers, the keep-alive, the microphone, the firmware upload); the
// receive thread closes it as it ends, the user-interface thread in the
// teardown. Closing and sending both hold the send lock, so that a send
// never writes to a socket closed (or its number reused) under it. Reads
// need no lock: only the receive thread reads, and the socket is closed
// after it has ended.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "net/hellowatch.h"
#include "net/protocol.h"

namespace vidarc {

class CNetSocket {
 public:
  explicit CNetSocket(const NetIntervals& intervals) : m_intervals(intervals) {}
  CNetSocket(const CNetSocket&) = delete;
  CNetSocket& operator=(const CNetSocket&) = delete;

  // Takes a connected socket.
  void Take(int s) { m_nSocket = s; }
  bool IsOpen() const { return m_nSocket.load() >= 0; }

  // ---- Sending (any thread) ----
  // One message (header and payload); false when the socket is closed or a
  // send failed.
  bool SendHeader(NetHeader header, const void* payload, size_t length);
  // Bytes already framed by the caller.
  bool SendRaw(const uint8_t* buf, size_t length);
  // The same, given up as soon as `stop` is set while the recorder takes
  // nothing.
  bool SendRawUntil(const uint8_t* buf, size_t length, const std::atomic<bool>& stop);
  // One command with its payload (at most kMaxPayload bytes).
  bool Send(uint16_t command, const void* payload, size_t length, uint32_t params);
  // The goodbye of the teardown, unless a send failed before.
  void SendBye();

  // Shuts the socket's sending side and closes it; nothing when it is
  // closed already.
  void Close();

 private:
  // A send that could not finish its message: the connection ends.
  void SendFailed();

  const NetIntervals& m_intervals;
  std::atomic<int> m_nSocket{-1};
  std::mutex m_sendLock;
  std::atomic<bool> m_bSendFailed{false};  // a message could not be sent whole
};

}  // namespace vidarc
