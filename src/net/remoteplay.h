#pragma once
// The remote-playback half of a connection: the start of a playback for a
// channel mask from a time, the recorder's answers (PLAY_ON_ACK and its
// refusals, the channel report, PLAY_DATA, the end and the failure), the
// reassembly of PLAY_DATA on a collector of its own, the pacing of frames by
// their time stamps and the recorder's speed, the frame credits, the
// operator's commands (step back, backward, forward, pause, step forward)
// and the stop. The rules are the plain functions of playrules.h; the
// decoding threads and the audio thread are the live receiver's, which this
// hands frames to.
//
// It registers and answers the playback commands (PLAY_ON_ACK, PLAY_ON_NACK,
// PLAY_OFF_NACK, PLAY_CHANNEL_INFO, PLAY_DATA, PLAY_DATA_FINISH,
// PLAY_ON_DONE, PLAY_ON_FAIL, PLAY_ABSTIME_CHANGE).
//
// Threads:
//  - the receive thread runs the RecvFn_ handlers and the pacing wait;
//  - the user-interface thread calls Start, Control and Stop;
//  - the decoding threads read the play time (through the live receiver);
//  - every member shared between them is an atomic, the last PLAY_ABSTIME
//    payload sits under m_csAbsTime. The pacing wait gives up as soon as the
//    user-interface thread changes the step or the step mode, or the receive
//    thread is asked to stop, and re-reads them every millisecond of its
//    clock.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "net/collector.h"
#include "net/commandtable.h"
#include "net/netlink.h"
#include "net/netowner.h"
#include "net/protocol.h"
#include "net/playstate.h"
#include "util/frameinfo.h"
#include "util/session.h"

namespace vidarc {

class CLiveReceiver;
class CSearchStore;
class CSessionFacts;

// The clock the pacing waits on; tests give a fake one that moves only when
// waited on.
class IRemotePlayClock {
 public:
  virtual ~IRemotePlayClock() = default;
  virtual int64_t NowMs() = 0;
  // Lets about one millisecond pass.
  virtual void SleepOneMs() = 0;
};
// The steady clock of the machine.
IRemotePlayClock& SystemPlayClock();

// The header of a playback frame message in front of the encoded frame.
constexpr size_t kPlayRecordHeaderSize = 192;

class CRemotePlayer {
 public:
  // What playback hands its frames and sound to, keeps its state in and
  // asks of the session's records.
  struct Parts {
    CLiveReceiver& live;
    CSearchStore& search;
    const CSessionFacts& facts;
  };
  CRemotePlayer(INetLink& link, const IRecorderSession& session, INetOwner* owner, const Parts& parts);
  CRemotePlayer(const CRemotePlayer&) = delete;
  CRemotePlayer& operator=(const CRemotePlayer&) = delete;

  void Register(CCommandTable& table);

  // ---- User-interface thread ----
  // Asks the recorder to play back (PLAY_ON_REQ or EVENT_PLAY_REQ with its
  // 24-byte body); `state` tells where the request came from and is kept
  // for the search window (in its store). Nothing is sent while a local
  // player runs. False when nothing was sent.
  bool StartRequest(NetCommand command, const uint8_t body[24], const RemotePlayState& state);
  // A playback command: 1 step back, 2 backward, 3 forward, 4 pause, 7 step
  // forward (5 and 6 only take the final pause).
  void Control(int mode);
  // Ends a running playback (RPLAY_STOP); nothing when none runs.
  void Stop();

  // The teardown: nothing of playback keeps running, no request stays
  // pending.
  void Shutdown();

  // ---- Facts (any thread) ----
  bool IsOn() const { return m_bOn.load(); }
  // A request without answer longer than the request time-out counts as
  // none (and is forgotten), so that live video works again.
  bool IsRequestPending();
  int PlayMode() const { return m_nPlayMode.load(); }
  int SpeedStep() const { return m_nSpeedStep.load(); }
  int SpeedCode() const { return m_nSpeedCode.load(); }
  bool IsStepMode() const { return m_bStepMode.load(); }
  int State() const { return m_nPlayState.load(); }
  uint32_t PlayTime() const { return m_nPlayTime.load(); }
  // The step the display window shows (0 in step mode).
  int PlayStep() const;
  bool IsNewSegment() const { return m_bNewSegment.load(); }
  void StartNewSegment() { m_bNewSegment = true; }
  uint32_t SearchChannelMask() const { return m_nSearchChannelMask.load(); }
  void SetSearchChannelMask(uint32_t mask) { m_nSearchChannelMask = mask; }
  // The last PLAY_ABSTIME_CHANGE payload, as received (false: none yet).
  bool AbsTime(uint8_t out[8]) const;
  // The event ids last played from the event list, as received.
  void SetPlayEventIds(const uint8_t id1[4], const uint8_t id2[4]);
  void PlayEventIds(uint8_t id1[4], uint8_t id2[4]) const;
  // Frames queued to the decoding threads, frames received, frames dropped
  // as malformed, credits sent in total (tests, diagnostics).
  uint32_t FramesQueued() const { return m_nFramesQueued.load(); }
  uint32_t FramesReceived() const { return m_nFramesReceived.load(); }
  uint32_t Dropped() const { return m_nDropped.load(); }
  uint32_t Serial() const { return m_nPlaySerial.load(); }

