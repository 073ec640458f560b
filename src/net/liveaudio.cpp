/*
 * Routes a connection's live sound. Requests to turn the recorder's sound on or off go out only
 * when the owner reports a sound device. The owner makes the audio sink, and the sink is swapped
 * in and out under m_csAudio. Each audio block's record for the selected channel is handed to that
 * sink. PlayRecord posts a changed mask to the owner, OnAudioMask and ChooseAudioChannel choose
 * the channel again when a mask differs from m_nLastAudioMask, and the button handlers set the
 * channel directly.
 */
#include "net/liveaudio.h"

#include "net/audiochannel.h"
#include "net/recformat.h"

namespace vidarc {

CLiveAudio::CLiveAudio(INetLink& link, INetOwner* owner) : m_link(link), m_owner(owner) {}

void CLiveAudio::SendAudioOn() {
  if (!m_owner->HasSoundDevice()) return;
  // The on request carries the header audio bit and an empty payload; the off request sends the
  // same command without it.
  m_link.Send(AUDIO_ONOFF_REQ, nullptr, 0, kHeaderAudioBit);
}

void CLiveAudio::SendAudioOff() {
  if (!m_owner->HasSoundDevice()) return;
  m_link.Send(AUDIO_ONOFF_REQ);
}

void CLiveAudio::StartAudioThread(bool live) {
  // The audio channel is chosen again with the next block.
  m_nLastAudioMask = 0;
  // -1 never equals a 16-bit mask, so the next PlayRecord posts its mask to the owner even when
  // that mask is 0.
  m_nPostedAudioMask = -1;
  m_nAudioMask = 0;
  // The old sink stops before the owner makes a new one, and it stops outside the lock.
  StopAudioThread();
  if (!m_owner->HasSoundDevice()) return;
  // The sink is made outside the lock, so m_csAudio is held only for the pointer swap.
  auto sink = m_owner->MakeAudioThread(live);
  std::lock_guard<std::mutex> g(m_csAudio);
  m_pAudioThread = std::move(sink);
}

void CLiveAudio::PauseAudio(bool pause) {
  std::lock_guard<std::mutex> g(m_csAudio);
  if (m_pAudioThread) m_pAudioThread->SetPause(pause);
}

void CLiveAudio::StopAudioBuffer() {
  std::lock_guard<std::mutex> g(m_csAudio);
  if (m_pAudioThread) m_pAudioThread->StopBuffer();
}

void CLiveAudio::StopAudioThread(bool drainFirst) {
  std::unique_ptr<ILiveAudioSink> audio;
  {
    std::lock_guard<std::mutex> g(m_csAudio);
    // The sink is taken out under the lock and stopped after it. PauseAudio, StopAudioBuffer and
    // PlayRecord take the same lock, so they never wait on Stop, and afterwards they find no sink.
    audio = std::move(m_pAudioThread);
  }
  if (audio) audio->Stop(drainFirst);
}

void CLiveAudio::ChooseAudioChannel(bool force) {
  // Only the low 16 bits name channels; without force, an unchanged mask keeps the current choice.
  const int mask = int(m_nAudioMask.load() & 0xFFFF);
  if (!force && mask == m_nLastAudioMask) return;
  m_nAudioChannel = vidarc::ChooseAudioChannel(m_nAudioChannel, uint16_t(mask), m_owner->ShownChannelMask());
  m_nLastAudioMask = mask;
}

void CLiveAudio::OnAudioMask(uint16_t mask) {
  // Works like ChooseAudioChannel(false), but compares the mask the receive thread posted rather
  // than the current one.
  if (mask == m_nLastAudioMask) return;
  m_nAudioChannel = vidarc::ChooseAudioChannel(m_nAudioChannel, mask, m_owner->ShownChannelMask());
  m_nLastAudioMask = mask;
}

void CLiveAudio::SelectAudioChannelOf(int channel) {
  // Only channels 0..15 have a bit; a channel without sound leaves the selection as it is, so mask
  // 0x0005 accepts only channels 0 and 2.
  if (channel < 0 || channel > 15) return;
  if ((m_nAudioMask.load() >> channel) & 1) m_nAudioChannel = channel;
}

void CLiveAudio::SelectNextAudioChannel() {
  const uint16_t mask = uint16_t(m_nAudioMask.load() & 0xFFFF);
  // With no channel carrying sound there is nothing to step to.
  if (mask == 0) return;
  m_nAudioChannel = NextAudioChannel(m_nAudioChannel, mask, m_owner->ShownChannelMask());
}

void CLiveAudio::PlayRecord(uint32_t mask, const uint8_t* first, int records) {
  const int m = int(mask & 0xFFFF);
  // The exchange both stores the mask and shows whether it changed, so the owner hears of each
  // change once.
  if (m_nPostedAudioMask.exchange(m) != m) m_owner->AudioMaskChanged(uint16_t(m));
  int selected = m_nAudioChannel.load();
  // The ordinal gets a copy of the selection through its pointer, so only the user-interface
  // thread ever writes m_nAudioChannel.
  const int index = AudioRecordOrdinal(&selected, mask);
  if (index >= 0 && index < records) {  // else the selected channel has no record here
    std::lock_guard<std::mutex> g(m_csAudio);
    // Records lie kAudioBlockSize apart from `first`, so index 2 starts 2 * kAudioBlockSize bytes
    // in.
    if (m_pAudioThread) m_pAudioThread->AppendRecord(first + kAudioBlockSize * size_t(index));
  }
}

}  // namespace vidarc
