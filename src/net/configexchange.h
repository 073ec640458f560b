#pragma once
// The configuration exchange and the maintenance commands of a connection:
// the recorder's configuration record (DB_INFO_REQ, its fragments, the
// edited record going back with DB_UPDATE_REQ), the relay-control block,
// the factory reset and the reboot, and their answers.
//
// One exchange at a time: while a request waits for its answer the
// commands that would touch the configuration stay silent. Each answer is
// taken only for the request it answers; one that comes after its request
// gave up, or that nothing asked for, is read and dropped, so that it never
// ends a newer request, reports a save the operator was told did not
// happen, or touches the record a newer frame edits. The receive
// thread collects the record and stages it when its CRC-32 holds; the main
// window takes it on its own thread, so the record a frame edits is never
// written behind its back. The record travels as one ConfigRecord, moved
// from here to the frame and back, never copied: it holds passwords.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "net/answerwatch.h"
#include "net/collector.h"
#include "net/commandtable.h"
#include "net/netlink.h"
#include "net/netowner.h"
#include "config/configrecord.h"

namespace vidarc {

constexpr size_t kDbUpdatableSize = 8176;

class CConfigExchange {
 public:
  CConfigExchange(INetLink& link, INetOwner* owner);
  CConfigExchange(const CConfigExchange&) = delete;
  CConfigExchange& operator=(const CConfigExchange&) = delete;

  void Register(CCommandTable& table);

  // ---- Commands (user-interface thread) ----
  void SendDbInfoRequest();
  // The relay-control block goes back with its first byte set to `state`;
  // it waits for its answer like a configuration request (nothing is sent
  // while one is pending).
  void SendSetDbUpdatable(uint8_t state);
  // RelayCtrl: asks the recorder for the relay state it does not report.
  void ToggleRelay();
  void SendReboot();
  // Asks the recorder to return to its factory configuration; the remote
  // setup frame, if open, closes because its record no longer holds.
  void SendDbInit();

  // ---- The configuration record (user-interface thread) ----
  // The receive thread stages a record whose CRC-32 matched and posts
  // WM_DB_INFO_ACK; the main window takes it when no setup frame is open:
  // the whole record moves into `record` (nothing of it stays here) and is
  // the one being edited from then on. A record kept to go again is wiped:
  // it will not. False when none is staged.
  bool TakeConfigRecord(ConfigRecord& record);
  // Length of the record being edited, or of the one kept to go again
  // (0: none).
  size_t EditedRecordLength() const;
  // Sends the edited record back (DB_UPDATE_REQ) with a new CRC-32; the
  // record moves in and is kept so that a refused one can go again. The
  // exchange stays pending until the recorder answers; a record too long
  // for one message is not sent (kind 24 code 1) and ends it, and so does a
  // failed send.
  bool SendDbUpdate(ConfigRecord&& edited);
  // The record sent last, again, after the recorder refused it and the
  // operator asked to send it again: only when no other exchange is pending.
  bool ResendDbUpdate();
  // Forgets the record (wiped): the frame was cancelled, or a refused record
  // will not go again. The recorder's acceptance forgets it by itself.
  void DropEditedRecord();
  // Ends the exchange without an answer (the frame was cancelled, or the
  // connection goes).
  void ClearDbRequest() { m_bDbRequestPending = false; }

  // ---- Facts (any thread) ----
  bool IsDbRequestPending() const { return m_bDbRequestPending.load(); }
  // An edited record went out and its answer is still awaited (its time
  // has not run out): the recorder may or may not have stored it.
  bool UpdateUnanswered() { return m_bDbRequestPending.load() && m_dbAnswer.Awaits(kUpdateRequest); }
  uint8_t RelayState() const { return m_nRelayState.load(); }

  // How long a request (DB_INFO_REQ, DB_UPDATE_REQ, the relay block) may
  // wait for its whole answer before the exchange ends and the status box
  // says that the recorder did not answer. What the request left behind
  // goes with it: the part of a record that was arriving, and the record an
  // update sent (no box offers to send it again).
  static constexpr int kDbAnswerLimitMs = 60000;
  void SetDbAnswerLimit(int ms) { m_dbAnswer.SetLimit(ms); }

  // ---- The connection's threads ----
  // Receive thread, between messages: ends a request whose answer did not
  // come whole in time.
  void ExpireRequest();
  // The teardown: a record that was still arriving held passwords too.
  void WipeIncoming() { m_DbBuf.Wipe(); }

 private:
  friend struct CScreenNetTestAccess;

  // Receive handlers: each reads its whole payload and returns false only
  // when a read failed.
  bool RecvFn_DbInfoAck(const NetHeader& h);
  bool RecvFn_DbInfoNack(const NetHeader& h);
  bool RecvFn_DbUpdateAnswer(const NetHeader& h);
  bool RecvFn_DbUpdatable(const NetHeader& h);
  bool RecvFn_SetDbUpdatableAnswer(const NetHeader& h);

  // The requests that share the answer watch.
  enum DbRequest : int { kInfoRequest = 1, kUpdateRequest = 2, kRelayRequest = 3 };
  // Whether an answer to `request` is the one awaited; a late or unasked
  // one is traced as `what` and dropped.
  bool TakeAnswer(DbRequest request, const char* what);
  // Sends the record kept in m_editRecord (DB_UPDATE_REQ).
  bool SendKeptRecord();

  INetLink& m_link;
  INetOwner* m_owner;
  std::atomic<bool> m_bDbRequestPending{false};
  // The fragments of DB_INFO_ACK (receive thread), the checked record
  // staged for the main window, the relay block, the record sent (kept
  // while a refusal may send it again) and the length of the record being
  // edited or kept (under m_csDb: the recorder's acceptance wipes the
  // record on the receive thread). While a frame edits the record, only its
  // length is here.
  CCollector m_DbBuf;
  CAnswerWatch m_dbAnswer{kDbAnswerLimitMs};
  mutable std::mutex m_csDb;
  ConfigRecord m_stagedRecord;
  bool m_bRecordStaged = false;
  ConfigRecord m_editRecord;
  size_t m_editLength = 0;
  uint8_t m_DbUpdatable[kDbUpdatableSize] = {};
  std::atomic<uint8_t> m_nRelayState{0};
};

}  // namespace vidarc
