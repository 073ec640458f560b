#pragma once
// What an operation-log record says about a change on the recorder, as the
// detail views show it: the detail list's rows (the record's own row, an
// empty row, then one formatter per sub-type), the old and new weekly tables
// of the schedule view and the old and new motion masks of the region view.
//
// Every value is read inside the record's 256-byte block. A code past the
// end of its text table shows its number instead of a text.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "search/logrecords.h"
#include "search/logrows.h"

namespace vidarc {

struct LogDetailList {
  std::vector<LogRow> rows;
  // Sub-type 17 of the motion page with a changed mask: the Region button.
  bool showRegion = false;
};

// The detail list of a record opened with that sub-type. Sub-types without
// a formatter (15, 20 and any other) give the record's row and the empty
// row only.
LogDetailList BuildLogDetailList(const RemoteLogRecord& r, int subType, int dateFormat, const LogTextLookup& text);

// The text of a profile code word (its low 24 bits as eight 3-bit codes):
// four slot words joined by "+ ", text 5243 when all four are empty.
QString FormatProfileCodes(uint32_t word, const LogTextLookup& text);

// The schedule view's tables: 168 cells, day d (0-6) and hour h at d x 24 + h.
constexpr int kScheduleCellCount = 168;
using ScheduleTable = std::array<uint8_t, kScheduleCellCount>;
// Mode 0 (sub-type 15): on/off bits, least significant first, from 21 bytes
// at 88 (old) or 120 (new). Mode 1 (sub-type 20): 4-bit values, low nibble
// first, from 84 bytes at 40 (old) or 124 (new). Any other mode reads as 0.
ScheduleTable UnpackScheduleTable(const RemoteLogRecord& r, int mode, bool newTable);
// The largest value a cell shows: 8 in mode 1, 1 otherwise.
uint8_t LimitScheduleValue(int mode, uint8_t value);

// The region view's grids: 9 rows of 11 cells, row r and column c at
// 11r + c, from the 13 mask bytes at 93 (old) or 124 (new), least
// significant bit first; the five high bits of the last byte are not cells.
constexpr int kRegionColumns = 11;
constexpr int kRegionRows = 9;
constexpr int kRegionCellCount = kRegionColumns * kRegionRows;
using RegionGrid = std::array<uint8_t, kRegionCellCount>;
RegionGrid UnpackRegionGrid(const RemoteLogRecord& r, bool newMask);
// The channel (0-15) whose picture the region view shows: the record's
// camera number minus one for cameras 1-16, else channel 0.
int RegionChannel(uint32_t camInfo);

}  // namespace vidarc
