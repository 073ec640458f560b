/*
 * Turns built-in sparse hex texts into byte records and builds the log and status replies from
 * them. The log records are parsed once and kept for the process; each log reply resizes copies of
 * them.
 */
#include "log_sim.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "sparsehex.h"
#include "util/bytes.h"

namespace vidarc::sim {

extern const std::vector<std::pair<std::string_view, std::string_view>> kLogRecordHex;
extern const std::string_view kStatus16Hex, kStatus28Hex;

namespace {

std::vector<uint8_t> Parse(std::string_view name, std::string_view text) {
  std::vector<uint8_t> out;
  std::string error;
  if (!ParseSparseHex(text, out, error)) {
    // The records are built in: a mistake in one is a mistake of the build.
    std::fprintf(stderr, "recorder-sim: built-in record %.*s: %s\n", int(name.size()), name.data(), error.c_str());
    // A text that does not parse ends the program instead of serving a wrong record.
    std::abort();
  }
  return out;
}

}  // namespace

const std::vector<LogRecordData>& SimLogRecords() {
  // A function-local static is initialized once, even with concurrent callers.
  static const std::vector<LogRecordData> records = [] {
    std::vector<LogRecordData> out;
    for (const auto& [name, text] : kLogRecordHex) out.push_back({std::string(name), Parse(name, text)});
    return out;
  }();
  return records;
}

std::vector<uint8_t> SimLogReply(size_t recordSize) {
  std::vector<uint8_t> out;
  for (const LogRecordData& r : SimLogRecords()) {
    std::vector<uint8_t> rec = r.bytes;
    // A longer size pads with zeros, a shorter one cuts; recordSize 6 leaves no room for the size
    // word at bytes 4-7.
    rec.resize(recordSize, 0);
    if (recordSize >= 8) PutBE32(rec.data() + 4, uint32_t(recordSize));
    out.insert(out.end(), rec.begin(), rec.end());
  }
  return out;
}

std::vector<uint8_t> SimStatusReply(bool extraDisks) {
  // Parsed afresh on each call.
  return extraDisks ? Parse("status-28", kStatus28Hex) : Parse("status-16", kStatus16Hex);
}

}  // namespace vidarc::sim
