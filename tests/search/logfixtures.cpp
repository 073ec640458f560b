/*
 * Loads the hand-written log and status fixtures from sparse hex files under VIDARC_TEST_DATA and
 * wraps log bytes in RemoteLogRecord. It can also join the records named in reply.list into one
 * whole-log reply. A load failure is reported with ADD_FAILURE and returns empty bytes, so the
 * calling test keeps running and fails on its own checks.
 */
#include "logfixtures.h"

#include <gtest/gtest.h>

#include <fstream>

#include "sparsehex.h"

namespace vidarc::test {

std::vector<uint8_t> DataBytes(const std::string& folder, const std::string& name) {
  std::vector<uint8_t> bytes;
  std::string error;
  const std::string path = std::string(VIDARC_TEST_DATA) + "/" + folder + "/" + name + ".hex";
  if (!sim::LoadSparseHexFile(path, bytes, error)) {
    ADD_FAILURE() << path << ": " << error;
    return {};
  }
  return bytes;
}

std::vector<uint8_t> LogRecordBytes(const std::string& name) { return DataBytes("logs", name); }

RemoteLogRecord LogRecord(const std::string& name) {
  const std::vector<uint8_t> b = LogRecordBytes(name);
  return RemoteLogRecord(b.data(), b.size());
}

std::vector<std::string> WholeLogNames() {
  std::ifstream in(std::string(VIDARC_TEST_DATA) + "/logs/reply.list");
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') names.push_back(line);
  if (names.empty()) ADD_FAILURE() << "tests/data/logs/reply.list is missing or empty";
  return names;
}

std::vector<uint8_t> WholeLogReply() {
  std::vector<uint8_t> out;
  for (const std::string& name : WholeLogNames()) {
    const std::vector<uint8_t> b = LogRecordBytes(name);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

std::vector<uint8_t> StatusReply(const std::string& name) { return DataBytes("status", name); }

// Each id is printed in decimal after "T", for example 5604 becomes "T5604".
QString FakeText(uint32_t id) { return QStringLiteral("T%1").arg(id); }

}  // namespace vidarc::test
