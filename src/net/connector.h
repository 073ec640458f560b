#pragma once
// The connect thread of a connection: it makes the socket, connects to the
// login's address within the connect time-out, hands the connected socket
// to the connection (which starts its receive thread) and sends the hello
// with the login. A connect that fails is reported with its reason and
// written to the local log; one the operator gives up on ends within 100 ms
// and reports nothing.
//
// Threads: the user-interface thread starts it and, in the teardown (once
// the thread gate is closed), joins it; everything else runs on the connect
// thread. The login it reads is written before it starts.
#include <thread>

#include "net/hellowatch.h"
#include "net/netlink.h"
#include "net/netowner.h"
#include "net/threadgate.h"

namespace vidarc {

class CSessionFacts;

// What the connect thread hands its connected socket to.
class IConnectHost {
 public:
  virtual ~IConnectHost() = default;
  // The connection takes the socket and starts reading it; false when the
  // teardown has begun (the connect thread then closes it).
  virtual bool Connected(int s) = 0;
};

class CConnector {
 public:
  // `login` holds the address, port, user ID and password it connects
  // with; `link` sends the hello and posts the reports.
  CConnector(INetLink& link, INetOwner* owner, const CSessionFacts& login, const NetIntervals& intervals,
             CThreadGate& gate, IConnectHost& host);
  ~CConnector() { Join(); }
  CConnector(const CConnector&) = delete;
  CConnector& operator=(const CConnector&) = delete;

  // Starts the connect thread; false when it runs already or the teardown
  // has begun.
  bool Start();
  // Waits for the connect thread (the teardown, once the gate is closed).
  void Join() { m_gate.Join(m_thread); }

 private:
  void Run();
  // Builds, sends and wipes the hello with the login, in a frame of its own
  // that the connect thread then wipes with all beneath it.
  void SendHello();

  INetLink& m_link;
  INetOwner* m_owner;
  const CSessionFacts& m_login;
  const NetIntervals& m_intervals;
  CThreadGate& m_gate;
  IConnectHost& m_host;
  std::thread m_thread;
};

// Connect errors as the status box shows them (kStatusConnectFailed):
// ConnectCode, else the error number (numbers below 5 are moved above the
// codes that have texts).
int ConnectErrorCode(int err);

}  // namespace vidarc
