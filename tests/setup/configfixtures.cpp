/*
 * Loads the hand-written fixture records and compares record bytes for the tests. FixtureBytes
 * reads a sparse hex file from the fixture directory fixed at build time, FixtureRecord loads
 * those bytes into a ConfigRecord, and ChangedBytes maps each differing offset to its new value.
 */
#include "configfixtures.h"

#include <gtest/gtest.h>

#include "sparsehex.h"

namespace vidarc::test {

std::string FixturePath(const std::string& name) { return std::string(VIDARC_CONFIG_FIXTURES) + "/" + name + ".hex"; }

std::vector<uint8_t> FixtureBytes(const std::string& name) {
  std::vector<uint8_t> bytes;
  std::string error;
  // A missing or malformed file is a non-fatal test failure; the empty vector returned lets the
  // test go on with a zero-length record.
  if (!sim::LoadSparseHexFile(FixturePath(name), bytes, error)) {
    ADD_FAILURE() << error;
    return {};
  }
  return bytes;
}

ConfigRecord FixtureRecord(const std::string& name) { return RecordOf(FixtureBytes(name)); }

ConfigRecord RecordOf(const std::vector<uint8_t>& bytes) {
  ConfigRecord r;
  r.Load(bytes.data(), bytes.size());
  return r;
}

std::map<size_t, uint8_t> ChangedBytes(const std::vector<uint8_t>& before, const ConfigRecord& after) {
  return ChangedBytes(before, after.Store());
}

std::map<size_t, uint8_t> ChangedBytes(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
  std::map<size_t, uint8_t> changed;
  // Records never change length through a page edit, so any difference in size is reported as a
  // failure and no offsets are compared.
  if (before.size() != after.size()) {
    ADD_FAILURE() << "the record's length changed from " << before.size() << " to " << after.size();
    return changed;
  }
  for (size_t i = 0; i < after.size(); ++i)
    if (before[i] != after[i]) changed[i] = after[i];
  return changed;
}

}  // namespace vidarc::test
