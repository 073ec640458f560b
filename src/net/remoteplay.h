#pragma once
// The remote-playback half of a connection: the start of a playback for a
// channel mask from a time, the recorder's answers (PLAY_ON_ACK and its
// refusals, the channel report, PLAY_DATA, the end and the failure), the
// reassembly of PLAY_DATA on a collector of its own, the pacing of frames by
// their time stamps and the recorder's speed, the frame credits, the
// operator's commands (step back, backward, forward, pause, step forward)
// and the stop. The request and what is kept of it are CPlayRequest's,
// where the playback stands is CPlayProgress's; the player owns both and is
// the only writer of the progress. The rules are the plain functions of
// playrules.h. The decoding threads and the sound it hands frames and audio
// blocks to are shared with live video (CPaneStreams, panestreams.h); so
// are the rules that pass the panes between the two: it knows nothing of
// live video itself.
//
// It registers and answers the playback commands (PLAY_ON_ACK,
// PLAY_CHANNEL_INFO, PLAY_DATA, PLAY_DATA_FINISH, PLAY_ON_DONE,
// PLAY_ON_FAIL), and has the request register its own.
//
// Threads:
//  - the receive thread runs the RecvFn_ handlers and the pacing wait;
//  - the user-interface thread calls Control and Stop, and starts the
//    request;
//  - the decoding threads read the play time (through their host, from the
//    progress);
//  - every member shared between them is an atomic. The pacing wait gives
//    up as soon as the user-interface thread changes the step or the step
//    mode, or the receive thread is asked to stop, and re-reads them every
//    millisecond of its clock.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "net/collector.h"
#include "net/commandtable.h"
#include "net/netlink.h"
#include "net/netowner.h"
#include "net/panestreams.h"
#include "net/protocol.h"
#include "net/playprogress.h"
#include "net/playrequest.h"
#include "net/playstate.h"
#include "util/frameinfo.h"
#include "util/session.h"

namespace vidarc {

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

class CRemotePlayer : public IPlaybackStream {
 public:
  // What playback hands its frames and sound to, keeps its state in and
  // asks of the session's records.
  struct Parts {
    CPaneStreams& streams;
    CSearchStore& search;
    const CSessionFacts& facts;
  };
  CRemotePlayer(INetLink& link, const IRecorderSession& session, INetOwner* owner, const Parts& parts);
  CRemotePlayer(const CRemotePlayer&) = delete;
  CRemotePlayer& operator=(const CRemotePlayer&) = delete;

  void Register(CCommandTable& table);

  // ---- Its parts ----
  // The request and what is kept of it.
  CPlayRequest& Request() { return m_request; }
  const CPlayRequest& Request() const { return m_request; }
  // Where the playback stands (any thread).
  CPlayProgress& Progress() { return m_progress; }
  const CPlayProgress& Progress() const { return m_progress; }

  // ---- As live video's rules and the channel requests see it (any thread) ----
  bool IsPlaybackOn() const override { return m_progress.IsOn(); }
  bool IsPlayRequestPending() override { return m_request.IsRequestPending(); }
  uint32_t PlaybackChannels() const override { return m_request.SearchChannelMask(); }

  // ---- User-interface thread ----
  // A playback command: 1 step back, 2 backward, 3 forward, 4 pause, 7 step
  // forward (5 and 6 only take the final pause).
  void Control(int mode);
  // Ends a running playback (RPLAY_STOP); nothing when none runs.
  void Stop();

  // The teardown: nothing of playback keeps running, no request stays
  // pending.
  void Shutdown();

  // ---- Facts (any thread) ----
  // Frames queued to the decoding threads, frames received (each counted
  // once it has been queued or passed over), frames dropped as malformed
  // (tests, diagnostics).
  uint32_t FramesQueued() const { return m_nFramesQueued.load(); }
  uint32_t FramesReceived() const { return m_nFramesReceived.load(); }
  uint32_t Dropped() const { return m_nDropped.load(); }

  // ---- Settings (tests shorten them) ----
  void SetClock(IRemotePlayClock* clock) { m_clock = clock ? clock : &SystemPlayClock(); }
  // The pause after a command (mode 2 and 3, others) and after every send.
  void SetCommandPauses(int runMs, int stepMs, int sendMs) {
    m_runPauseMs = runMs;
    m_stepPauseMs = stepMs;
    m_sendPauseMs = sendMs;
  }

 private:
  friend struct CScreenNetTestAccess;
  // Receive handlers: each reads its whole payload and returns false only
  // when a read failed.
  bool RecvFn_PlayOnAck(const NetHeader& h);
  bool RecvFn_PlayChannelInfo(const NetHeader& h);
  bool RecvFn_PlayData(const NetHeader& h);
  bool RecvFn_PlayDataFinish(const NetHeader& h);
  bool RecvFn_PlayDone(const NetHeader& h);
  bool RecvFn_PlayFail(const NetHeader& h);
  void OnAck();
  void OnChannelInfo(const uint8_t* payload, size_t size);
  void OnDataFinish();
  void OnDone();
  void OnFail(int reason);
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
  CPaneStreams& m_streams;
  const CSessionFacts& m_facts;
  CPlayRequest m_request;
  CPlayProgress m_progress;
  IRemotePlayClock* m_clock;

  int m_runPauseMs = 100;
  int m_stepPauseMs = 500;
  int m_sendPauseMs = 50;

  std::atomic<int> m_nPrevCode{-1};  // the previous speed code of PLAY_DATA (the current one is the progress's)
  std::atomic<bool> m_bSoundHeld{false};  // the audio thread is paused by the player
  std::atomic<bool> m_bRestartClock{false};
  std::atomic<int> m_nResumeDirection{0};
  std::atomic<int> m_nCreditCount{0};
  std::atomic<int64_t> m_lastFrameMs{0};  // the last frame handed to the decoders
  std::atomic<int> m_nResumeCountdown{0};
  // The pacing clock (receive thread only).
  int64_t m_paceStartMs = 0;
  int64_t m_paceStartTick = 0;
  int64_t m_paceDelay = 0;


  std::atomic<uint32_t> m_nFramesQueued{0};
  std::atomic<uint32_t> m_nFramesReceived{0};
  std::atomic<uint32_t> m_nDropped{0};

  // Playback data is collected here (receive thread only); a channel report
  // starts a new message.
  CCollector m_collector;
};

}  // namespace vidarc
