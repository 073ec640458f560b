#pragma once
// Opening a file set: what its files say of it, read once. A set is taken
// when its .idx header carries the version magic and its tag names H.264 or
// MPEG-4; its segments come from the info block's count, or without one from
// the leading slots that hold index blocks; a closed file ends at its
// trailer, one without a trailer at its last whole record (CRecSet tells
// the rules in full).
#include <cstdint>
#include <string>
#include <vector>

#include "net/recformat.h"
#include "recordings/recsegment.h"

namespace vidarc {

// What a cold open reads first of an .idx: its header, info block and the
// first 255 index blocks.
constexpr uint64_t kRecHeadBytes = 64 * 1024;

enum class RecSetError {
  kNone = 0,
  kNoIndex,      // the .idx cannot be read or is shorter than its header
  kNoVideo,      // the .vid is missing or shorter than its header
  kBadVersion,   // the .idx header's magic is not the version magic
  kUnknownTag,   // neither tag
  kNoSegments,   // no segment with a readable frame
  kAbandoned,    // its RecStop held before it was read
};

// What opening found of a set.
struct RecSetLayout {
  RecCodec codec = RecCodec::kNone;
  uint32_t fileId = 0;     // the .idx header's id
  uint32_t nextId = 0;     // the .idx trailer's (0 without one)
  uint32_t openMark = 0;   // the writer's open sign in the .idx header
  bool idxClosed = false, vidClosed = false, audClosed = false;
  RecInfoBlock info;       // as stored (zero when absent)
  std::vector<RecSegment> segments;
  // Where the pairs end in the .idx, and the readable records in each data
  // file.
  uint32_t pairsEnd = kIndexPairsAt;
  uint32_t vidEnd = kDataRecordsAt;
  uint32_t audEnd = 0;
  // The offset and time of the last whole frame record (0 when none).
  uint32_t lastFrame = 0;
  uint32_t lastFrameTime = 0;
};

// Reads the layout of the set of these files (`idx` and `vid` may be null,
// which fails; `aud` null: no sound file) into `layout`, what it held from
// before cleared as it is found out; `identity` names the files on disk
// for the walks of the segments whose clock went back. kNone, or why the
// set is not readable (its segments then cleared).
RecSetError ReadSetLayout(const IRecSource* idx, const IRecSource* vid, const IRecSource* aud,
                          const std::string& identity, const RecOpenOptions& options, RecSetLayout& layout);

}  // namespace vidarc
