#pragma once
// Remote playback on a connection: the start of a playback for a channel
// mask from a time, the recorder's answers (PLAY_ON_ACK and its refusals,
// the channel report, the end of the data, the end and the failure), the
// operator's commands (step back, backward, forward, pause, step forward)
// and the stop. It owns what does the rest, each a class of its own: the
// request and what is kept of it (CPlayRequest), where the playback stands
// (CPlayProgress), the playback data as it comes with its pacing
// (CPlayFrames, CPlayPacer), what it sends (CPlaySender), and the panes,
// sound and buttons it takes over from live video and hands back
// (CPlayPanes). The player and its frames' path are the only writers of
// the progress. The rules are the plain functions of playrules.h. The
// decoding threads and the sound it hands frames and audio blocks to are
// shared with live video (CPaneStreams, panestreams.h); so are the rules
// that pass the panes between the two: it knows nothing of live video
// itself.
//
// It registers and answers the playback commands (PLAY_ON_ACK,
// PLAY_CHANNEL_INFO, PLAY_DATA, PLAY_DATA_FINISH, PLAY_ON_DONE,
// PLAY_ON_FAIL), and has the request register its own.
//
// Threads:
//  - the receive thread runs the RecvFn_ handlers (PLAY_DATA's in the
//    frames' path) and the pacing wait;
//  - the user-interface thread calls Control and Stop, and starts the
//    request;
//  - the decoding threads read the play time (through their host, from the
//    progress);
//  - every member shared between them is an atomic, in the piece that owns
//    it; the pauses are set before a playback starts.
#include <cstdint>

#include "net/commandtable.h"
#include "net/netlink.h"
#include "net/netowner.h"
#include "net/panestreams.h"
#include "net/playframes.h"
#include "net/playpacer.h"
#include "net/playpanes.h"
#include "net/playprogress.h"
#include "net/playrequest.h"
#include "net/playsender.h"
#include "net/playstate.h"
#include "net/protocol.h"
#include "util/session.h"

namespace vidarc {

class CSearchStore;
class CSessionFacts;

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
  uint32_t FramesQueued() const { return m_frames.FramesQueued(); }
  uint32_t FramesReceived() const { return m_frames.FramesReceived(); }
  uint32_t Dropped() const { return m_frames.Dropped(); }

  // ---- Settings (tests shorten them) ----
  void SetClock(IRemotePlayClock* clock) { m_frames.SetClock(clock); }
  // The pause after a command (mode 2 and 3, others) and after every send.
  void SetCommandPauses(int runMs, int stepMs, int sendMs) {
    m_runPauseMs = runMs;
    m_stepPauseMs = stepMs;
    m_sender.SetPause(sendMs);
  }

 private:
  friend struct CScreenNetTestAccess;
  // Receive handlers: each reads its whole payload and returns false only
  // when a read failed.
  bool RecvFn_PlayOnAck(const NetHeader& h);
  bool RecvFn_PlayChannelInfo(const NetHeader& h);
  bool RecvFn_PlayDataFinish(const NetHeader& h);
  bool RecvFn_PlayDone(const NetHeader& h);
  bool RecvFn_PlayFail(const NetHeader& h);
  void OnAck();
  void OnChannelInfo(const uint8_t* payload, size_t size);
  void OnDataFinish();
  void OnDone();
  void OnFail(int reason);

  INetLink& m_link;
  const IRecorderSession& m_session;
  CPlayRequest m_request;
  CPlayProgress m_progress;
  CPlaySender m_sender;
  CPlayPanes m_panes;
  CPlayFrames m_frames;

  int m_runPauseMs = 100;
  int m_stepPauseMs = 500;
};

}  // namespace vidarc
