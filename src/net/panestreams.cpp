#include "net/panestreams.h"

#include "net/protocol.h"
#include "net/recformat.h"
#include "net/sessionfacts.h"
#include "util/bytes.h"

namespace vidarc {

bool IsAudioBlock(const uint8_t* buf, size_t length) {
  return length >= kAudioRecordHeaderSize && GetBE32(buf + 16) == kAudioRecordMagic;
}

int AudioBlockRecords(const uint8_t* buf, size_t length) {
  if (length < kAudioRecordHeaderSize) return -1;
  const int records = AudioBlockCount(GetBE32(buf + 36));
  if (length < kAudioRecordHeaderSize + kAudioBlockSize * size_t(records)) return -1;
  return records;
}

CPaneStreams::CPaneStreams(INetLink& link, const IRecorderSession& session, INetOwner* owner,
                           const CSessionFacts& facts)
    : m_link(link), m_facts(facts), m_decoders(session, owner), m_audio(link, owner) {}

bool CPaneStreams::TakeAudioBlock(const uint8_t* buf, size_t length) {
  const int records = AudioBlockRecords(buf, length);
  if (records < 0) return false;
  const uint32_t mask = GetBE32(buf + 36);
  m_audio.SetAudioMask(mask);
  // The choice itself is the user-interface thread's: it hears of a new
  // mask, and this block plays the channel selected now (with none yet, the
  // block's first channel).
  m_audio.PlayRecord(mask, buf + kAudioRecordHeaderSize, records);
  return true;
}

void CPaneStreams::AskForShownChannels(uint16_t shown) {
  uint8_t payload[4];
  if (m_live->IsLiveOn()) {
    PutBE32(payload, shown);
    m_link.Send(LIVE_REQ, payload, sizeof(payload));
  } else if (m_facts.IsViewChSupported() && m_play->IsPlaybackOn()) {
    // Only channels that both play back and are shown are asked for.
    PutBE32(payload, m_play->PlaybackChannels() & shown);
    m_link.Send(PLAY_VIEW_CH, payload, sizeof(payload));
  }
}

void CPaneStreams::AskForLayoutChannels(uint16_t shown) {
  if (!m_live->IsLiveOn() && m_live->IsLiveRequestPending()) {
    uint8_t payload[4];
    PutBE32(payload, shown);
    m_link.Send(LIVE_REQ, payload, sizeof(payload));
    return;
  }
  AskForShownChannels(shown);
}

void CPaneStreams::ClearLiveForPlayback() {
  if (m_live->IsLiveOn() || m_live->IsLiveRequestPending()) m_live->StopLive();
}

}  // namespace vidarc
