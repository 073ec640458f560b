#include "net/playframes.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

#include "net/playrules.h"
#include "net/recformat.h"

namespace vidarc {

namespace {

// Playback data is collected in a buffer of its own, as large as live's: a
// frame message never holds more than one frame buffer.
constexpr size_t kPlayCollectBytes = kFrameBufferBytes;

}  // namespace

CPlayFrames::CPlayFrames(INetLink& link, const IRecorderSession& session, const Parts& parts)
    : m_link(link),
      m_session(session),
      m_streams(parts.streams),
      m_progress(parts.progress),
      m_sends(parts.sends),
      m_pacer(link, parts.progress),
      m_collector(kPlayCollectBytes) {}

void CPlayFrames::Restart() {
  m_nResumeDirection = kResumeSame;
  m_lastFrameMs = 0;
  m_collector.Reset();
  m_nCreditCount = 0;
  m_pacer.Reset();
  m_nPrevCode = -1;
  m_bSoundHeld = false;
}

void CPlayFrames::MuteAudio() {
  // Sound plays at normal forward speed only: the audio thread drops what
  // it holds and what comes (nothing is queued at other steps either).
  m_bSoundHeld = true;
  m_streams.Audio().PauseAudio(true);
}

bool CPlayFrames::Take(const NetHeader& h) {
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

void CPlayFrames::HandleMessage(const NetHeader& h, const uint8_t* buf, size_t length) {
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

void CPlayFrames::HandleFrame(const NetHeader& h, const uint8_t* buf, size_t length) {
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
      m_sends.RenewCredit();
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
        if (a.stepAfter) m_sends.StepAfterResume(a.stepForward);
      } else if (a.askAgain) {
        const int channels = m_session.ChannelCount();
        m_nResumeCountdown = channels;
        m_sends.SendCredit(uint32_t(channels));
      }
      break;
    }
  }
  // Counted only once the frame is dealt with: whoever finds every frame
  // received then also finds every frame that was queued counted.
  ++m_nFramesReceived;
}

void CPlayFrames::QueueFrame(const FrameInfo& in, const NetHeader& h, const uint8_t* frame, size_t n,
                             uint32_t recordTime) {
  FrameInfo info = in;
  const int64_t t = int64_t(FrameTimeMs(info));
  m_pacer.Begin(t);
  if (m_progress.m_bNewSegment.exchange(false)) ++m_progress.m_nPlaySerial;
  info.streamSerial = m_progress.m_nPlaySerial.load();
  m_lastFrameMs = t;
  m_progress.m_nPlayTime = recordTime;
  if (m_streams.Decoders().QueueFrame(info, h, frame, n)) {
    ++m_nFramesQueued;
    std::this_thread::yield();
  }
  m_pacer.Pace(t);
}

}  // namespace vidarc
