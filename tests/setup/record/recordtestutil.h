#pragma once
// Records for the record pages' tests: zeroed records of the client's whole
// size with a version and a standard, the bytes an action is expected to
// change (compared with test::ChangedBytes), and the page context.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "configfixtures.h"
#include "config/configrecord.h"
#include "setup/frame/pagemodel.h"

namespace vidarc::test {

// 64,512 zero bytes with the version and video standard given.
std::vector<uint8_t> BlankBytes(uint8_t major, uint8_t minor, bool pal = false, size_t length = kConfigRecordMax);
ConfigRecord Loaded(const std::vector<uint8_t>& bytes);
// Byte `first + i` = `value` for i < count, as a map of expected changes.
void Expect(std::map<size_t, uint8_t>& want, size_t first, size_t count, uint8_t value);
PageContext Context(const ConfigRecord& record, std::optional<uint8_t> product, int rows);

}  // namespace vidarc::test
