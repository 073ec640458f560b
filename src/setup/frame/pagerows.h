#pragma once
// The rows that many setup pages share: one row per camera or sensor, each
// with a check box that joins it to a group, All Check and Return All, and
// On/Off button pairs that show a stored value by their looks.
//
// Group rule: a change made on row r goes to row r; when row r is ticked it
// also goes to every other ticked row. A change on an unticked row affects
// that row alone. Rows at or above the page's row count are never touched.
#include <cstdint>
#include <optional>
#include <vector>

namespace vidarc {

constexpr int kMaxPageRows = 16;
using RowMask = uint16_t;  // bit r: row r

// The rows a page shows: the recorder's channel count when it is 4, 8 or 16,
// 16 for any other count and when there is no recorder session (nullopt).
int PageRowCount(std::optional<uint8_t> channelNum);

// Rows of a mask, ascending.
std::vector<int> RowsOf(RowMask mask);

class TickRows {
 public:
  // `rows` is clamped to 0..16.
  explicit TickRows(int rows = kMaxPageRows);

  int Rows() const { return m_rows; }
  RowMask Mask() const { return m_ticks; }
  bool Ticked(int row) const;
  // Ticks or clears one row; rows outside the page are ignored.
  void SetTick(int row, bool ticked);
  // All Check: ticks rows 0 to Rows() - 1, or only those of `allowed`.
  void AllCheck(RowMask allowed = 0xFFFF);
  // Return All: clears every row.
  void ReturnAll() { m_ticks = 0; }
  // The rows a change on `row` reaches (empty for a row outside the page).
  RowMask GroupOf(int row) const;

 private:
  RowMask AllRows() const;
  int m_rows;
  RowMask m_ticks = 0;
};

// How an On/Off pair maps to stored values: the value that lights On (and
// that On writes) and the value Off writes. Every other stored value lights
// Off.
struct OnOffMapping {
  uint32_t onValue = 1;
  uint32_t offValue = 0;
};

// Looks of the pair's buttons (the skinned button's looks: 1 lit, 0 normal).
struct OnOffLooks {
  int on;
  int off;
  bool operator==(const OnOffLooks&) const = default;
};
OnOffLooks LooksFor(uint32_t stored, const OnOffMapping& map = {});

}  // namespace vidarc
