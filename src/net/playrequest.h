#pragma once
// The request that starts a remote playback and what is kept of it: whether
// it waits for its answer (and for how long it may), the channels searched,
// the last PLAY_ABSTIME_CHANGE and the event ids last played from the event
// list. It registers and answers the request's refusals (PLAY_ON_NACK, and
// PLAY_OFF_NACK's status box) and PLAY_ABSTIME_CHANGE.
//
// Threads: the user-interface thread starts the request and sets the
// channels and event ids; the receive thread runs the RecvFn_ handlers and
// marks the request answered; any thread reads. The flags and the mask are
// atomics; the time and the event ids sit under m_csAbsTime.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "net/commandtable.h"
#include "net/netlink.h"
#include "net/netowner.h"
#include "net/playstate.h"
#include "net/protocol.h"

namespace vidarc {

class CSearchStore;

class CPlayRequest {
 public:
  CPlayRequest(INetLink& link, INetOwner* owner, CSearchStore& search);
  CPlayRequest(const CPlayRequest&) = delete;
  CPlayRequest& operator=(const CPlayRequest&) = delete;

  void Register(CCommandTable& table);

  // Asks the recorder to play back (PLAY_ON_REQ or EVENT_PLAY_REQ with its
  // 24-byte body); `state` tells where the request came from and is kept
  // for the search window (in its store). Nothing is sent while a local
  // player runs. False when nothing was sent.
  bool StartRequest(NetCommand command, const uint8_t body[24], const RemotePlayState& state);
  // A request without answer longer than the request time-out counts as
  // none (and is forgotten), so that live video works again.
  bool IsRequestPending();
  // The recorder answered, or the connection ends: no request waits.
  void Answered() { m_bRequestPending = false; }
  void SetRequestTimeout(int ms) { m_requestTimeoutMs = ms; }

  uint32_t SearchChannelMask() const { return m_nSearchChannelMask.load(); }
  void SetSearchChannelMask(uint32_t mask) { m_nSearchChannelMask = mask; }
  // The last PLAY_ABSTIME_CHANGE payload, as received (false: none yet).
  bool AbsTime(uint8_t out[8]) const;
  // The event ids last played from the event list, as received.
  void SetPlayEventIds(const uint8_t id1[4], const uint8_t id2[4]);
  void PlayEventIds(uint8_t id1[4], uint8_t id2[4]) const;

 private:
  friend struct CScreenNetTestAccess;
  // Receive handlers: each reads its whole payload and returns false only
  // when a read failed.
  bool RecvFn_PlayRefused(const NetHeader& h);
  bool RecvFn_PlayAbsTime(const NetHeader& h);
  void OnRefused(int reason);
  void OnAbsTime(const uint8_t* payload, size_t size);

  INetLink& m_link;
  INetOwner* m_owner;
  CSearchStore& m_search;

  std::atomic<bool> m_bRequestPending{false};
  std::atomic<int64_t> m_requestAt{0};  // steady milliseconds of the request
  int m_requestTimeoutMs = 30000;
  std::atomic<uint32_t> m_nSearchChannelMask{0};

  mutable std::mutex m_csAbsTime;
  bool m_bAbsTimeValid = false;
  uint8_t m_PlayAbsTime[8] = {};
  uint8_t m_playEventId1[4] = {}, m_playEventId2[4] = {};
};

}  // namespace vidarc
