#pragma once
// The connection to one recorder: its socket, the connect and receive
// threads, the dispatch table from command number to handler and the parts
// that own the rest, each registering its own commands. The parts and the
// order they are made in are CNetCapabilities (netcapabilities.h): the
// session's facts (CSessionFacts), the login with its hello and goodbye
// (CLoginExchange), the session as its readers see it (CSessionView), the
// rights notices (CRecorderRights), live video (CLiveReceiver), remote
// playback (CRemotePlayer), what those two share (CPaneStreams), the search
// windows' link (CSearchLink), search, log and status replies
// (CSearchReplies), the download (CTransfer), the configuration exchange
// (CConfigExchange), the firmware request (CFirmwareRequest), recording
// (CRecordingState), PTZ (CPtzControl), two-way audio (CTwoWayAudio) and
// the clock notices (CRecorderClock). Beside them the
// connection owns the windows' reply sinks (CReplySinks), the keep-alive
// (CKeepAlive), the hello's deadline (CHelloWatch) and its limits
// (NetIntervals). Callers reach a part through its accessor. Created by the
// main window on a confirmed login, stopped by DestroyWindow and then
// deleted by its owner.
//
// Every message to the recorder goes through Send() and friends, which hold
// the connection's send lock for the whole message; nobody else touches the
// socket. A message that cannot be sent whole ends the connection: the
// recorder would read the rest of the stream out of step.
//
// Threads: the connect thread makes the socket and starts the receive
// thread, which runs the handlers; the keep-alive's thread only sends. The
// user-interface thread calls the commands and the teardown. Everything the
// threads share is private: flags and masks are atomics, the records from
// the recorder (hello, rights, camera names, covert flags) sit under the
// session facts' one lock and are read through getters that copy them out.
// Readers see the facts through Session() (CSessionView); writers call a
// command that owns its rule.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/collector.h"
#include "net/commandtable.h"
#include "net/helloinfo.h"
#include "net/hellowatch.h"
#include "net/keepalive.h"
#include "net/netcapabilities.h"
#include "net/netlink.h"
#include "net/netowner.h"
#include "net/protocol.h"
#include "net/statusinfo.h"
#include "net/replysink.h"
#include "net/requests.h"
#include "net/rights.h"
#include "net/searchstore.h"
#include "util/session.h"

namespace vidarc {

class CScreenNet : public INetLink {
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

  // ---- Sending ----
  bool SendHeader(NetHeader header, const void* payload, size_t length) override;
  bool SendRaw(const uint8_t* buf, size_t length) override;
  bool SendRawUntil(const uint8_t* buf, size_t length, const std::atomic<bool>& stop) override;
  bool Send(uint16_t command, const void* payload = nullptr, size_t length = 0, uint32_t params = 0) override;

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
  // The receive thread is asked to end (the pacing wait gives up).
  bool IsReceiveStopping() const override { return m_bRecvStop.load(); }

  // ---- Windows of the recorder ----
  // Where each window registers its sink; the connection posts that
  // window's replies to it and asks it to close.
  CReplySinks& Sinks() override { return m_replySinks; }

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
  bool IsOpen() const { return m_nSocket.load() >= 0; }
  bool IsAudioOn() const override { return m_parts.m_login.IsAudioOn(); }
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
  using Handler = bool (CScreenNet::*)(const NetHeader&);
  // One message from the socket: its header, the audio bit, then the
  // command's handler. False when a read failed, which ends the receive
  // thread.
  bool ReceiveMessage();
  // How long one read inside a message may wait: a recorder that stops in
  // the middle of a message is given up at the same limit as one that
  // falls silent between messages (and the hello's deadline while it runs).
  int MessageReadLimitMs() const;
  // Takes a connected socket as if the connect thread had made it, without
  // starting the receive thread: tests and the fuzzer then read messages
  // with ReceiveMessage. False when the connection has a socket already.
  bool AdoptSocket(int s);

 private:
  friend struct CScreenNetTestAccess;  // tests put the connection in states no recorder reply makes yet

  // Receive handlers: each reads its whole payload and returns false only
  // when a read failed.
  bool RecvFn_Unknown(const NetHeader& h);
  bool RecvFn_Ack(const NetHeader& h);

  // Reads payload bytes on the receive thread. Until the hello is answered
  // every read ends at the hello deadline.
  bool ReadPayload(uint8_t* buf, size_t n) override;
  bool DropPayload(size_t n) override;
  int ReadReason(const NetHeader& h, uint8_t* extra8 = nullptr) override;
  CCollector::Result Collect(CCollector& collector, const NetHeader& h) override;
  void StopReceiving() override { m_bRecvStop = true; }
  void EndLogin() override { m_parts.m_login.EndLogin(); }
  // The table's entry of one of the connection's own handlers.
  RecvHandler Bind(Handler fn);

  void PostStatus(int kind, int code) override;
  void PostButtonLook(int control, ButtonLook look) override;
  // A send that could not finish its message: the connection ends and the
  // owner is told (once).
  void SendFailed();

  void ConnectThread();
  // Connect thread: builds, sends and wipes the hello with the login, in a
  // frame of its own that the connect thread then wipes with all beneath it.
  void SendHello();
  void ReceiveThread();
  void StopReceive();
  void CloseSocket();

  INetOwner* m_owner;
  std::atomic<int> m_nSocket{-1};
  std::mutex m_sendLock;
  std::mutex m_threadLock;  // guards starting and joining the threads

  std::thread m_connectThread;
  std::thread m_recvThread;

  std::atomic<bool> m_bClosing{false};       // the owner tears the connection down
  std::atomic<bool> m_bRecvStop{true};       // stop request for the receive thread
  std::atomic<bool> m_bSendFailed{false};    // a message could not be sent whole
  // Sends KEEP_ALIVE from its own thread once the hello is answered.
  CKeepAlive m_keepAlive{*this, m_threadLock, m_bClosing};

  // The hello time-out, watched by the receive thread (the deadline is set
  // before the thread starts).
  CHelloWatch m_hello{*this};

  // Intervals: set by the owner or a test, read by the threads.
  NetIntervals m_intervals;
  bool m_bDestroyed = false;

  // The windows the connection's replies reach.
  CReplySinks m_replySinks;

  // Command number -> the handler of the capability that owns it.
  CCommandTable m_commands{Bind(&CScreenNet::RecvFn_Unknown)};
  // The capabilities, which register their commands in the table.
  CNetCapabilities m_parts{*this, m_owner, {m_hello, m_keepAlive, m_replySinks}};
};

// Connect errors as the status box shows them (kStatusConnectFailed):
// ConnectCode, else the error number (numbers below 5 are moved above the
// codes that have texts).
int ConnectErrorCode(int err);

}  // namespace vidarc
