#pragma once
// Loads the configuration records written by hand under tests/data/config.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "config/configrecord.h"

namespace vidarc::test {

// The bytes of tests/data/config/<name>.hex; a test failure (and no bytes)
// when the file is missing or malformed.
std::vector<uint8_t> FixtureBytes(const std::string& name);
// The same, loaded into a record.
ConfigRecord FixtureRecord(const std::string& name);
std::string FixturePath(const std::string& name);

// `bytes` loaded into a record, as the connection hands one to the setup
// frame.
ConfigRecord RecordOf(const std::vector<uint8_t>& bytes);

// The bytes of `after` that differ from `before`, by offset (the new value).
// Both must have the same length; a length change is a test failure.
std::map<size_t, uint8_t> ChangedBytes(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after);
// The same against the bytes of a record (the one a frame gave back).
std::map<size_t, uint8_t> ChangedBytes(const std::vector<uint8_t>& before, const ConfigRecord& after);

}  // namespace vidarc::test
