/*
 * Keeps the frames sent ahead in a deque, oldest first, with per-channel counts and a byte total
 * that Count keeps in step on every push and pop. Send hands each frame to the sink under a fresh
 * token. The reader then settles the oldest one with Take followed by Show or Drop, and LeadMs
 * measures how far the kept frames reach past the picture shown.
 */
#include "recordings/readahead.h"

#include <algorithm>

namespace vidarc {

void CReadAhead::Send(const FrameInfo& info, uint32_t at, int mark, bool decodable, const uint8_t* data, size_t n,
                      RecCodec codec) {
  Frame f;
  f.info = info;
  f.at = at;
  f.mark = mark;
  f.decodable = decodable;
  f.bytes = n;
  // Tokens wrap, and the sink's contract says a token is never 0, so 0 is skipped: after
  // 0xFFFFFFFF comes 1.
  if (++m_nextToken == 0) ++m_nextToken;
  f.token = m_nextToken;
  m_frames.push_back(f);
  Count(f, true);
  m_pSink->QueueAhead(info, data, n, codec, f.token);
}

CReadAhead::Frame CReadAhead::Take() {
  Frame f = m_frames.front();
  m_frames.pop_front();
  Count(f, false);
  return f;
}

void CReadAhead::Count(const Frame& frame, bool in) {
  // Masking with 15 folds any channel onto the 16 counters, the same folding HasRoom uses, so a
  // frame counted in is always counted out of the same slot.
  size_t& n = m_perChannel[frame.info.channel & 15];
  if (in) {
    ++n;
    m_bytes += frame.bytes;
  } else {
    --n;
    m_bytes -= frame.bytes;
  }
}

bool CReadAhead::HasRoom(int channel, size_t bytes) const {
  // With nothing kept a frame always fits, so one larger than kMaxBytes still goes ahead instead
  // of stalling the reader.
  if (m_frames.empty()) return true;
  return Kept(channel & 15) < kMaxFramesPerChannel && m_bytes + bytes <= kMaxBytes;
}

void CReadAhead::Show(const Frame& frame) {
  m_pSink->ShowQueued(frame.info.channel, frame.token, frame.info.timeSec);
}

void CReadAhead::Drop(const Frame& frame) { m_pSink->DropQueued(frame.info.channel, frame.token); }

void CReadAhead::DropAll() {
  while (!m_frames.empty()) Drop(Take());
}

namespace {
int64_t Ms(const FrameInfo& fi) { return int64_t(fi.timeSec) * 1000 + int64_t(fi.subSec >> 10); }
}  // namespace

int64_t CReadAhead::LeadMs(int64_t shownMs) const {
  if (m_frames.empty()) return 0;
  // Counted from the frame shown, kept near the oldest frame kept: a shown
  // time from before a seek or a gap neither stops the reading nor lets
  // it run on.
  const int64_t oldest = Ms(m_frames.front().info);
  // Example: oldest kept at 1000 ms and shown at 500 gives from = 850; newest at 1100 gives a lead
  // of 250.
  const int64_t from = std::clamp(shownMs, oldest - kAheadMs, oldest);
  return Ms(m_frames.back().info) - from;
}

}  // namespace vidarc
