#pragma once
// The data of a remote playback as it comes (PLAY_DATA): its reassembly on
// a collector of its own, the audio blocks handed to the sound at normal
// forward speed only, the frames' speed code (and with it the step the
// progress shows), the credit of continuous play renewed every 48 frames,
// the resume that looks for the frame to go on from, and the frames handed
// to the decoding threads at the pace of their time stamps. The operator's
// commands tell it where a resume goes, that the speed code is to be
// learnt anew and that the sound is held.
//
// Threads: the receive thread takes the messages and restarts it as a
// playback starts; the user-interface thread's commands set the resume's
// direction and count, forget the speed code and hold the sound; any thread
// reads the counts. Every member shared between them is an atomic; the
// collector and the pacing clock are the receive thread's alone. Nothing is
// locked or allocated per message.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "net/collector.h"
#include "net/netlink.h"
#include "net/panestreams.h"
#include "net/playpacer.h"
#include "net/playprogress.h"
#include "net/playsender.h"
#include "net/protocol.h"
#include "util/frameinfo.h"
#include "util/session.h"

namespace vidarc {

// The header of a playback frame message in front of the encoded frame.
constexpr size_t kPlayRecordHeaderSize = 192;

class CPlayFrames {
 public:
  // What the frames are handed to, what they move on and what they send.
  struct Parts {
    CPaneStreams& streams;
    CPlayProgress& progress;
    IPlaySends& sends;
  };
  CPlayFrames(INetLink& link, const IRecorderSession& session, const Parts& parts);
  CPlayFrames(const CPlayFrames&) = delete;
  CPlayFrames& operator=(const CPlayFrames&) = delete;

  // ---- Receive thread ----
  // One PLAY_DATA message; false only when a read failed.
  bool Take(const NetHeader& h);
  // A playback starts: nothing of the last one is kept.
  void Restart();
  // A channel report starts a new message.
  void StartMessage() { m_collector.Reset(); }

  // ---- The operator's commands (user-interface thread) ----
  // The pacing clock restarts at the next frame.
  void RestartClock() { m_pacer.Restart(); }
  // Sound plays at normal forward speed only: the audio thread drops what
  // it holds and what comes until frames of that speed are played again.
  void MuteAudio();
  // The next frame's speed code counts as new.
  void ForgetSpeedCode() { m_nPrevCode = -1; }
  // Where a resume looks for its frame (kResumeSame, kResumeForward,
  // kResumeBackward).
  void ResumeTowards(int direction) { m_nResumeDirection = direction; }
  // How many frames a resume looks at before it asks again.
  void ExpectResumeFrames(int n) { m_nResumeCountdown = n; }

  // ---- Settings (tests give a fake clock) ----
  void SetClock(IRemotePlayClock* clock) { m_pacer.SetClock(clock); }

  // ---- Facts (any thread) ----
  // Frames queued to the decoding threads, frames received (each counted
  // once it has been queued or passed over), frames dropped as malformed.
  uint32_t FramesQueued() const { return m_nFramesQueued.load(); }
  uint32_t FramesReceived() const { return m_nFramesReceived.load(); }
  uint32_t Dropped() const { return m_nDropped.load(); }

 private:
  void HandleMessage(const NetHeader& h, const uint8_t* buf, size_t length);
  void HandleFrame(const NetHeader& h, const uint8_t* buf, size_t length);
  void QueueFrame(const FrameInfo& info, const NetHeader& h, const uint8_t* frame, size_t n, uint32_t recordTime);

  INetLink& m_link;
  const IRecorderSession& m_session;
  CPaneStreams& m_streams;
  CPlayProgress& m_progress;
  IPlaySends& m_sends;
  CPlayPacer m_pacer;

  std::atomic<int> m_nPrevCode{-1};  // the previous speed code of PLAY_DATA (the current one is the progress's)
  std::atomic<bool> m_bSoundHeld{false};  // the audio thread is paused by the player
  std::atomic<int> m_nResumeDirection{0};
  std::atomic<int> m_nCreditCount{0};
  std::atomic<int64_t> m_lastFrameMs{0};  // the last frame handed to the decoders
  std::atomic<int> m_nResumeCountdown{0};

  std::atomic<uint32_t> m_nFramesQueued{0};
  std::atomic<uint32_t> m_nFramesReceived{0};
  std::atomic<uint32_t> m_nDropped{0};

  // Playback data is collected here (receive thread only); a channel report
  // starts a new message.
  CCollector m_collector;
};

}  // namespace vidarc
