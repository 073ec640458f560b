#include "net/remoteplay.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "net/playrules.h"
#include "net/sessionfacts.h"
#include "platform/trace.h"
#include "net/recformat.h"
#include "util/bytes.h"
#include "util/crc32.h"

namespace vidarc {

namespace {

// Playback data is collected in a buffer of its own, as large as live's: a
// frame message never holds more than one frame buffer.
constexpr size_t kPlayCollectBytes = kFrameBufferBytes;

class SteadyPlayClock : public IRemotePlayClock {
 public:
  int64_t NowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void SleepOneMs() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
};

}  // namespace

IRemotePlayClock& SystemPlayClock() {
  static SteadyPlayClock clock;
  return clock;
}

CRemotePlayer::CRemotePlayer(INetLink& link, const IRecorderSession& session, INetOwner* owner, const Parts& parts)
    : m_link(link),
      m_session(session),
      m_owner(owner),
      m_streams(parts.streams),
      m_facts(parts.facts),
      m_request(link, owner, parts.search),
      m_clock(&SystemPlayClock()),
      m_collector(kPlayCollectBytes) {}

void CRemotePlayer::Register(CCommandTable& table) {
  m_request.Register(table);
  table.Register(PLAY_ON_ACK, [this](const NetHeader& h) { return RecvFn_PlayOnAck(h); });
  table.Register(PLAY_CHANNEL_INFO, [this](const NetHeader& h) { return RecvFn_PlayChannelInfo(h); });
  table.Register(PLAY_DATA, [this](const NetHeader& h) { return RecvFn_PlayData(h); });
  table.Register(PLAY_DATA_FINISH, [this](const NetHeader& h) { return RecvFn_PlayDataFinish(h); });
  table.Register(PLAY_ON_DONE, [this](const NetHeader& h) { return RecvFn_PlayDone(h); });
  table.Register(PLAY_ON_FAIL, [this](const NetHeader& h) { return RecvFn_PlayFail(h); });
}

// ---- Start -----------------------------------------------------------------

int CPlayProgress::PlayStep() const { return PlayStepShown(m_nSpeedStep.load(), m_bStepMode.load()); }

// ---- Sending ---------------------------------------------------------------

uint32_t CRemotePlayer::SendPlay(uint16_t command, const void* payload, size_t length) {
  m_link.Send(command, payload, length);
  if (m_sendPauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_sendPauseMs));
  return command == PLAY_CH_SET && length == 4 ? GetBE32(static_cast<const uint8_t*>(payload)) : 0;
}

void CRemotePlayer::SendCredit(uint32_t frames) {
  uint8_t b[4];
  PutBE32(b, frames);
  SendPlay(PLAY_CH_SET, b, 4);
}

void CRemotePlayer::RenewCredit() {
  // The renewal of continuous play is flow control, not a command the
  // recorder needs time for: it goes out between two frames on the receive
  // thread with no pause behind it. A pause there would stop the receive
  // thread at every renewal (ten times a second with sixteen channels at
  // 30 fps), the frames would fall behind the pacing clock, and the clock
  // restarts would make playback at normal speed run slow.
  uint8_t b[4];
  PutBE32(b, kCreditRun);
  m_link.Send(PLAY_CH_SET, b, 4);
}

uint32_t CRemotePlayer::ResumeChannels() const {
  uint32_t mask = m_request.SearchChannelMask();
  if (m_facts.IsViewChSupported()) mask &= m_owner->ShownChannelMask();
  return mask;
}

void CRemotePlayer::SendChannels() {
  uint8_t b[4];
  PutBE32(b, m_request.SearchChannelMask() & m_owner->ShownChannelMask());
  SendPlay(PLAY_CH_CHANGE, b, 4);
}

// ---- Commands --------------------------------------------------------------

void CRemotePlayer::MuteAudio() {
  // Sound plays at normal forward speed only: the audio thread drops what
  // it holds and what comes (nothing is queued at other steps either).
  m_bSoundHeld = true;
  m_streams.Audio().PauseAudio(true);
}

