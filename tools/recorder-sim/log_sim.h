#pragma once
// The simulated recorder's log and status: records of every type and
// sub-type, each operation entry with its change data, and the two forms of
// the status reply. They are the records written by hand under tests/data
// (built into the library), so that the recorder and the tests share one
// copy.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vidarc::sim {

struct LogRecordData {
  std::string name;            // its file name under tests/data/logs
  std::vector<uint8_t> bytes;  // 256 bytes as the recorder sends it
};

// The log's records in reply order (log_no 1 up).
const std::vector<LogRecordData>& SimLogRecords();

// The whole log as one LOG_INFO_ACK with records of `recordSize` bytes
// (bytes 4-7 rewritten): a longer record is padded with zeros, a shorter
// one cut. A size of 0 or under 24 gives the records cut to that size with
// the size word wherever it still fits.
std::vector<uint8_t> SimLogReply(size_t recordSize = 256);

// STATUS_INFO_ACK of 16 bytes (no extra disks) or 28 (four extra disks).
std::vector<uint8_t> SimStatusReply(bool extraDisks);

}  // namespace vidarc::sim
