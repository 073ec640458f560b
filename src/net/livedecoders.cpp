/*
 * Keeps one decoding thread per channel in a 16-slot table guarded by m_csVideo, and serves those
 * threads as their IVideoHost. Settings are copied into atomics the threads read. Frames the
 * receive thread queues are handed to the channel's thread under the lock. Stop and restart move
 * every thread out of the table before working on them outside the lock. Threads are made only
 * when the owner has a live display and the session's model family gives a decoder kind other than
 * 0.
 */
#include "net/livedecoders.h"

#include <cstring>

#include "media/decode/videothread.h"

namespace vidarc {

void HeaderWithChannel(const NetHeader& h, int channel, uint8_t out[16]) {
  uint32_t w[4] = {h.word[0], h.word[1], h.word[2], h.word[3]};
  // Only bits 22-25 of the second word change; for example, channel 5 sets them to 5 << 22 =
  // 0x01400000 and keeps every other bit.
  w[1] = (w[1] & ~(0xFu << 22)) | (uint32_t(channel & 15) << 22);
  // The words are copied as they are, in host order.
  std::memcpy(out, w, 16);
}

CLiveDecoders::CLiveDecoders(const IRecorderSession& session, INetOwner* owner) : m_session(session), m_owner(owner) {
  // Each channel's deinterlace setting starts at 0 until SetDecoderSettings copies the owner's
  // values.
  for (auto& d : m_deinterlace) d = 0;
}

CLiveDecoders::~CLiveDecoders() = default;

void CLiveDecoders::SetDecoderSettings(const DecoderSettings& s) {
  m_mpeg4 = s.mpeg4;
  m_h264 = s.h264;
  for (int c = 0; c < 16; ++c) m_deinterlace[c] = s.deinterlace[c];
}

void CLiveDecoders::MakeVideoThreads(int channels, DisplayMode mode) {
  IVideoDisplay* display = m_owner->LiveDisplay();
  if (!display) return;
  // A kind of 0 gives no decoder for this mode and family, so no thread is made.
  const int kind = DecoderKindFor(mode, true, m_session.ModelFamily());
  if (kind == 0) return;
  std::lock_guard<std::mutex> g(m_csVideo);
  // Channels above 15 are ignored, and existing threads are kept, so a second call only fills the
  // gaps.
  for (int c = 0; c < channels && c < 16; ++c)
    if (!m_pVideoThread[c])
      m_pVideoThread[c] = std::make_unique<CVideoThread>(this, display, c, mode, DecoderKind(kind),
                                                            CVideoThread::DecoderFactory{}, *m_pWorkerThreads);
}

bool CLiveDecoders::QueueFrame(const FrameInfo& info, const NetHeader& h, const uint8_t* frame, size_t n) {
  // Masking to 0..15 keeps any descriptor's channel inside the table.
  const int channel = info.channel & 15;
  std::lock_guard<std::mutex> g(m_csVideo);
  CVideoThread* t = m_pVideoThread[channel].get();
  if (!t) return false;
  // The message's last word is the frame's time.
  t->Append(t->MakeItem(info, h.word[3], frame, n));
  return true;
}

void CLiveDecoders::StopVideoThreads() {
  std::unique_ptr<CVideoThread> gone[16];
  {
    std::lock_guard<std::mutex> g(m_csVideo);
    for (int c = 0; c < 16; ++c) gone[c] = std::move(m_pVideoThread[c]);
  }
  // Outside the lock: the receive thread finds no thread any more and
  // queues nothing, while these drain and end, all at the same time.
  for (auto& t : gone)
    if (t) t->WaitDrained();
  // Stop requests go out only after every thread has drained; the threads are deleted when `gone`
  // leaves scope.
  for (auto& t : gone)
    if (t) t->RequestStop();
  for (auto& t : gone)
    if (t) t->DestroyWindow(false);
}

void CLiveDecoders::RestartDecoders() {
  bool had[16] = {};
  std::unique_ptr<CVideoThread> gone[16];
  {
    std::lock_guard<std::mutex> g(m_csVideo);
    for (int c = 0; c < 16; ++c) {
      // Only channels that had a thread get one back. Unlike StopVideoThreads, nothing waits here
      // for queued frames to drain.
      had[c] = m_pVideoThread[c] != nullptr;
      gone[c] = std::move(m_pVideoThread[c]);
    }
  }
  for (auto& t : gone)
    if (t) t->RequestStop();
  for (auto& t : gone)
    if (t) t->DestroyWindow(false);
  IVideoDisplay* display = m_owner->LiveDisplay();
  // Restarted threads always use the live display mode, even if playback made them in another
  // mode.
  const int kind = DecoderKindFor(kDisplayLive, true, m_session.ModelFamily());
  // Without a display or a decoder kind, the stopped channels stay without threads.
  if (!display || kind == 0) return;
  std::lock_guard<std::mutex> g(m_csVideo);
  // A thread made in the meantime by MakeVideoThreads is kept rather than replaced.
  for (int c = 0; c < 16; ++c)
    if (had[c] && !m_pVideoThread[c])
      m_pVideoThread[c] = std::make_unique<CVideoThread>(this, display, c, kDisplayLive, DecoderKind(kind),
                                                            CVideoThread::DecoderFactory{}, *m_pWorkerThreads);
}

bool CLiveDecoders::HasVideoThread(int channel) {
  if (channel < 0 || channel > 15) return false;
  std::lock_guard<std::mutex> g(m_csVideo);
  return m_pVideoThread[channel] != nullptr;
}

bool CLiveDecoders::IsDropped(int channel) { return IsLiveFrameDropped(m_session, channel); }

bool CLiveDecoders::PlaybackTime(uint32_t* time) {
  *time = m_session.PlayTime();
  return true;
}

// The & 15 keeps any channel number inside the table.
uint8_t CLiveDecoders::DeinterlaceSetting(int channel) { return m_deinterlace[channel & 15].load(); }

void CLiveDecoders::PostPlainMessage(WPARAM which) {
  PostMessage(m_owner->NetOwnerWindow(), WM_PLAIN_MESSAGE_BOX, which);
}

uint16_t CLiveDecoders::LostWithThreads(uint32_t mask) {
  uint16_t drop = 0;
  {
    std::lock_guard<std::mutex> g(m_csVideo);
    for (int c = 0; c < 16; ++c)
      if (((mask >> (16 + c)) & 1) && m_pVideoThread[c]) drop |= uint16_t(1u << c);
  }
  return drop;
}

}  // namespace vidarc
