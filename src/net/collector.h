#pragma once
// A collecting buffer for data that arrives as a run of fragments of one
// command, the last one flagged. It never writes beyond its capacity: a
// message that would overrun it is read to its end and dropped, so that the
// stream stays aligned.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "net/protocol.h"

namespace vidarc {

class CCollector {
 public:
  enum Result { kReadFailed, kMore, kComplete, kDropped };

  // The buffer is not cleared: only the bytes a message brought are read.
  // It is allocated as messages need it, in steps that double, up to the
  // capacity: a connection that never gets a large message never holds the
  // memory for one, and a new collector costs next to nothing.
  explicit CCollector(size_t capacity) : m_capacity(capacity) {}

  // Reads the payload of `h` from the socket into the buffer; a read gives
  // up after `timeoutMs`.
  Result Take(int sock, const NetHeader& h, const std::atomic<bool>* stop = nullptr,
              int timeoutMs = kReceiveTimeoutMs);
  // The same with bytes already in memory.
  Result Take(const NetHeader& h, const uint8_t* payload);

  const uint8_t* Data() const { return m_buf.get(); }
  size_t Size() const { return m_fill; }
  size_t Capacity() const { return m_capacity; }
  // Bytes allocated now (at most the capacity).
  size_t Allocated() const { return m_allocated; }
  // The first allocation (or the capacity when smaller).
  static constexpr size_t kFirstBytes = 65536;
  // Starts a new message (after the caller worked on a complete one).
  void Reset() { m_fill = 0; m_overrun = false; }
  // The same for a collector of secrets (the configuration record): every
  // byte it holds is zeroed first.
  void Wipe();

 private:
  Result Finish(const NetHeader& h);
  // Makes room for `total` bytes (no more than the capacity), keeping what
  // the buffer holds.
  void Reserve(size_t total);
  std::unique_ptr<uint8_t[]> m_buf;
  size_t m_capacity;
  size_t m_allocated = 0;
  size_t m_fill = 0;
  bool m_overrun = false;
};

}  // namespace vidarc
