/*
 * Gathers one command's fragments into a buffer that grows as needed; each Take appends a payload,
 * and Finish reports on the last fragment whether the message is whole or was dropped.
 */
#include "net/collector.h"

#include <algorithm>
#include <cstring>

#include "util/bytes.h"

namespace vidarc {

void CCollector::Reserve(size_t total) {
  if (total <= m_allocated) return;
  // Growth doubles but stops at the capacity: with capacity 200000 and 65536 allocated, a need of
  // 70000 gets 131072.
  const size_t step = std::max(kFirstBytes, m_allocated * 2);
  const size_t size = std::min(m_capacity, std::max(total, step));
  std::unique_ptr<uint8_t[]> buf(new uint8_t[size]);
  if (m_fill) std::memcpy(buf.get(), m_buf.get(), m_fill);
  // What the smaller buffer held is not left behind in freed memory.
  if (m_fill) SecureWipe(m_buf.get(), m_fill);
  m_buf = std::move(buf);
  m_allocated = size;
}

void CCollector::Wipe() {
  if (m_buf) SecureWipe(m_buf.get(), m_allocated);
  Reset();
}

CCollector::Result CCollector::Finish(const NetHeader& h) {
  if (!h.IsLastFragment()) return kMore;
  if (m_overrun) {
    // The overrun message is gone; clearing the flag lets the next message collect again.
    Reset();
    return kDropped;
  }
  return kComplete;
}

CCollector::Result CCollector::Take(int sock, const NetHeader& h, const std::atomic<bool>* stop, int timeoutMs) {
  size_t n = h.PayloadSize();
  // Capacity minus fill cannot wrap, as fill never exceeds capacity; once overrun, every later
  // fragment of the message is skipped as well.
  if (m_overrun || n > m_capacity - m_fill) {
    m_overrun = true;
    if (!DrainBytes(sock, n, stop, timeoutMs)) return kReadFailed;
    return Finish(h);
  }
  Reserve(m_fill + n);
  if (!LoopReceive(sock, m_buf.get() + m_fill, n, stop, timeoutMs)) return kReadFailed;
  m_fill += n;
  return Finish(h);
}

CCollector::Result CCollector::Take(const NetHeader& h, const uint8_t* payload) {
  size_t n = h.PayloadSize();
  if (m_overrun || n > m_capacity - m_fill) {
    m_overrun = true;
    return Finish(h);
  }
  if (n) {
    Reserve(m_fill + n);
    std::memcpy(m_buf.get() + m_fill, payload, n);
  }
  m_fill += n;
  return Finish(h);
}

}  // namespace vidarc
