#include "net/playsender.h"

#include <chrono>
#include <thread>

#include "net/playrules.h"
#include "net/protocol.h"
#include "net/sessionfacts.h"
#include "util/bytes.h"

namespace vidarc {

CPlaySender::CPlaySender(INetLink& link, INetOwner* owner, const IPlaybackStream& playback,
                         const CSessionFacts& facts)
    : m_link(link), m_owner(owner), m_playback(playback), m_facts(facts) {}

uint32_t CPlaySender::SendPlay(uint16_t command, const void* payload, size_t length) {
  m_link.Send(command, payload, length);
  if (m_sendPauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_sendPauseMs));
  return command == PLAY_CH_SET && length == 4 ? GetBE32(static_cast<const uint8_t*>(payload)) : 0;
}

void CPlaySender::SendCredit(uint32_t frames) {
  uint8_t b[4];
  PutBE32(b, frames);
  SendPlay(PLAY_CH_SET, b, 4);
}

void CPlaySender::RenewCredit() {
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

uint32_t CPlaySender::ResumeChannels() const {
  uint32_t mask = m_playback.PlaybackChannels();
  if (m_facts.IsViewChSupported()) mask &= m_owner->ShownChannelMask();
  return mask;
}

void CPlaySender::SendChannels() {
  uint8_t b[4];
  PutBE32(b, m_playback.PlaybackChannels() & m_owner->ShownChannelMask());
  SendPlay(PLAY_CH_CHANGE, b, 4);
}

void CPlaySender::StepAfterResume(bool forward) {
  SendPlay(PLAY_PAUSE);
  SendPlay(forward ? PLAY_NEXT_STEP : PLAY_PREV_STEP);
  SendChannels();
  SendCredit(kCreditStep);
}

}  // namespace vidarc
