#pragma once
// Where the local player's picture reader stands: the node being played,
// its set (each set file opened once) and segment, and the record to read
// next; and the reads of one record there, none outside the segment.
//
// Threads: the player's picture reader alone.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/recformat.h"
#include "recordings/playlist.h"
#include "recordings/recset.h"
#include "util/frameinfo.h"

namespace vidarc {

// A record read at the cursor: its header and frame information, and the
// record after it the way the reader goes.
struct PlayRecord {
  FrameRecordHeader h;
  FrameInfo fi{};
  uint32_t at = 0;
  uint32_t following = 0;
  bool more = false;
};

struct PlayCursor {
  std::map<std::string, std::unique_ptr<CRecSet>> sets;
  CRecSet* set = nullptr;
  const RecSegment* seg = nullptr;
  PlayNode* node = nullptr;
  uint32_t pos = 0;      // the record to read next
  bool atEnd = false;    // forward: no record left; backward: none before
  bool opened = false;
  RecStop stop;          // what opening a set asks between its stretches
  std::vector<uint8_t> data;  // the frame read last (ReadData)

  // Opens the node's set (once) and segment; false when it cannot be read.
  bool Open(PlayNode* n);
  // The same for any node, the cursor left where it is.
  bool SetOf(const PlayNode* n, CRecSet** set, const RecSegment** seg);
  uint32_t LastFrame() const;

  // The header of the record at the position; false when it cannot be read
  // or its data would not fit the record buffer.
  bool ReadHeader(FrameRecordHeader* h) const;
  // The record at the position, the position moved to the one after it the
  // way the reader goes; false when the turn is over (nothing readable,
  // which ends the node, or a frame of no valid size to pass over).
  bool ReadRecord(bool forward, PlayRecord* rec);
  // The record's data into `data`; false (the node ends there) when it
  // cannot be read.
  bool ReadData(PlayRecord& rec);
  // Where the record at `at` of the node being played lies in recorded
  // order (nodes in play order, records by offset).
  uint64_t PlaceOf(uint32_t at) const { return uint64_t(node->order) << 32 | at; }
};

}  // namespace vidarc
