#include "net/remoteplay.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "net/playrules.h"
#include "net/sessionfacts.h"
#include "util/bytes.h"

namespace vidarc {

CRemotePlayer::CRemotePlayer(INetLink& link, const IRecorderSession& session, INetOwner* owner, const Parts& parts)
    : m_link(link),
      m_session(session),
      m_request(link, owner, parts.search),
      m_sender(link, owner, *this, parts.facts),
      m_panes(link, owner, parts.streams),
      m_frames(link, session, {parts.streams, m_progress, m_sender}) {}

void CRemotePlayer::Register(CCommandTable& table) {
  m_request.Register(table);
  table.Register(PLAY_ON_ACK, [this](const NetHeader& h) { return RecvFn_PlayOnAck(h); });
  table.Register(PLAY_CHANNEL_INFO, [this](const NetHeader& h) { return RecvFn_PlayChannelInfo(h); });
  table.Register(PLAY_DATA, [this](const NetHeader& h) { return m_frames.Take(h); });
  table.Register(PLAY_DATA_FINISH, [this](const NetHeader& h) { return RecvFn_PlayDataFinish(h); });
  table.Register(PLAY_ON_DONE, [this](const NetHeader& h) { return RecvFn_PlayDone(h); });
  table.Register(PLAY_ON_FAIL, [this](const NetHeader& h) { return RecvFn_PlayFail(h); });
}

// ---- Start -----------------------------------------------------------------

int CPlayProgress::PlayStep() const { return PlayStepShown(m_nSpeedStep.load(), m_bStepMode.load()); }

// ---- Commands --------------------------------------------------------------

void CRemotePlayer::Control(int mode) {
  m_frames.RestartClock();
  m_panes.DropSound();
  const bool paused = m_progress.m_nPlayState.load() == kPlayPaused;
  const ControlPlan plan = PlanControl(mode, paused);
  if (plan.known) {
    if (mode != kPlayPause) {
      const DirectionChange d = DirectionFor(mode, m_progress.m_nPlayMode.load());
      m_frames.ResumeTowards(d.direction);
      if (d.newSegment) m_progress.m_bNewSegment = true;
      m_progress.m_nPlayMode = mode;
    }
    // The step mode first: a pacing wait under way gives up at once.
    m_progress.m_bStepMode = plan.stepMode;
    if (plan.zeroStep) m_progress.m_nSpeedStep = 0;
    if (plan.clearCode) m_progress.m_nSpeedCode = 0;
    if (plan.forgetCode) m_frames.ForgetSpeedCode();
    // A resume looks for the frame at the clock's time (1 s later going back).
    // The state is set once, before the sends: the receive thread may leave
    // the resume as soon as the recorder answers, and is not overruled.
    const uint32_t clock = m_progress.m_nPlayTime.load();
    if (plan.newState >= 0) m_progress.m_nPlayState = plan.newState;
    // The sound is held only after the new step and state are set: a frame
    // of normal speed still on its way then finds the playback paused or
    // stepping, and cannot let the sound go on again behind the command.
    if (plan.muteAudio) m_frames.MuteAudio();
    for (PlaySend s : plan.sends) {
      switch (s) {
        case PlaySend::kPause: m_sender.SendPlay(PLAY_PAUSE); break;
        case PlaySend::kPrevStep: m_sender.SendPlay(PLAY_PREV_STEP); break;
        case PlaySend::kNextStep: m_sender.SendPlay(PLAY_NEXT_STEP); break;
        case PlaySend::kChannels: m_sender.SendChannels(); break;
        case PlaySend::kBackward: m_sender.SendPlay(PLAY_BACKWARD); break;
        case PlaySend::kForward: m_sender.SendPlay(PLAY_FORWARD); break;
        case PlaySend::kBackwardFrom: {
          const auto b = ResumeBody(m_sender.ResumeChannels(), clock + 1);
          m_sender.SendPlay(PLAY_BACKWARD, b.data(), b.size());
          break;
        }
        case PlaySend::kForwardFrom: {
          const auto b = ResumeBody(m_sender.ResumeChannels(), clock);
          m_sender.SendPlay(PLAY_FORWARD, b.data(), b.size());
          break;
        }
        case PlaySend::kCreditOne: m_sender.SendCredit(kCreditStep); break;
        case PlaySend::kCreditStart: m_sender.SendCredit(kCreditStart); break;
        case PlaySend::kCreditChannels: {
          const int n = m_session.ChannelCount();
          m_frames.ExpectResumeFrames(n);
          m_sender.SendCredit(uint32_t(n));
          break;
        }
      }
    }
    if (plan.lookBackward >= 0) m_panes.ShowDirection(plan.lookBackward, plan.lookForward, plan.lookPause);
  }
  const int last = m_progress.m_nPlayMode.load();
  const int pause = (last == kPlayBackward || last == kPlayForward) ? m_runPauseMs : m_stepPauseMs;
  if (pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
  // The panes show what the command left them (a paused or stepped picture).
  m_panes.CommandDone();
}

void CRemotePlayer::Stop() {
  if (!m_progress.m_bOn.load()) return;
  m_progress.m_nPlaySerial = 0;
  m_progress.m_bOn = false;
  m_link.Send(RPLAY_STOP);
  m_panes.Close();
}

void CRemotePlayer::Shutdown() {
  Stop();
  m_request.Answered();
}

// ---- Receive thread --------------------------------------------------------

bool CRemotePlayer::RecvFn_PlayOnAck(const NetHeader& h) {
  if (!m_link.DropPayload(h.PayloadSize())) return false;
  OnAck();
  return true;
}

bool CRemotePlayer::RecvFn_PlayChannelInfo(const NetHeader& h) {
  const size_t size = h.PayloadSize();
  std::vector<uint8_t> payload(size);
  if (size && !m_link.ReadPayload(payload.data(), size)) return false;
  OnChannelInfo(payload.data(), size);
  return true;
}

bool CRemotePlayer::RecvFn_PlayDataFinish(const NetHeader& h) {
  if (!m_link.DropPayload(h.PayloadSize())) return false;
  OnDataFinish();
  return true;
}

bool CRemotePlayer::RecvFn_PlayDone(const NetHeader& h) {
  if (!m_link.DropPayload(h.PayloadSize())) return false;
  OnDone();
  return true;
}

bool CRemotePlayer::RecvFn_PlayFail(const NetHeader& h) {
  const int reason = m_link.ReadReason(h);
  if (reason == kReasonReadFailed) return false;
  OnFail(reason);
  return true;
}

void CRemotePlayer::OnAck() {
  m_request.Answered();
  m_panes.LeaveLive();
  // Nothing of the last playback is kept, and all of the new one's state is
  // in place before it is seen as on.
  m_progress.m_nPlaySerial = 0;
  m_progress.m_bStepMode = false;
  m_frames.Restart();
  const int channels = m_session.ChannelCount();
  // The display is in playback mode before the decoding threads start.
  m_panes.Open(channels);
  m_sender.SendCredit(kCreditStart);
  m_progress.m_bNewSegment = true;
  m_progress.m_nPlayMode = kPlayForward;
  m_progress.m_nPlayState = kPlayPlaying;
  m_progress.m_nPlayTime = 0;
  m_progress.m_nSpeedCode = 0;
  m_progress.m_nSpeedStep = 0;
  // The playback's sound thread is in place before the playback is seen as
  // on, so that whoever finds it on finds the playback's sound, not live's.
  m_panes.StartSound();
  m_progress.m_bOn = true;
  m_panes.Show();
}

void CRemotePlayer::OnChannelInfo(const uint8_t* payload, size_t size) {
  ++m_progress.m_nPlaySerial;
  m_frames.StartMessage();
  if (size < 4) return;
  m_panes.ShowChannels(uint16_t(GetBE32(payload) & 0xFFFF));
}

void CRemotePlayer::OnDataFinish() {
  // A resume in step mode counts no frames and renews nothing: a recorder
  // that has used its credit up is given one frame more. A resume to
  // continuous play counts every frame and renews every 48, so the recorder
  // never runs dry; an end that reaches it was sent for an earlier credit
  // that a renewal crossed on the way. Answered with one frame, it would
  // replace that renewal (the recorder takes a credit as the frames it may
  // send from then on), leave the recorder a frame at a time, and once the
  // frame to resume from came, the renewal would wait for frames that never
  // come: the panes would stand still.
  if (m_progress.m_nPlayState.load() == kPlayResuming && m_progress.m_bStepMode.load())
    m_sender.SendCredit(kCreditStep);
}

void CRemotePlayer::OnDone() {
  Control(kPlayPause);
  m_progress.m_nPlayState = kPlayPlaying;
}

void CRemotePlayer::OnFail(int reason) {
  Stop();
  StatusReport st;
  if (RefusalReport(PLAY_ON_FAIL, reason, st)) m_link.PostStatus(st.kind, st.code);
  m_panes.ReturnToLive(std::min(m_runPauseMs, 100));
}

}  // namespace vidarc
