#pragma once
// Shared by the property runs of the page models and by config_fuzz: random
// records as a recorder might send them, and the check every page action
// must pass. No test framework here, so that the fuzz build compiles it.
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "setup/frame/pagemodel.h"

namespace vidarc::test {

// A version a record may carry: the gates' versions, and now and then any.
RecordVersion RandomVersion(std::mt19937& rng);
// Bytes of a random length (0 up to past what the client keeps), mostly
// small values, with a random version in bytes 0 and 1.
std::vector<uint8_t> RandomRecordBytes(std::mt19937& rng);
// The same over the versions and lengths a page's property run aims at (now
// and then any version, and any length up to 12,000).
std::vector<uint8_t> RandomRecordBytes(std::mt19937& rng, std::span<const RecordVersion> versions,
                                       std::span<const size_t> lengths);

// What is wrong with a page action that turned `before` into `after`
// reporting `change`, or an empty string. The action may change only bytes
// of elements it reports, never past what the client keeps nor the length;
// it writes only present, writable elements, only legal values, and names no
// row past `rows`.
std::string WriteProblem(const std::vector<uint8_t>& before, const ConfigRecord& after, const PageChange& change,
                         int rows);
// The same with the record's bytes after the action already stored.
std::string WriteProblem(const std::vector<uint8_t>& before, const std::vector<uint8_t>& afterBytes,
                         const ConfigRecord& after, const PageChange& change, int rows);

}  // namespace vidarc::test
