/*
 * Row counting and tick state for pages with one row per camera or sensor. TickRows keeps a
 * bitmask of ticked rows bounded by the page's row count, and GroupOf applies the group rule that
 * the shared row writes use.
 */
#include "setup/frame/pagerows.h"

#include <algorithm>

namespace vidarc {

int PageRowCount(std::optional<uint8_t> channelNum) {
  if (channelNum && (*channelNum == 4 || *channelNum == 8 || *channelNum == 16)) return *channelNum;
  return kMaxPageRows;
}

std::vector<int> RowsOf(RowMask mask) {
  std::vector<int> rows;
  for (int r = 0; r < kMaxPageRows; ++r)
    if (mask & (1u << r)) rows.push_back(r);
  return rows;
}

TickRows::TickRows(int rows) : m_rows(std::clamp(rows, 0, kMaxPageRows)) {}

// Shifting an unsigned 1 by up to 16 gives 0xFFFF for 16 rows and 0 for no rows.
RowMask TickRows::AllRows() const { return RowMask((1u << m_rows) - 1); }

bool TickRows::Ticked(int row) const { return row >= 0 && row < m_rows && (m_ticks & (1u << row)); }

void TickRows::SetTick(int row, bool ticked) {
  if (row < 0 || row >= m_rows) return;
  if (ticked) {
    m_ticks = RowMask(m_ticks | (1u << row));
  } else {
    m_ticks = RowMask(m_ticks & ~(1u << row));
  }
}

void TickRows::AllCheck(RowMask allowed) { m_ticks = RowMask(AllRows() & allowed); }

RowMask TickRows::GroupOf(int row) const {
  if (row < 0 || row >= m_rows) return 0;
  const RowMask own = RowMask(1u << row);
  // A ticked row reaches every ticked row. With ticks 0b1010, row 1 gives 0b1010, while row 2,
  // unticked, gives 0b0100.
  return Ticked(row) ? RowMask(own | (m_ticks & AllRows())) : own;
}

OnOffLooks LooksFor(uint32_t stored, const OnOffMapping& map) {
  // Only an exact onValue lights On; any other stored value lights Off.
  return stored == map.onValue ? OnOffLooks{1, 0} : OnOffLooks{0, 1};
}

}  // namespace vidarc
