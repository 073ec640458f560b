/*
 * Implements CLocalPlayHost. The player's reader hands frames to Queue, which wraps each one in an
 * item of its channel's CVideoThread, tagged with the decoder kind and a hold token. The token is
 * 0 for frames shown now and the reader's token for frames decoded ahead, which are first
 * announced to m_held so that the picture waits there. The readers' reports become WM_LOCAL_PLAYER
 * posts through Note. Time, slider position and marks are posted only when the atomic holding them
 * changes.
 */
#include "recordings/localplayhost.h"

#include "media/decode/videothread.h"
#include "util/bytes.h"

namespace vidarc {

namespace {
LPARAM NextHostId() {
  // A process-wide counter starting at 1 gives each host a distinct nonzero id.
  static std::atomic<LPARAM> next{1};
  return next++;
}
}  // namespace

CLocalPlayHost::CLocalPlayHost(LocalPlayHostSetup setup)
    : m_window(setup.window), m_id(NextHostId()), m_h264(setup.h264), m_mpeg4(setup.mpeg4), m_deinterlace(setup.deinterlace),
      m_watermark(setup.watermark), m_makeAudio(std::move(setup.makeAudio)), m_held(setup.display) {
  m_audioChannel = setup.audioChannel;
  // The first WatermarkMark of a channel posts for any mark other than -2.
  for (auto& m : m_marks) m = -2;
  // One decoding thread per channel; each starts on H.264 and follows the
  // codec its pictures ask for.
  for (int c = 0; c < 16; ++c)
    m_threads[size_t(c)] =
        std::make_unique<CVideoThread>(this, &m_held, c, kDisplayLocalPlay, kDecoderH264, setup.decoders);
}

CLocalPlayHost::~CLocalPlayHost() { StopDecoders(); }

void CLocalPlayHost::StopDecoders() {
  for (auto& t : m_threads)
    if (t) {
      // The decoding threads go before m_held is cleared, because they display into it.
      t->DestroyWindow(false);
      t.reset();
    }
  m_held.Clear();
}

void CLocalPlayHost::Note(LocalPlayerNote note, LPARAM value) { PostMessage(m_window, WM_LOCAL_PLAYER, note, value); }

void CLocalPlayHost::QueueFrame(const FrameInfo& info, const uint8_t* data, size_t n, RecCodec codec) {
  Queue(info, data, n, codec, 0);
}

void CLocalPlayHost::QueueAhead(const FrameInfo& info, const uint8_t* data, size_t n, RecCodec codec,
                                uint32_t token) {
  // A channel without a decoder gets no Expect, so no held picture waits on a token that will
  // never come.
  if (!m_threads[size_t(info.channel & 15)]) return;
  m_held.Expect(info.channel & 15, token);
  Queue(info, data, n, codec, token);
}

void CLocalPlayHost::Queue(const FrameInfo& info, const uint8_t* data, size_t n, RecCodec codec, uint32_t token) {
  CVideoThread* t = m_threads[size_t(info.channel & 15)].get();
  if (!t) return;
  auto item = t->MakeItem(info, info.timeSec, data, n);
  // Every codec other than MPEG-4 goes to the H.264 decoder.
  item->codec = uint8_t(codec == RecCodec::kMpeg4 ? kDecoderMpeg4 : kDecoderH264);
  item->hold = token;
  t->Append(std::move(item));
}

int CLocalPlayHost::QueuedFrames(int channel) {
  const CVideoThread* t = m_threads[size_t(channel & 15)].get();
  return t ? int(t->QueuedCount()) : 0;
}

void CLocalPlayHost::PlayTime(int32_t t) {
  // exchange returns the previous value, so a second PlayTime(100) in a row posts nothing.
  if (m_playTime.exchange(t) != t) Note(kNoteTime, LPARAM(t));
}

void CLocalPlayHost::SliderRange(int32_t range) { Note(kNoteRange, LPARAM(range)); }

void CLocalPlayHost::SliderPos(int32_t pos) {
  if (m_pos.exchange(pos) != pos) Note(kNotePos, LPARAM(pos));
}

void CLocalPlayHost::NodeOpened(uint16_t videoMask) { Note(kNoteNode, LPARAM(videoMask)); }

void CLocalPlayHost::WatermarkMark(int channel, int mark) {
  // For example, channel 3 with mark 0 posts 3<<8|1 = 769, and mark -1 posts 768.
  if (m_marks[size_t(channel & 15)].exchange(mark) != mark) Note(kNoteMark, LPARAM((channel & 15) << 8 | (mark + 1)));
}

// For example, host 2, state 5, speed -3 packs to 2<<16 | 5<<8 | 125 = 132477.
void CLocalPlayHost::PlayerState(int state, int speed) { Note(kNoteState, PackPlayerState(m_id, state, speed)); }
void CLocalPlayHost::ReaderPaused() { Note(kNotePaused, 0); }
// The host id lets the window ignore an end reported by a host it has since replaced.
void CLocalPlayHost::ReaderEnded() { Note(kNoteEnded, m_id); }

std::unique_ptr<ILiveAudioSink> CLocalPlayHost::MakeAudioOutput() { return m_makeAudio ? m_makeAudio() : nullptr; }

void CLocalPlayHost::PostPlainMessage(WPARAM which) { PostMessage(m_window, WM_PLAIN_MESSAGE_BOX, which, 0); }

}  // namespace vidarc
