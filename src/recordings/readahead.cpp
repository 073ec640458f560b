#include "recordings/readahead.h"

#include "recordings/localplay.h"

namespace vidarc {

void CReadAhead::Send(const FrameInfo& info, uint32_t at, int mark, const uint8_t* data, size_t n, RecCodec codec) {
  Frame f;
  f.info = info;
  f.at = at;
  f.mark = mark;
  if (++m_nextToken == 0) ++m_nextToken;
  f.token = m_nextToken;
  m_frames.push_back(f);
  m_pSink->QueueAhead(info, data, n, codec, f.token);
}

CReadAhead::Frame CReadAhead::Take() {
  Frame f = m_frames.front();
  m_frames.pop_front();
  return f;
}

void CReadAhead::Show(const Frame& frame) { m_pSink->ShowQueued(frame.info.channel, frame.token); }

void CReadAhead::Drop(const Frame& frame) { m_pSink->DropQueued(frame.info.channel, frame.token); }

void CReadAhead::DropAll() {
  while (!m_frames.empty()) Drop(Take());
}

int64_t CReadAhead::LeadMs(int64_t shownMs) const {
  if (m_frames.empty()) return 0;
  const FrameInfo& newest = m_frames.back().info;
  return int64_t(newest.timeSec) * 1000 + int64_t(newest.subSec >> 10) - shownMs;
}

}  // namespace vidarc
