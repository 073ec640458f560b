#pragma once
// The connection to one recorder. It keeps the connection's life and the
// order of its teardown, and owns the pieces that do the rest: the socket
// and the framing of what goes out (CNetSocket), the connect thread
// (CConnector), the receive thread with its table from command number to
// handler (CReceiveLoop), the gate every thread starts through
// (CThreadGate), the link the capabilities are lent (CConnectionLink), the
// windows' reply sinks (CReplySinks), the keep-alive (CKeepAlive), the
// hello's deadline (CHelloWatch) and its limits (NetIntervals). The
// capabilities, each registering its own commands, and the order they are
// made in are CNetCapabilities (netcapabilities.h): the session's facts
// (CSessionFacts), the login with its hello and goodbye (CLoginExchange),
// the session as its readers see it (CSessionView), the rights notices
// (CRecorderRights), live video (CLiveReceiver), remote playback
// (CRemotePlayer), what those two share (CPaneStreams), the search windows'
// link (CSearchLink), search, log and status replies (CSearchReplies), the
// download (CTransfer), the configuration exchange (CConfigExchange), the
// firmware request (CFirmwareRequest), recording (CRecordingState), PTZ
// (CPtzControl), two-way audio (CTwoWayAudio) and the clock notices
// (CRecorderClock). Callers reach a part through its accessor. Created by
// the main window on a confirmed login, stopped by DestroyWindow and then
// deleted by its owner.
//
// Threads: the connect thread makes the socket and starts the receive
// thread, which runs the handlers; the keep-alive's thread only sends. The
// user-interface thread calls the commands and the teardown. The connection
// itself answers its pieces (IReceiveHost, IConnectHost, ILinkLogin) by
// routing to the capabilities, on the thread that asks. Everything the
// threads share is private to the piece that owns it: flags and masks are
// atomics, the records from the recorder (hello, rights, camera names,
// covert flags) sit under the session facts' one lock and are read through
// getters that copy them out. Readers see the facts through Session()
// (CSessionView); writers call a command that owns its rule.
#include <atomic>
#include <cstdint>

#include "net/connectionlink.h"
#include "net/connector.h"
#include "net/hellowatch.h"
#include "net/keepalive.h"
#include "net/netcapabilities.h"
#include "net/netlink.h"
#include "net/netowner.h"
#include "net/netsocket.h"
#include "net/protocol.h"
#include "net/receiveloop.h"
#include "net/replysink.h"
#include "net/searchstore.h"
#include "net/threadgate.h"
#include "util/session.h"

namespace vidarc {

class CScreenNet : private IReceiveHost, private IConnectHost, private ILinkLogin {
 public:
  explicit CScreenNet(INetOwner* owner);
  ~CScreenNet() override;
  CScreenNet(const CScreenNet&) = delete;
  CScreenNet& operator=(const CScreenNet&) = delete;

  // Starts the connect thread.
  bool StartConnect();
  // The teardown: stops every activity and thread, says goodbye, closes the
  // socket and writes the logout record. Safe to call more than once.
  void DestroyWindow();

  // ---- Sending, and what the capabilities are lent ----
  // Every message to the recorder goes through it (any thread).
  INetLink& Link() { return m_link; }

  // ---- Live video (the live receiver) ----
  CLiveReceiver& Live() { return m_parts.m_live; }
  // The decoding threads and the sound that live video and remote playback
  // share, and the requests for the shown channels.
  CPaneStreams& Streams() { return m_parts.m_streams; }
  // The configuration exchange and the maintenance commands.
  CConfigExchange& Config() { return m_parts.m_config; }
  // The firmware request that waits for the recorder.
  CFirmwareRequest& Firmware() { return m_parts.m_firmware; }
  // The download.
  CTransfer& Transfer() { return m_parts.m_transfer; }
  // The recorder's recording (the record button).
  CRecordingState& Recording() { return m_parts.m_recording; }
  // Two-way audio.
  CTwoWayAudio& TwoWayAudio() { return m_parts.m_audio; }
  // The recorder's clock notices and camera presence.
  CRecorderClock& Clock() { return m_parts.m_clock; }
  // PTZ control: the pads, the PTZ camera and its requests.
  CPtzControl& Ptz() { return m_parts.m_ptz; }

