#pragma once
// The recorder's log records, status replies and a text table for the log
// tests. The records are written by hand under tests/data/logs, the status
// replies under tests/data/status.
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "search/logrecords.h"

namespace vidarc::test {

// The bytes of tests/data/<folder>/<name>.hex; a test failure (and no
// bytes) when the file is missing or malformed.
std::vector<uint8_t> DataBytes(const std::string& folder, const std::string& name);
std::vector<uint8_t> LogRecordBytes(const std::string& name);
RemoteLogRecord LogRecord(const std::string& name);
// The names of tests/data/logs/reply.list, in order.
std::vector<std::string> WholeLogNames();
// Those records one after the other: the whole log as one reply.
std::vector<uint8_t> WholeLogReply();
std::vector<uint8_t> StatusReply(const std::string& name);

// The texts of the resource pack stand in as "T<id>", so that a test sees
// which text was picked.
QString FakeText(uint32_t id);

}  // namespace vidarc::test