void CRemotePlayer::Control(int mode) {
  m_bRestartClock = true;
  m_streams.Audio().StopAudioBuffer();
  const bool paused = m_progress.m_nPlayState.load() == kPlayPaused;
  const ControlPlan plan = PlanControl(mode, paused);
  if (plan.known) {
    if (mode != kPlayPause) {
      const DirectionChange d = DirectionFor(mode, m_progress.m_nPlayMode.load());
      m_nResumeDirection = d.direction;
      if (d.newSegment) m_progress.m_bNewSegment = true;
      m_progress.m_nPlayMode = mode;
    }
    // The step mode first: a pacing wait under way gives up at once.
    m_progress.m_bStepMode = plan.stepMode;
    if (plan.zeroStep) m_progress.m_nSpeedStep = 0;
    if (plan.clearCode) m_progress.m_nSpeedCode = 0;
    if (plan.forgetCode) m_nPrevCode = -1;
    // A resume looks for the frame at the clock's time (1 s later going back).
    // The state is set once, before the sends: the receive thread may leave
    // the resume as soon as the recorder answers, and is not overruled.
    const uint32_t clock = m_progress.m_nPlayTime.load();
    if (plan.newState >= 0) m_progress.m_nPlayState = plan.newState;
    // The sound is held only after the new step and state are set: a frame
    // of normal speed still on its way then finds the playback paused or
    // stepping, and cannot let the sound go on again behind the command.
    if (plan.muteAudio) MuteAudio();
    for (PlaySend s : plan.sends) {
      switch (s) {
        case PlaySend::kPause: SendPlay(PLAY_PAUSE); break;
        case PlaySend::kPrevStep: SendPlay(PLAY_PREV_STEP); break;
        case PlaySend::kNextStep: SendPlay(PLAY_NEXT_STEP); break;
        case PlaySend::kChannels: SendChannels(); break;
        case PlaySend::kBackward: SendPlay(PLAY_BACKWARD); break;
        case PlaySend::kForward: SendPlay(PLAY_FORWARD); break;
        case PlaySend::kBackwardFrom: {
          const auto b = ResumeBody(ResumeChannels(), clock + 1);
          SendPlay(PLAY_BACKWARD, b.data(), b.size());
          break;
        }
        case PlaySend::kForwardFrom: {
          const auto b = ResumeBody(ResumeChannels(), clock);
          SendPlay(PLAY_FORWARD, b.data(), b.size());
          break;
        }
        case PlaySend::kCreditOne: SendCredit(kCreditStep); break;
        case PlaySend::kCreditStart: SendCredit(kCreditStart); break;
        case PlaySend::kCreditChannels: {
          const int n = m_session.ChannelCount();
          m_nResumeCountdown = n;
          SendCredit(uint32_t(n));
          break;
        }
      }
    }
    if (plan.lookBackward >= 0) {
      auto look = [](int v) { return v ? ButtonLook::kLit : ButtonLook::kNormal; };
      m_link.PostButtonLook(IDC_PLAY_FIRST + 1, look(plan.lookBackward));
      m_link.PostButtonLook(IDC_PLAY_FIRST + 2, look(plan.lookForward));
      m_link.PostButtonLook(IDC_PLAY_PAUSE, look(plan.lookPause));
    }
  }
  const int last = m_progress.m_nPlayMode.load();
  const int pause = (last == kPlayBackward || last == kPlayForward) ? m_runPauseMs : m_stepPauseMs;
  if (pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
  // The panes show what the command left them (a paused or stepped picture).
  m_owner->PlaybackCommandDone();
}

void CRemotePlayer::Stop() {
  if (!m_progress.m_bOn.load()) return;
  m_progress.m_nPlaySerial = 0;
  m_progress.m_bOn = false;
  m_link.Send(RPLAY_STOP);
  // What the sound still holds of the playback is not played out.
  m_streams.Audio().PauseAudio(true);
  m_streams.Audio().StopAudioThread();
  m_streams.Decoders().StopVideoThreads();
  for (int id = IDC_PLAY_FIRST + 1; id <= IDC_PLAY_PAUSE; ++id) m_link.PostButtonLook(id, ButtonLook::kNormal);
  for (int id = IDC_PLAY_FIRST; id <= IDC_PLAY_LAST; ++id)
    if (id != IDC_PLAY_RECORD) m_link.PostButtonLook(id, ButtonLook::kDisabled);
  m_owner->PlaybackEnded();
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
  m_streams.ClearLiveForPlayback();
  m_progress.m_nPlaySerial = 0;
  m_nResumeDirection = kResumeSame;
  m_progress.m_bStepMode = false;
  m_lastFrameMs = 0;
  m_collector.Reset();
  const int channels = m_session.ChannelCount();
  // The display is in playback mode before the decoding threads start.
  m_owner->PlaybackStarting(channels);
  m_streams.Decoders().MakeVideoThreads(channels, kDisplayRemotePlay);
  SendCredit(kCreditStart);
  m_progress.m_bNewSegment = true;
  m_bRestartClock = true;
  m_nCreditCount = 0;
  m_progress.m_nPlayMode = kPlayForward;
  m_progress.m_nPlayState = kPlayPlaying;
  m_progress.m_nPlayTime = 0;
  // The playback's sound thread is in place before the playback is seen as
  // on, so that whoever finds it on finds the playback's sound, not live's.
  m_streams.Audio().StartAudioThread(false);
  m_progress.m_bOn = true;
  for (int id = IDC_PLAY_FIRST; id <= IDC_PLAY_LAST; ++id)
    if (id != IDC_PLAY_RECORD) m_link.PostButtonLook(id, ButtonLook::kNormal);
  m_link.PostButtonLook(IDC_PLAY_FIRST + 2, ButtonLook::kLit);
  PostMessage(m_owner->NetOwnerWindow(), WM_SHOW_CLOCK, 0, 0);
  m_paceStartMs = m_paceStartTick = m_paceDelay = 0;
  m_nPrevCode = -1;
  m_bSoundHeld = false;
  m_progress.m_nSpeedCode = 0;
  m_progress.m_nSpeedStep = 0;
  PostMessage(m_owner->NetOwnerWindow(), WM_SHOW_SUBBAR, 0, 0);
  m_streams.Audio().ForgetAudioChannel();
}

void CRemotePlayer::OnChannelInfo(const uint8_t* payload, size_t size) {
  ++m_progress.m_nPlaySerial;
  m_collector.Reset();
  if (size < 4) return;
  m_owner->LiveChannels(uint16_t(GetBE32(payload) & 0xFFFF));
}

bool CRemotePlayer::RecvFn_PlayData(const NetHeader& h) {
  switch (m_link.Collect(m_collector, h)) {
    case CCollector::kReadFailed:
      return false;
    case CCollector::kDropped:
      ++m_nDropped;
      return true;
    case CCollector::kMore:
      if (!m_progress.m_bOn) m_collector.Reset();
      return true;
    case CCollector::kComplete:
      break;
  }
  if (m_progress.m_bOn) HandleMessage(h, m_collector.Data(), m_collector.Size());
  m_collector.Reset();
  return true;
}

void CRemotePlayer::HandleMessage(const NetHeader& h, const uint8_t* buf, size_t length) {
  if (IsAudioBlock(buf, length)) {
    // Sound plays only at normal forward speed, and not from blocks still on
    // their way when the playback paused or began to resume.
    if (m_progress.m_nSpeedStep.load() == 1 && m_progress.m_nPlayState.load() == kPlayPlaying) {
      if (!m_streams.TakeAudioBlock(buf, length)) ++m_nDropped;
    }
    return;
  }
  // A message too short for its record header is no frame.
  if (length < kPlayRecordHeaderSize) {
    ++m_nDropped;
    return;
  }
  HandleFrame(h, buf, length);
}

void CRemotePlayer::HandleFrame(const NetHeader& h, const uint8_t* buf, size_t length) {
  const int code = int(h.word[0] & kPlaySpeedMask);
  m_progress.m_nSpeedCode = code;
  if (code != m_nPrevCode.load()) {
    // The sound is held before the new step is published, so that whoever
    // reads a step other than 1 finds the sound already held.
    const int step = SpeedStepOf(code);
    if (step != 1) MuteAudio();
    m_progress.m_nSpeedStep = step;
    m_nPrevCode = code;
  }
  // The sound goes on once frames of normal forward speed are played again
  // (not while paused frames are still on their way, nor while resuming).
  if (m_progress.m_nSpeedStep.load() == 1 && m_progress.m_nPlayState.load() == kPlayPlaying && m_bSoundHeld.exchange(false))
    m_streams.Audio().PauseAudio(false);
  if (!m_progress.m_bStepMode.load()) {
    if (m_nCreditCount.load() >= int(kCreditRun)) {
      m_nCreditCount = 0;
      RenewCredit();
    }
    ++m_nCreditCount;
  }
  const FrameRecordHeader rec = DecodeFrameHeader(buf);
  FrameInfo info{};
  ParseFrameDescriptor(rec.descriptor, &info);
  // The record's length word never reaches beyond the bytes that came.
  const size_t present = length - kPlayRecordHeaderSize;
  const size_t n = std::min<size_t>(rec.dataLength, present);
  info.dataLength = uint32_t(n);
  ClipFrameLength(&info);
  const std::string name = CameraNameOf(rec);
  std::memset(info.channelName, 0, sizeof info.channelName);
  std::memcpy(info.channelName, name.data(), std::min(name.size(), sizeof info.channelName));

  switch (m_progress.m_nPlayState.load()) {
    case kPlayPlaying:
      QueueFrame(info, h, buf + kPlayRecordHeaderSize, n, rec.time);
      break;
    case kPlayPaused:
      std::this_thread::yield();
      break;
    default: {
      const int countdown = --m_nResumeCountdown;
      const int mode = m_progress.m_nPlayMode.load();
      const ResumeAction a = CheckResume(m_nResumeDirection.load(), mode, int64_t(FrameTimeMs(info)),
                                         m_lastFrameMs.load(), countdown);
      if (a.resume) {
        if (a.newSegment) m_progress.m_bNewSegment = true;
        m_progress.m_nPlayState = kPlayPlaying;
        if (a.stepAfter) StepAfterResume(a.stepForward);
      } else if (a.askAgain) {
        const int channels = m_session.ChannelCount();
        m_nResumeCountdown = channels;
        SendCredit(uint32_t(channels));
      }
      break;
    }
  }
  // Counted only once the frame is dealt with: whoever finds every frame
  // received then also finds every frame that was queued counted.
  ++m_nFramesReceived;
}

void CRemotePlayer::StepAfterResume(bool forward) {
  SendPlay(PLAY_PAUSE);
  SendPlay(forward ? PLAY_NEXT_STEP : PLAY_PREV_STEP);
  SendChannels();
  SendCredit(kCreditStep);
}

void CRemotePlayer::QueueFrame(const FrameInfo& in, const NetHeader& h, const uint8_t* frame, size_t n,
                               uint32_t recordTime) {
  FrameInfo info = in;
  const int64_t t = int64_t(FrameTimeMs(info));
  if (m_bRestartClock.exchange(false)) {
    m_paceStartMs = t - 100;
    m_paceStartTick = m_clock->NowMs();
    // A delay kept from before the command measured the old clock: a step
    // that keeps the last delay (the recorder pacing the first backward
    // speed) would otherwise hold its first frame that long.
    m_paceDelay = 0;
  }
  if (m_progress.m_bNewSegment.exchange(false)) ++m_progress.m_nPlaySerial;
  info.streamSerial = m_progress.m_nPlaySerial.load();
  m_lastFrameMs = t;
  m_progress.m_nPlayTime = recordTime;
  if (m_streams.Decoders().QueueFrame(info, h, frame, n)) {
    ++m_nFramesQueued;
    std::this_thread::yield();
  }
  Pace(t);
}

void CRemotePlayer::Pace(int64_t t) {
  const int step = m_progress.m_nSpeedStep.load();
  m_paceDelay = PaceDelayMs(step, t, m_paceStartMs, m_paceDelay);
  const int64_t begin = m_clock->NowMs();
  int64_t now = begin;
  // Re-read every millisecond: a new step, step mode or stop ends the wait
  // and leaves the clock as it is. A frame far ahead of the clock waits no
  // longer than the restart allows (the clock then restarts at it), so a
  // wrong time stamp cannot hold the receive thread.
  while (now - m_paceStartTick < m_paceDelay && !PaceClockRestarts(now - begin, 0)) {
    if (m_link.IsReceiveStopping() || m_progress.m_nSpeedStep.load() != step || m_progress.m_bStepMode.load()) return;
    m_clock->SleepOneMs();
    now = m_clock->NowMs();
  }
  const int64_t late = (now - m_paceStartTick) - m_paceDelay;
  if (PaceClockRestarts(now - begin, late)) {
    m_paceStartMs = t;
    m_paceStartTick = now;
    m_paceDelay = 0;
  }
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
  if (m_progress.m_nPlayState.load() == kPlayResuming && m_progress.m_bStepMode.load()) SendCredit(kCreditStep);
}

void CRemotePlayer::OnDone() {
  Control(kPlayPause);
  m_progress.m_nPlayState = kPlayPlaying;
}

void CRemotePlayer::OnFail(int reason) {
  Stop();
  StatusReport st;
  if (RefusalReport(PLAY_ON_FAIL, reason, st)) m_link.PostStatus(st.kind, st.code);
  m_streams.Audio().StopAudioThread();
  std::this_thread::sleep_for(std::chrono::milliseconds(std::min(m_runPauseMs, 100)));
  m_streams.ReturnToLive();
}

}  // namespace vidarc
