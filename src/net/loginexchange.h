#pragma once
// The login as the recorder answers it: the hello's answer (HELLO48_ACK),
// which completes the session's facts and starts live video and the
// keep-alive, and the goodbye (BYE48) with its reason. It owns the login
// flags the session's readers see (logged in, hello done), whether the
// session's logout record is still to be written, the audio bit of the last
// message header, and the connection's records in the local log (login,
// logout, lost connection).
//
// Threads: the receive thread runs the handlers and ApplyAudioBit, and
// calls ReceiveEnded as it ends; a capability on the receive thread ends
// the login when the recorder refuses the session (EndLogin); the
// user-interface thread calls Logout in the teardown, once the receive
// thread has ended. Every flag is an atomic, read from any thread.
#include <atomic>

#include "net/commandtable.h"
#include "net/netlink.h"
#include "net/netowner.h"
#include "net/protocol.h"

namespace vidarc {

class CHelloWatch;
class CKeepAlive;
class CLiveReceiver;
class CRecorderRights;
class CSessionFacts;

class CLoginExchange {
 public:
  // What the login starts, fills or wipes besides its own flags.
  struct Parts {
    CHelloWatch& hello;
    CKeepAlive& keepAlive;
    CSessionFacts& facts;
    CRecorderRights& rights;
    CLiveReceiver& live;
  };
  CLoginExchange(INetLink& link, INetOwner* owner, const Parts& parts);
  CLoginExchange(const CLoginExchange&) = delete;
  CLoginExchange& operator=(const CLoginExchange&) = delete;

  void Register(CCommandTable& table);

  // ---- Facts (any thread) ----
  bool IsLoggedIn() const { return m_bLoggedIn.load(); }
  bool IsHelloDone() const { return m_bHelloDone.load(); }
  bool IsAudioOn() const { return m_bAudioOn.load(); }

  // ---- Receive thread ----
  // The audio bit of a message header (every message but playback data).
  void ApplyAudioBit(const NetHeader& h);
  // The recorder refused the session: the login no longer holds.
  void EndLogin() { m_bLoggedIn = false; }
  // The receive thread ends: no audio bit holds any more.
  void ReceiveEnded();

  // One of the connection's records in the local log (any thread).
  void WriteLog(unsigned event);
  // The teardown: the login ends, the logout record is written if the
  // session is still open, and the password is wiped.
  void Logout();

 private:
  // Receive handlers: each reads its whole payload and returns false only
  // when a read failed.
  bool RecvFn_Hello48Ack(const NetHeader& h);
  bool RecvFn_Bye48(const NetHeader& h);
  void WipePassword();

  INetLink& m_link;
  INetOwner* m_owner;
  CHelloWatch& m_hello;
  CKeepAlive& m_keepAlive;
  CSessionFacts& m_facts;
  CRecorderRights& m_rights;
  CLiveReceiver& m_live;

  std::atomic<bool> m_bLoggedIn{false};
  // The recorder accepted the login and the session's logout record is
  // still to be written (by the teardown, however the session ended).
  std::atomic<bool> m_bSessionOpen{false};
  std::atomic<bool> m_bHelloDone{false};
  std::atomic<bool> m_bAudioOn{false};
};

}  // namespace vidarc
