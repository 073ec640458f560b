#pragma once
// What remote playback sends to the recorder: its commands, each followed by
// the pause the recorder needs before the next one, the frame credits (the
// frames the recorder may send from then on) and the channel masks, the
// shown channels among those searched.
//
// Threads: the user-interface thread sends the operator's commands, the
// receive thread the start's credit, the renewals of continuous play and
// the steps after a resume. Sends go through the connection's link, which
// keeps each message whole; the pause is set before the playback starts
// (tests shorten it).
#include <cstddef>
#include <cstdint>

#include "net/netlink.h"
#include "net/netowner.h"
#include "net/panestreams.h"

namespace vidarc {

class CSessionFacts;

// The sends the frames' path makes while a playback runs.
class IPlaySends {
 public:
  virtual ~IPlaySends() = default;
  // PLAY_CH_SET: the recorder may send `frames` frames from now on.
  virtual void SendCredit(uint32_t frames) = 0;
  // The credit of 48 that continuous play renews, sent without a pause.
  virtual void RenewCredit() = 0;
  // A resume in step mode found its frame: pause, one step towards the
  // operator's direction, the shown channels and a credit of one frame.
  virtual void StepAfterResume(bool forward) = 0;
};

class CPlaySender : public IPlaySends {
 public:
  // `playback` tells the channels the playback was asked for, `facts`
  // whether the recorder plays back only the shown ones.
  CPlaySender(INetLink& link, INetOwner* owner, const IPlaybackStream& playback, const CSessionFacts& facts);
  CPlaySender(const CPlaySender&) = delete;
  CPlaySender& operator=(const CPlaySender&) = delete;

  // A playback command with its body, then the pause.
  uint32_t SendPlay(uint16_t command, const void* payload = nullptr, size_t length = 0);
  void SendCredit(uint32_t frames) override;
  void RenewCredit() override;
  void StepAfterResume(bool forward) override;
  // PLAY_CH_CHANGE: the channels asked for that are shown.
  void SendChannels();
  // The channels a resume asks for.
  uint32_t ResumeChannels() const;
  // The pause after every send.
  void SetPause(int ms) { m_sendPauseMs = ms; }

 private:
  INetLink& m_link;
  INetOwner* m_owner;
  const IPlaybackStream& m_playback;
  const CSessionFacts& m_facts;
  int m_sendPauseMs = 50;
};

}  // namespace vidarc
