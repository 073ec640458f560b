/*
 * Random inputs and a write check for property tests that drive setup pages. RandomVersion and
 * both RandomRecordBytes overloads build records whose lengths and versions mix chosen cases with
 * arbitrary draws, and whose bytes are mostly 0, 1 or 2. WriteProblem compares the record before
 * and after one page action against that action's PageChange report. It returns an empty string
 * when every changed byte belongs to a reported, writable field holding a fitting value and no
 * hidden row moved; otherwise it describes the first problem found.
 */
#include "propertyrun.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace vidarc::test {

RecordVersion RandomVersion(std::mt19937& rng) {
  static const RecordVersion kVersions[] = {{0, 0}, {1, 9}, {2, 0}, {2, 7}, {3, 0},  {3, 8},
                                            {3, 13}, {3, 14}, {3, 19}, {3, 24}, {3, 29}, {9, 200}};
  // One draw in four is an arbitrary major and minor pair rather than a listed version.
  if (rng() % 4 == 0) return {uint8_t(rng()), uint8_t(rng())};
  return kVersions[rng() % std::size(kVersions)];
}

namespace {

// n bytes, mostly small values, with the version in bytes 0 and 1 (drawn
// after the bytes).
template <class PickVersion>
std::vector<uint8_t> RecordBytes(std::mt19937& rng, size_t n, PickVersion pickVersion) {
  std::vector<uint8_t> b(n);
  // About a third of the bytes take any value; the rest are 0, 1 or 2.
  for (auto& x : b) x = uint8_t(rng() % 3 == 0 ? rng() : rng() % 3);
  const RecordVersion v = pickVersion();
  // Records of 0 or 1 byte keep only the part of the version that fits.
  if (n > 0) b[0] = v.major;
  if (n > 1) b[1] = v.minor;
  return b;
}

}  // namespace

std::vector<uint8_t> RandomRecordBytes(std::mt19937& rng) {
  static const size_t kLengths[] = {0, 2, 100, 700, 4458, 10284, 64512, 70000};
  // A third of the records take any length below 12000; the rest come from the list, which
  // includes empty records and lengths above 64512.
  size_t n = rng() % 3 == 0 ? rng() % 12000 : kLengths[rng() % std::size(kLengths)];
  return RecordBytes(rng, n, [&] { return RandomVersion(rng); });
}

std::vector<uint8_t> RandomRecordBytes(std::mt19937& rng, std::span<const RecordVersion> versions,
                                       std::span<const size_t> lengths) {
  // An empty lengths list always falls back to a random length below 12000.
  const size_t n = rng() % 3 == 0 || lengths.empty() ? rng() % 12000 : lengths[rng() % lengths.size()];
  return RecordBytes(rng, n, [&] {
    // One draw in six, or every draw when the list is empty, takes an arbitrary version.
    return rng() % 6 == 0 || versions.empty() ? RecordVersion{uint8_t(rng()), uint8_t(rng())}
                                              : versions[rng() % versions.size()];
  });
}

static bool Unchanged(const std::vector<uint8_t>& before, const ConfigRecord& after, const FieldRef& w) {
  ConfigRecord opened;
  // The record is reloaded from the bytes as they were before, and the element is compared with
  // its value after; an element absent before counts as changed.
  opened.Load(before.data(), before.size());
  return opened.Present(w.field, w.index) && opened.Get(w.field, w.index) == after.Get(w.field, w.index);
}

std::string WriteProblem(const std::vector<uint8_t>& before, const ConfigRecord& after, const PageChange& change,
                         int rows) {
  return WriteProblem(before, after.Store(), after, change, rows);
}

std::string WriteProblem(const std::vector<uint8_t>& before, const std::vector<uint8_t>& bytes,
                         const ConfigRecord& after, const PageChange& change, int rows) {
  // Checked first, since the loop reads before at each index of bytes.
  if (bytes.size() != before.size()) return "the record changed its length";
  // Most actions change a few bytes or none: look only into the blocks that differ.
  constexpr size_t kBlock = 256;
  for (size_t at = 0; at < bytes.size(); ++at) {
    // At each 256-byte boundary, an equal block is skipped whole, e.g. 700 bytes make blocks at 0,
    // 256 and 512, the last one 188 bytes long.
    if (at % kBlock == 0) {
      const size_t n = std::min(kBlock, bytes.size() - at);
      if (std::memcmp(bytes.data() + at, before.data() + at, n) == 0) {
        // The loop's ++at then lands at the start of the next block.
        at += n - 1;
        continue;
      }
    }
    if (bytes[at] == before[at]) continue;
    if (at >= kConfigRecordMax) return "a byte past what the client keeps changed";
    FieldId id;
    int index;
    // FieldAt maps a byte offset to the field and element that cover it; a changed byte belonging
    // to no field is a problem.
    if (!FieldAt(at, id, index)) return "byte " + std::to_string(at) + " outside every field changed";
    const FieldRef ref{id, index};
    if (std::find(change.written.begin(), change.written.end(), ref) == change.written.end())
      return "byte " + std::to_string(at) + " of " + Field(id).name + "[" + std::to_string(index) +
             "] changed unreported";
  }
  // Each reported write must be a present element of a field that some page owns, and must hold a
  // fitting value.
  for (const FieldRef& w : change.written) {
    const FieldDef& f = Field(w.field);
    if (!after.Present(w.field, w.index)) return std::string("an absent element of ") + f.name + " reported written";
    if (f.owner == SetupSlot::kNoPage) return std::string("a read-only field written: ") + f.name;
    if (f.type == FieldType::kText || f.type == FieldType::kTextFull) {
      // kText keeps one byte for a terminating zero, so a 32-byte field takes at most 31
      // characters, while kTextFull may fill every byte.
      if (after.GetText(w.field, w.index).size() > size_t(f.width) - (f.type == FieldType::kText ? 1 : 0))
        return std::string("a text too long for ") + f.name;
    } else if (!IsLegal(w.field, after.Get(w.field, w.index)) && !Unchanged(before, after, w)) {
      // A page may put back a value as the record held it, legal or not.
      return std::string("an illegal value in ") + f.name + ": " + std::to_string(after.Get(w.field, w.index));
    }
  }
  // Keeps bits 0 to rows minus 1, with rows clamped to 0 to kMaxPageRows; e.g. rows 3 gives mask
  // 0b111, so any reported row from 3 up fails.
  if (change.rows & ~RowMask((1u << std::clamp(rows, 0, kMaxPageRows)) - 1)) return "a hidden row changed";
  // An empty string means no problem was found.
  return {};
}

}  // namespace vidarc::test
