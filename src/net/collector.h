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
  explicit CCollector(size_t capacity) : m_buf(new uint8_t[capacity]), m_capacity(capacity) {}

  // Reads the payload of `h` from the socket into the buffer.
  Result Take(int sock, const NetHeader& h, const std::atomic<bool>* stop = nullptr);
  // The same with bytes already in memory.
  Result Take(const NetHeader& h, const uint8_t* payload);

  const uint8_t* Data() const { return m_buf.get(); }
  size_t Size() const { return m_fill; }
  size_t Capacity() const { return m_capacity; }
  // Starts a new message (after the caller worked on a complete one).
  void Reset() { m_fill = 0; m_overrun = false; }

 private:
  Result Finish(const NetHeader& h);
  std::unique_ptr<uint8_t[]> m_buf;
  size_t m_capacity;
  size_t m_fill = 0;
  bool m_overrun = false;
};

}  // namespace vidarc
