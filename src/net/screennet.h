#pragma once
// The connection to one recorder: its socket, the connect and receive
// threads, the dispatch table from command number to handler and the parts
// that own the rest, each registering its own commands: the session's facts
// (CSessionFacts), the login with its hello and goodbye (CLoginExchange),
// the rights notices (CRecorderRights), live video (CLiveReceiver), remote
// playback (CRemotePlayer), the search windows' link (CSearchLink), search,
// log and status replies (CSearchReplies), the download (CTransfer), the
// configuration exchange (CConfigExchange), firmware (CFirmwareReplies),
// recording (CRecordingState), PTZ (CPtzControl), two-way audio
// (CTwoWayAudio) and the clock notices (CRecorderClock). Beside them it owns
// the session as its readers see it (CSessionView), the windows' reply
// sinks (CReplySinks), the keep-alive (CKeepAlive), the hello's deadline
// (CHelloWatch) and its limits (NetIntervals). Callers reach a part through
// its accessor. Created by the main window on a confirmed login, stopped by
// DestroyWindow and then deleted by its owner.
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
#include "net/configexchange.h"
#include "net/firmwarereplies.h"
#include "net/helloinfo.h"
#include "net/hellowatch.h"
#include "net/keepalive.h"
#include "net/livereceiver.h"
#include "net/loginexchange.h"
#include "net/netlink.h"
#include "net/netowner.h"
#include "net/protocol.h"
#include "net/ptzcontrol.h"
#include "net/recorderclock.h"
#include "net/recorderinfo.h"
#include "net/recorderrights.h"
#include "net/recordingstate.h"
#include "net/remoteplay.h"
#include "net/replysink.h"
#include "net/requests.h"
#include "net/rights.h"
#include "net/searchlink.h"
#include "net/searchreplies.h"
#include "net/searchstore.h"
#include "net/sessionfacts.h"
#include "net/sessionview.h"
#include "net/transfer.h"
#include "net/twowayaudio.h"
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
  bool Send(uint16_t command, const void* payload = nullptr, size_t length = 0, uint32_t params = 0) override;

  // ---- Live video and audio (the live receiver) ----
  CLiveReceiver& Live() { return m_live; }
  // The configuration exchange and the maintenance commands.
  CConfigExchange& Config() { return m_config; }
  const CConfigExchange& Config() const { return m_config; }
  // The download.
  CTransfer& Transfer() { return m_transfer; }
  const CTransfer& Transfer() const { return m_transfer; }
  // The recorder's recording (the record button).
  CRecordingState& Recording() { return m_recording; }
  // Two-way audio.
  CTwoWayAudio& TwoWayAudio() { return m_audio; }
  const CTwoWayAudio& TwoWayAudio() const { return m_audio; }
  // The recorder's clock notices and camera presence.
  CRecorderClock& Clock() { return m_clock; }
  const CRecorderClock& Clock() const { return m_clock; }
  // PTZ control: the pads, the PTZ camera and its requests.
  CPtzControl& Ptz() { return m_ptz; }
  const CPtzControl& Ptz() const { return m_ptz; }
  const CLiveReceiver& Live() const { return m_live; }

  // ---- Remote playback (the remote player) ----
  CRemotePlayer& Player() { return m_play; }
  const CRemotePlayer& Player() const { return m_play; }
  // The receive thread is asked to end (the pacing wait gives up).
  bool IsReceiveStopping() const override { return m_bRecvStop.load(); }

  // ---- Windows of the recorder ----
  // Where each window registers its sink; the connection posts that
  // window's replies to it and asks it to close.
  CReplySinks& Sinks() override { return m_replySinks; }

  // ---- The remote search window ----
  // What the connection keeps for it between openings (any thread).
  CSearchStore& Search() { return m_searchReplies.Store(); }
  const CSearchStore& Search() const { return m_searchReplies.Store(); }
  // What the search windows ask of the connection, and the Play requests.
  CSearchLink& SearchLink() { return m_searchLink; }

  // ---- Intervals (tests shorten them) ----
  // The keep-alive and its interval.
  CKeepAlive& KeepAlive() { return m_keepAlive; }
  // The hello, connect, send and silence limits.
  NetIntervals& Intervals() { return m_intervals; }

  // ---- Facts (any thread) ----
  bool IsOpen() const { return m_nSocket.load() >= 0; }
  bool IsAudioOn() const override { return m_login.IsAudioOn(); }
  // What the display window, the decoding threads, the status box and the
  // toolbar read of the session, the record the rights gate of the
  // toolbar's commands reads among it.
  const CSessionView& Session() const { return m_session; }
  // The login, the hello record and the recorder's blocks (SetLogin before
  // StartConnect).
  CSessionFacts& Facts() { return m_facts; }
  const CSessionFacts& Facts() const { return m_facts; }
  // The account's rights, slot and the covert and hidden cameras.
  const CRecorderRights& Rights() const { return m_rights; }

 protected:
  using Handler = bool (CScreenNet::*)(const NetHeader&);
  // One message from the socket: its header, the audio bit, then the
  // command's handler. False when a read failed, which ends the receive
  // thread.
  bool ReceiveMessage();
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
  void EndLogin() override { m_login.EndLogin(); }
  // The table's entry of one of the connection's own handlers.
  RecvHandler Bind(Handler fn);

  void PostStatus(int kind, int code) override;
  void PostButtonLook(int control, ButtonLook look) override;
  // A send that could not finish its message: the connection ends and the
  // owner is told (once).
  void SendFailed();

  void ConnectThread();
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

  // The login and the recorder's records, under the facts' one lock.
  CSessionFacts m_facts{*this};
  // The hello's answer and the goodbye, the login flags and the audio bit.
  CLoginExchange m_login{*this, m_owner, {m_hello, m_keepAlive, m_facts, m_rights, m_live}};
  // The session as its readers see it; it answers from the parts below,
  // which it reads only once the connection is made.
  CSessionView m_session{
      {m_login, m_facts, m_rights, m_live, m_play, m_recording, m_config, m_clock, m_transfer,
       m_replySinks}};

  // Command number -> the handler of the capability that owns it.
  CCommandTable m_commands{Bind(&CScreenNet::RecvFn_Unknown)};
  CFirmwareReplies m_firmware{*this};
  CConfigExchange m_config{*this, m_owner};
  CSearchReplies m_searchReplies{*this};
  CTransfer m_transfer{*this};
  CRecordingState m_recording{*this};
  CTwoWayAudio m_audio{*this, m_owner};
  CRecorderClock m_clock{*this, m_session, m_owner};
  CPtzControl m_ptz{*this, m_session, m_owner};
  // The live half; made after everything else but the remote player.
  CLiveReceiver m_live{*this, m_session, m_owner, {m_play, m_ptz, m_facts}};
  // Remote playback hands its frames to the live half's decoding threads,
  // so it goes first.
  CRemotePlayer m_play{*this, m_session, m_owner, {m_live, m_searchReplies.Store(), m_facts}};
  CSearchLink m_searchLink{m_searchReplies.Store(), m_play, m_transfer};
  // The notices about the account and its cameras; it stops and closes what
  // the account may no longer do.
  CRecorderRights m_rights{*this, m_facts, m_owner, {m_session, m_transfer, m_ptz, m_live, m_searchReplies.Store()}};
};

// Connect errors as the status box shows them (kStatusConnectFailed):
// ConnectCode, else the error number (numbers below 5 are moved above the
// codes that have texts).
int ConnectErrorCode(int err);

}  // namespace vidarc
