#pragma once
// Two-way audio as a connection asks for it: the start request (only with a
// sound device), the recorder's answer that alone switches the microphone
// on, its refusal, and the stop. The owner's microphone sender runs on the
// user-interface thread and reports back through OnListenStarted and
// OnListenStopped.
//
// Threads: the user-interface thread calls the commands; the receive thread
// runs the handlers; both flags are atomics.
#include <atomic>

#include "net/commandtable.h"
#include "net/netlink.h"
#include "net/netowner.h"

namespace vidarc {

class CTwoWayAudio {
 public:
  CTwoWayAudio(INetLink& link, INetOwner* owner) : m_link(link), m_owner(owner) {}
  CTwoWayAudio(const CTwoWayAudio&) = delete;
  CTwoWayAudio& operator=(const CTwoWayAudio&) = delete;

  void Register(CCommandTable& table);

  // StartListen asks the recorder (with a sound device); its answer alone
  // switches the microphone on. StopListen ends it (A_LISTEN_STOP_REQ when
  // it ran) and darkens Mike.
  void StartListen();
  void StopListen();
  // The owner started its microphone sender on the recorder's answer, or
  // ended it on a refusal (user-interface thread).
  void OnListenStarted();
  void OnListenStopped();
  bool IsListenOn() const { return m_bListenOn.load(); }
  // The teardown: the owner has stopped its microphone sender before it; a
  // late answer to a start request switches nothing on.
  void Shutdown();

 private:
  friend struct CScreenNetTestAccess;

  bool RecvFn_ListenAck(const NetHeader& h);
  bool RecvFn_ListenNack(const NetHeader& h);

  INetLink& m_link;
  INetOwner* m_owner;
  std::atomic<bool> m_bListenOn{false};
  // A start request waits for its answer: only then does an A_LISTEN_ACK
  // switch the microphone on.
  std::atomic<bool> m_bListenRequested{false};
};

}  // namespace vidarc
