#pragma once
// The receive side of a connection: the thread that waits for the
// recorder's messages, reads each one's header and hands it to the handler
// its command has in the table (where each capability registered its own),
// and the reads those handlers take their payload with. Between messages it
// gives the waits with a time-out of their own their turn, reports the
// hello's time-out, and ends the connection when the recorder falls silent
// while it should be sending or stops in the middle of a message.
//
// Threads: the connect thread starts it through the thread gate, with the
// connected socket and the hello's deadline set before the thread runs;
// from then on only the receive thread reads that socket and runs the
// handlers, until a read fails, the recorder falls silent or it is asked to
// stop (StopReceiving from a handler, Stop from the user-interface thread,
// which joins it). Tests and the fuzzer adopt a socket without the thread
// and read message by message on their own thread. The socket it reads and
// the stop flag are atomics; the table is filled while the connection is
// made, before any thread runs, and only read after.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>

#include "net/collector.h"
#include "net/commandtable.h"
#include "net/hellowatch.h"
#include "net/protocol.h"
#include "net/threadgate.h"

namespace vidarc {

// What the receive thread asks of the connection it serves.
class IReceiveHost {
 public:
  virtual ~IReceiveHost() = default;
  // Whether the recorder is to send without being asked (live video or
  // remote playback is on): silence then ends the connection.
  virtual bool IsStreaming() const = 0;
  // Between messages: a wait with a time-out of its own that has passed
  // gives up.
  virtual void ExpireWaits() = 0;
  // The audio bit of a message header (every message but playback data).
  virtual void ApplyAudioBit(const NetHeader& h) = 0;
  // The recorder stopped sending: the lost connection goes to the local log.
  virtual void LogLostConnection() = 0;
  // The thread has ended: its socket is to be closed; `lost` unless the
  // connection was torn down on purpose or the hello's time-out was
  // reported instead.
  virtual void ReceiveEnded(bool lost) = 0;
};

class CReceiveLoop {
 public:
  CReceiveLoop(IReceiveHost& host, CHelloWatch& hello, const NetIntervals& intervals, CThreadGate& gate);
  ~CReceiveLoop() { Stop(); }
  CReceiveLoop(const CReceiveLoop&) = delete;
  CReceiveLoop& operator=(const CReceiveLoop&) = delete;

  // Command number -> the handler of the capability that owns it; filled
  // while the connection is made.
  CCommandTable& Commands() { return m_commands; }
  const CCommandTable& Commands() const { return m_commands; }

  // Starts the thread on the connected socket `s` with the hello's deadline
  // armed; `first` runs inside the gate before it starts (the connection
  // takes the socket there). False, and nothing run, when the teardown has
  // begun.
  template <class First>
  bool Start(int s, First&& first) {
    return m_gate.Start(m_thread, [&] {
      first();
      m_hello.Arm(m_intervals.helloTimeoutMs.load());
      m_nSocket = s;
      m_bStop = false;
      return std::thread(&CReceiveLoop::Run, this);
    });
  }
  // Reads `s` without a thread of its own (tests, the fuzzer; inside the
  // gate).
  void Adopt(int s) {
    m_nSocket = s;
    m_bStop = false;
  }
  // Asks the thread to end and waits for it (user-interface thread).
  void Stop();

  // One message from the socket: its header, the audio bit, then the
  // command's handler. False when a read failed, which ends the thread.
  bool ReceiveMessage();

  // ---- Inside a handler ----
  // Payload bytes; until the hello is answered every read ends at its
  // deadline.
  bool ReadPayload(uint8_t* buf, size_t n) {
    return LoopReceive(m_nSocket.load(), buf, n, &m_bStop, MessageReadLimitMs());
  }
  bool DropPayload(size_t n) { return DrainBytes(m_nSocket.load(), n, &m_bStop, MessageReadLimitMs()); }
  int ReadReason(const NetHeader& h, uint8_t* extra8) {
    return RecvReply(m_nSocket.load(), h, extra8, &m_bStop, MessageReadLimitMs());
  }
  CCollector::Result Collect(CCollector& collector, const NetHeader& h) {
    return collector.Take(m_nSocket.load(), h, &m_bStop, MessageReadLimitMs());
  }
  // The thread ends after this message.
  void StopReceiving() { m_bStop = true; }
  // The thread is asked to end: a wait inside a handler gives up.
  bool IsStopping() const { return m_bStop.load(); }

 private:
  // How long one read inside a message may wait: a recorder that stops in
  // the middle of a message is given up at the same limit as one that
  // falls silent between messages (and the hello's deadline while it runs).
  int MessageReadLimitMs() const;
  void Run();
  // The connection's own handlers: a message nobody registered, and the
  // acknowledgements that carry nothing.
  bool RecvFn_Unknown(const NetHeader& h);
  bool RecvFn_Ack(const NetHeader& h);

  IReceiveHost& m_host;
  CHelloWatch& m_hello;
  const NetIntervals& m_intervals;
  CThreadGate& m_gate;
  std::thread m_thread;
  // The connection's socket while this side reads it (-1: none).
  std::atomic<int> m_nSocket{-1};
  std::atomic<bool> m_bStop{true};
  CCommandTable m_commands;
};

}  // namespace vidarc
