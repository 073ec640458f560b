/*
 * Builds the inputs of the record page tests: zeroed buffers carrying a version and a video
 * standard, records loaded from them, expected-change maps and page contexts.
 */
#include "recordtestutil.h"

namespace vidarc::test {

std::vector<uint8_t> BlankBytes(uint8_t major, uint8_t minor, bool pal, size_t length) {
  std::vector<uint8_t> b(length, 0);
  // Each header byte is written only if the buffer reaches it, so a length of 0, 1 or 2 gives a
  // partial header and no out-of-range write.
  if (length > 0) b[0] = major;
  if (length > 1) b[1] = minor;
  if (length > 2) b[2] = pal ? 1 : 0;
  return b;
}

ConfigRecord Loaded(const std::vector<uint8_t>& bytes) {
  ConfigRecord r;
  r.Load(bytes.data(), bytes.size());
  return r;
}

void Expect(std::map<size_t, uint8_t>& want, size_t first, size_t count, uint8_t value) {
  for (size_t i = 0; i < count; ++i) want[first + i] = value;
}

PageContext Context(const ConfigRecord& record, std::optional<uint8_t> product, int rows) {
  PageContext c;
  c.facts = MakeSetupFacts(record.Version(), product);
  c.rows = rows;
  return c;
}

}  // namespace vidarc::test