  // ---- Remote playback (the remote player) ----
  CRemotePlayer& Player() { return m_parts.m_play; }

  // ---- Windows of the recorder ----
  // Where each window registers its sink; the connection posts that
  // window's replies to it and asks it to close.
  CReplySinks& Sinks() { return m_replySinks; }

  // ---- The remote search window ----
  // What the connection keeps for it between openings (any thread).
  CSearchStore& Search() { return m_parts.m_searchReplies.Store(); }
  // What the search windows ask of the connection, and the Play requests.
  CSearchLink& SearchLink() { return m_parts.m_searchLink; }

  // ---- Intervals (tests shorten them) ----
  // The keep-alive and its interval.
  CKeepAlive& KeepAlive() { return m_keepAlive; }
  // The hello, connect, send and silence limits.
  NetIntervals& Intervals() { return m_intervals; }

  // ---- Facts (any thread) ----
  bool IsOpen() const { return m_socket.IsOpen(); }
  // What the display window, the decoding threads, the status box and the
  // toolbar read of the session, the record the rights gate of the
  // toolbar's commands reads among it.
  const CSessionView& Session() const { return m_parts.m_session; }
  // The login, the hello record and the recorder's blocks (SetLogin before
  // StartConnect).
  CSessionFacts& Facts() { return m_parts.m_facts; }
  // The account's rights, slot and the covert and hidden cameras.
  const CRecorderRights& Rights() const { return m_parts.m_rights; }

 protected:
  // One message from the socket: its header, the audio bit, then the
  // command's handler. False when a read failed, which ends the receive
  // thread.
  bool ReceiveMessage() { return m_receive.ReceiveMessage(); }
  // Takes a connected socket as if the connect thread had made it, without
  // starting the receive thread: tests and the fuzzer then read messages
  // with ReceiveMessage. False when the connection has a socket already.
  bool AdoptSocket(int s);

 private:
  friend struct CScreenNetTestAccess;  // tests put the connection in states no recorder reply makes yet

  // ---- What the receive thread asks (receive thread) ----
  bool IsStreaming() const override;
  void ExpireWaits() override;
  void ApplyAudioBit(const NetHeader& h) override { m_parts.m_login.ApplyAudioBit(h); }
  void LogLostConnection() override;
  void ReceiveEnded(bool lost) override;
  // ---- The connect thread's socket (connect thread) ----
  bool Connected(int s) override;
  // ---- The login, as the link answers it ----
  bool IsAudioOn() const override { return m_parts.m_login.IsAudioOn(); }
  void EndLogin() override { m_parts.m_login.EndLogin(); }

  INetOwner* m_owner;
  // Intervals: set by the owner or a test, read by the threads.
  NetIntervals m_intervals;
  // Every thread starts and is joined through it; closed as the teardown
  // begins.
  CThreadGate m_gate;
  // The socket and the framing of what goes out on it.
  CNetSocket m_socket{m_intervals};
  // The windows the connection's replies reach.
  CReplySinks m_replySinks;
  // What the capabilities are lent: sends, reads, reports, sinks.
  CConnectionLink m_link{m_owner, {m_socket, m_receive, *this, m_replySinks}};
  // The hello time-out, watched by the receive thread (the deadline is set
  // before the thread starts).
  CHelloWatch m_hello{m_link};
  // The receive thread and its table from command number to the handler of
  // the capability that owns it.
  CReceiveLoop m_receive{*this, m_hello, m_intervals, m_gate};
  // Sends KEEP_ALIVE from its own thread once the hello is answered.
  CKeepAlive m_keepAlive{m_link, m_gate};
  // The capabilities, which register their commands in the table.
  CNetCapabilities m_parts{m_link, m_owner, {m_hello, m_keepAlive, m_replySinks}};
  // The connect thread, with the login the session's facts hold.
  CConnector m_connector{m_link, m_owner, m_parts.m_facts, m_intervals, m_gate, *this};
};

}  // namespace vidarc