  // ---- Settings (tests shorten them) ----
  void SetClock(IRemotePlayClock* clock) { m_clock = clock ? clock : &SystemPlayClock(); }
  // The pause after a command (mode 2 and 3, others) and after every send.
  void SetCommandPauses(int runMs, int stepMs, int sendMs) {
    m_runPauseMs = runMs;
    m_stepPauseMs = stepMs;
    m_sendPauseMs = sendMs;
  }
  void SetRequestTimeout(int ms) { m_requestTimeoutMs = ms; }

 private:
  friend struct CScreenNetTestAccess;
  // Receive handlers: each reads its whole payload and returns false only
  // when a read failed.
  bool RecvFn_PlayOnAck(const NetHeader& h);
  bool RecvFn_PlayRefused(const NetHeader& h);
  bool RecvFn_PlayChannelInfo(const NetHeader& h);
  bool RecvFn_PlayData(const NetHeader& h);
  bool RecvFn_PlayDataFinish(const NetHeader& h);
  bool RecvFn_PlayDone(const NetHeader& h);
  bool RecvFn_PlayFail(const NetHeader& h);
  bool RecvFn_PlayAbsTime(const NetHeader& h);
  void OnAck();
  void OnRefused(int reason);
  void OnChannelInfo(const uint8_t* payload, size_t size);
  void OnDataFinish();
  void OnDone();
  void OnFail(int reason);
  void OnAbsTime(const uint8_t* payload, size_t size);
  uint32_t SendPlay(uint16_t command, const void* payload = nullptr, size_t length = 0);
  void SendCredit(uint32_t frames);
  // The credit of 48 that continuous play renews, sent without a pause.
  void RenewCredit();
  void SendChannels();
  uint32_t ResumeChannels() const;
  void HandleMessage(const NetHeader& h, const uint8_t* buf, size_t length);
  void HandleFrame(const NetHeader& h, const uint8_t* buf, size_t length);
  void QueueFrame(const FrameInfo& info, const NetHeader& h, const uint8_t* frame, size_t n, uint32_t recordTime);
  void Pace(int64_t frameMs);
  void StepAfterResume(bool forward);
  void MuteAudio();

  INetLink& m_link;
  const IRecorderSession& m_session;
  INetOwner* m_owner;
  CLiveReceiver& m_live;
  CSearchStore& m_search;
  const CSessionFacts& m_facts;
  IRemotePlayClock* m_clock;

  std::atomic<bool> m_bOn{false};
  std::atomic<bool> m_bRequestPending{false};
  std::atomic<int64_t> m_requestAt{0};  // steady milliseconds of the request
  int m_requestTimeoutMs = 30000;
  int m_runPauseMs = 100;
  int m_stepPauseMs = 500;
  int m_sendPauseMs = 50;

  std::atomic<uint32_t> m_nPlaySerial{0};
  std::atomic<int> m_nPlayMode{0};
  std::atomic<int> m_nSpeedStep{0};
  std::atomic<int> m_nPrevCode{-1};  // the previous speed code of PLAY_DATA
  std::atomic<bool> m_bSoundHeld{false};  // the audio thread is paused by the player
  std::atomic<int> m_nSpeedCode{0};  // and the current one
  std::atomic<bool> m_bNewSegment{false};
  std::atomic<bool> m_bRestartClock{false};
  std::atomic<int> m_nPlayState{0};
  std::atomic<int> m_nResumeDirection{0};
  std::atomic<bool> m_bStepMode{false};
  std::atomic<int> m_nCreditCount{0};
  std::atomic<int64_t> m_lastFrameMs{0};  // the last frame handed to the decoders
  std::atomic<int> m_nResumeCountdown{0};
  std::atomic<uint32_t> m_nSearchChannelMask{0};
  std::atomic<uint32_t> m_nPlayTime{0};
  // The pacing clock (receive thread only).
  int64_t m_paceStartMs = 0;
  int64_t m_paceStartTick = 0;
  int64_t m_paceDelay = 0;

  mutable std::mutex m_csAbsTime;
  bool m_bAbsTimeValid = false;
  uint8_t m_PlayAbsTime[8] = {};
  uint8_t m_playEventId1[4] = {}, m_playEventId2[4] = {};

  std::atomic<uint32_t> m_nFramesQueued{0};
  std::atomic<uint32_t> m_nFramesReceived{0};
  std::atomic<uint32_t> m_nDropped{0};

  // Playback data is collected here (receive thread only); a channel report
  // starts a new message.
  CCollector m_collector;
};

}  // namespace vidarc
