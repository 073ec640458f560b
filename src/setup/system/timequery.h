#pragma once
// The city clock's time query: the time protocol of RFC 868 over TCP. The
// server sends the seconds since 1900 as four big-endian bytes and closes.
// The query tries the time-server settings in order (the second only when
// the first does not resolve), reads until it has the four bytes, and gives
// up after 3 seconds in all. It blocks: run it off the user-interface
// thread and take its answer only while the page still waits for it.
#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "platform/tcplink.h"

namespace vidarc {

// The seconds from 1900 to 1970.
constexpr uint32_t kTimeProtocolEpoch = 2208988800u;
constexpr uint16_t kTimeProtocolPort = 37;
constexpr std::chrono::milliseconds kTimeQueryBudget{3000};

enum class TimeQueryStatus : int {
  kOk = 0,
  kNoHost = -1,         // no setting, or none that resolves
  kNoSocket = -2,
  kConnectFailed = -3,  // refused, unreachable or too slow
  kShortReply = -4,     // fewer than four bytes by the end of the time
  kBeforeEpoch = -5,    // an answer that names a time before 1970
};

// The status apart from the time, so that no time value can be taken for a
// failure.
struct TimeQueryResult {
  TimeQueryStatus status = TimeQueryStatus::kNoHost;
  int64_t unixTime = 0;  // seconds since 1970, when the status is kOk
  bool Ok() const { return status == TimeQueryStatus::kOk; }
};

// Four bytes of a reply as seconds since 1970; false for a reply of
// another length or a time before 1970.
bool ParseTimeReply(std::span<const uint8_t> reply, int64_t& unixTime);

// Where to ask: two host names in order and a port (settings of the
// client; an empty host is not asked).
struct TimeServerSettings {
  std::string hosts[2];
  uint16_t port = kTimeProtocolPort;
};
// The defaults, for settings that are not set (systemsettings.h).
TimeServerSettings DefaultTimeServerSettings();

TimeQueryResult GetNetworkTime(ITcpLink& link, const TimeServerSettings& settings,
                               std::chrono::milliseconds budget = kTimeQueryBudget);

// The answers of queries started from the user-interface thread: each query
// gets a ticket; only the answer of the latest query still awaited is taken,
// once. An answer that comes after a newer query started, or after the page
// closed, is dropped.
class TimeQueryTickets {
 public:
  uint32_t Begin() {
    m_awaited = true;
    return ++m_current;
  }
  bool Take(uint32_t ticket) {
    if (!m_awaited || ticket != m_current) return false;
    m_awaited = false;
    return true;
  }
  void Cancel() { m_awaited = false; }

 private:
  uint32_t m_current = 0;
  bool m_awaited = false;
};

}  // namespace vidarc
