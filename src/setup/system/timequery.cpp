/*
 * Fetches and decodes RFC 868 time. GetNetworkTime opens a TCP link to the first configured host
 * that resolves, reads the four-byte reply under one deadline, closes the link, and passes the
 * bytes to ParseTimeReply, which turns seconds since 1900 into seconds since 1970. Each failure
 * gets its own status, and unixTime is left at 0 unless the status is kOk.
 */
#include "setup/system/timequery.h"

#include <algorithm>

#include "util/bytes.h"

namespace vidarc {

bool ParseTimeReply(std::span<const uint8_t> reply, int64_t& unixTime) {
  if (reply.size() != 4) return false;
  const uint32_t since1900 = GetBE32(reply.data());
  // A value below the epoch would give a negative time. For example, 2208988860 becomes 60, which
  // is one minute past the start of 1970.
  if (since1900 < kTimeProtocolEpoch) return false;
  unixTime = int64_t(since1900) - int64_t(kTimeProtocolEpoch);
  return true;
}

TimeServerSettings DefaultTimeServerSettings() {
  TimeServerSettings s;
  s.hosts[0] = "time.nist.gov";
  s.hosts[1] = "time-a.nist.gov";
  return s;
}

TimeQueryResult GetNetworkTime(ITcpLink& link, const TimeServerSettings& settings,
                               std::chrono::milliseconds budget) {
  // Open and every Read get the same absolute time point, so the budget bounds the whole query
  // rather than each call.
  const LinkDeadline deadline = std::chrono::steady_clock::now() + budget;
  TimeQueryResult result;
  TcpOpenResult opened = TcpOpenResult::kNoHost;
  for (const std::string& host : settings.hosts) {
    if (host.empty()) continue;
    opened = link.Open(host, settings.port, deadline);
    // Only kNoHost moves on to the next host. A host that resolves but fails ends the loop with
    // that result. If every host is empty, the result stays kNoHost.
    if (opened != TcpOpenResult::kNoHost) break;
  }
  switch (opened) {
    case TcpOpenResult::kOk:
      break;
    case TcpOpenResult::kNoHost:
      result.status = TimeQueryStatus::kNoHost;
      return result;
    case TcpOpenResult::kNoSocket:
      result.status = TimeQueryStatus::kNoSocket;
      return result;
    case TcpOpenResult::kConnectFailed:
      link.Close();
      result.status = TimeQueryStatus::kConnectFailed;
      return result;
  }
  uint8_t reply[4];
  size_t got = 0;
  while (got < sizeof reply) {
    const int n = link.Read(reply + got, sizeof reply - got, deadline);
    // A zero or negative read ends the loop with whatever has arrived so far.
    if (n <= 0) break;
    // The min keeps got at or below four, even if Read reports more bytes than it was asked for.
    got += std::min(size_t(n), sizeof reply - got);
  }
  link.Close();
  if (got < sizeof reply) {
    result.status = TimeQueryStatus::kShortReply;
    return result;
  }
  if (!ParseTimeReply(reply, result.unixTime)) {
    result.status = TimeQueryStatus::kBeforeEpoch;
    result.unixTime = 0;
    return result;
  }
  result.status = TimeQueryStatus::kOk;
  return result;
}

}  // namespace vidarc
