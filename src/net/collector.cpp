#include "net/collector.h"

#include <cstring>

namespace vidarc {

CCollector::Result CCollector::Finish(const NetHeader& h) {
  if (!h.IsLastFragment()) return kMore;
  if (m_overrun) {
    Reset();
    return kDropped;
  }
  return kComplete;
}

CCollector::Result CCollector::Take(int sock, const NetHeader& h, const std::atomic<bool>* stop) {
  size_t n = h.PayloadSize();
  if (m_overrun || n > m_capacity - m_fill) {
    m_overrun = true;
    if (!DrainBytes(sock, n, stop)) return kReadFailed;
    return Finish(h);
  }
  if (!LoopReceive(sock, m_buf.get() + m_fill, n, stop)) return kReadFailed;
  m_fill += n;
  return Finish(h);
}

CCollector::Result CCollector::Take(const NetHeader& h, const uint8_t* payload) {
  size_t n = h.PayloadSize();
  if (m_overrun || n > m_capacity - m_fill) {
    m_overrun = true;
    return Finish(h);
  }
  if (n) std::memcpy(m_buf.get() + m_fill, payload, n);
  m_fill += n;
  return Finish(h);
}

}  // namespace vidarc
