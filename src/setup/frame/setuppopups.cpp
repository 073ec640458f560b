/*
 * Computes what the popups need as plain arithmetic over fixed pixel constants, so the popup
 * windows only copy results onto widgets. Placement takes screen rectangles; the pick list
 * functions take the PickListLayout that PlanPickList returns together with a first-row index, and
 * recompute the entry under each visible label on every call. NumberEntryModel and SliderBoxModel
 * hold the only popup state, change it through their event methods and hand it over through
 * Finish.
 */
#include "setup/frame/setuppopups.h"

#include <algorithm>
#include <charconv>

namespace vidarc {

PopupPoint PlacePopup(const PopupRect& anchor, PopupPoint click, int width, int height, const PopupRect& screen) {
  // Example: anchor x 100, click x 30 and width 200 give x 100 + 30 - 100 + 1 = 31, so the popup's
  // middle falls one pixel right of the click.
  PopupPoint p{anchor.x + click.x - width / 2 + 1, anchor.y + click.y + 1};
  // Right and bottom edges first, so that a popup larger than the screen
  // keeps its left and top edges on it.
  p.x = std::max(std::min(p.x, screen.x + screen.width - width), screen.x);
  // Example: a screen 768 high at y 0 and a popup 100 high wanted at y 700 moves it up to y 668.
  p.y = std::max(std::min(p.y, screen.y + screen.height - height), screen.y);
  return p;
}

// ---- Pick list --------------------------------------------------------------

int ClampPickCount(int count) { return std::clamp(count, 1, kPickListMaxTexts); }

PickListLayout PlanPickList(int count, int width, bool grid) {
  PickListLayout l;
  l.count = ClampPickCount(count);
  l.grid = grid;
  l.width = width;
  // Grid rows round up: 10 texts make 3 rows of four, the last holding two.
  l.rows = grid ? (l.count + kPickListGridColumns - 1) / kPickListGridColumns : l.count;
  // Example: 40 texts in one column give 31 visible rows, so the list scrolls; 40 texts as a grid
  // make 10 rows with 8 shown.
  l.visibleRows = std::min(l.rows, grid ? kPickListVisibleGridRows : kPickListVisibleRows);
  l.contentHeight = kPopupRowHeight * l.visibleRows;
  l.windowHeight = l.contentHeight + 2 * kPopupBorder;
  return l;
}

int ClampFirstRow(const PickListLayout& layout, int firstRow) {
  // The highest first row is rows - visibleRows, so the last rows fill the popup; with 10 rows and
  // 8 shown, firstRow stays within 0 to 2, and a list that fits always keeps 0.
  return std::clamp(firstRow, 0, layout.rows - layout.visibleRows);
}

int PickEntryAt(const PickListLayout& layout, int firstRow, int slot) {
  if (slot < 0) return -1;
  const int columns = layout.grid ? kPickListGridColumns : 1;
  const int row = slot / columns;
  if (row >= layout.visibleRows) return -1;
  // Example: grid, firstRow 2, slot 5 is shown row 1, column 1, giving entry (2 + 1) x 4 + 1 = 13;
  // a cell past the last text of the final row gives -1.
  const int entry = (ClampFirstRow(layout, firstRow) + row) * columns + slot % columns;
  return entry < layout.count ? entry : -1;
}

namespace {
// 13 pixels of the width go to the margin and the rest splits into four columns; width 413 gives
// cells of 100.
int GridCellWidth(int width) { return (width - 13) / kPickListGridColumns; }
}  // namespace

PopupRect PickLabelRect(const PickListLayout& layout, int slot) {
  const int w = layout.width;
  // One column: the label starts a quarter of the way in and is 5/8 of the width wide; width 200
  // gives x 50 and width 125.
  if (!layout.grid) return {w / 4, 9 + kPopupRowHeight * slot, 5 * w / 8, 14};
  const int k = GridCellWidth(w);
  const int c = slot % kPickListGridColumns, r = slot / kPickListGridColumns;
  // Cells stand k + 1 apart, one pixel between them, and a label is 16 pixels narrower than its
  // cell.
  return {13 + c * (k + 1), 9 + kPopupRowHeight * r, k - 16, 14};
}

PopupRect PickBandRect(const PickListLayout& layout, int slot) {
  const int w = layout.width;
  // A column band fills the width inside the border, one row high.
  if (!layout.grid) return {kPopupBorder, kPopupBorder + kPopupRowHeight * slot, w - 2 * kPopupBorder, kPopupRowHeight};
  const int k = GridCellWidth(w);
  const int c = slot % kPickListGridColumns, r = slot / kPickListGridColumns;
  return {c * (k + 1) + kPopupBorder, kPopupBorder + kPopupRowHeight * r, k, kPopupRowHeight};
}

// ---- Number entry ----------------------------------------------------------------

bool ParseDecimal(std::string_view text, long long& value) {
  // from_chars takes a leading minus but not a plus, so a plus is stripped here and must be
  // followed by a digit: "+" and "+-5" fail.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  }
  const char* first = text.data();
  const char* last = first + text.size();
  const auto [end, ec] = std::from_chars(first, last, value);
  // Requiring end == last rejects trailing characters such as "12a" or a space; a value beyond
  // long long ends with an error code and fails.
  return ec == std::errc() && end == last;
}

NumberEntryModel::NumberEntryModel(int minimum, int maximum, std::string_view text)
    : m_nMin(minimum), m_nMax(std::max(minimum, maximum)), m_nLastGood(minimum) {
  OnTextChanged(text);
}

std::string NumberEntryModel::OnTextChanged(std::string_view text) {
  long long v = 0;
  // v is a long long, so a number beyond int range fails the int bounds before the cast.
  if (ParseDecimal(text, v) && v >= m_nMin && v <= m_nMax) {
    m_nLastGood = int(v);
    return std::string(text);
  }
  // Rejected text, an empty edit included, is replaced by the last accepted value, so the edit
  // never keeps text outside the range.
  return Text();
}

PopupRect NumberEntryEditRect(int width) {
  return {kPopupBorder, kPopupBorder, width - 2 * kPopupBorder, kPopupRowHeight};
}

int NumberEntryHeight() { return kPopupRowHeight + 2 * kPopupBorder; }

// ---- Slider box ----------------------------------------------------------------

SliderBoxModel::SliderBoxModel(bool timeMode, int rows, const std::array<int, 3>& values)
    : m_bTimeMode(timeMode), m_nRows(timeMode ? std::clamp(rows, 1, 3) : 1), m_nResult(values) {
  // Time mode ranges are fixed; the results keep their starting values even outside them until a
  // row is moved.
  if (timeMode) {
    m_ranges = {SliderRange{0, 23}, SliderRange{0, 59}, SliderRange{0, 59}};
  } else {
    // A maximum below values[1] collapses the range to that one value. Example: values {7, 0, 5}
    // give range [0, 5], a shown position of 5 and a result of 7 until moved.
    m_ranges[0] = {values[1], std::max(values[1], values[2])};
  }
}

SliderRange SliderBoxModel::RangeOf(int row) const {
  // Rows outside the model give the empty range [0, 0].
  return row >= 0 && row < m_nRows ? m_ranges[size_t(row)] : SliderRange{};
}

int SliderBoxModel::Position(int row) const {
  if (row < 0 || row >= m_nRows) return 0;
  const SliderRange r = m_ranges[size_t(row)];
  // Only the shown position is clamped; the stored result stays as it was.
  return std::clamp(m_nResult[size_t(row)], r.lo, r.hi);
}

void SliderBoxModel::Move(int row, int position) {
  if (row < 0 || row >= m_nRows) return;
  const SliderRange r = m_ranges[size_t(row)];
  m_nResult[size_t(row)] = std::clamp(position, r.lo, r.hi);
}

void SliderBoxModel::StepDown() {
  // Time mode has no "-" and "+", so both steps do nothing there; a step starts from the clamped
  // position, not from a starting value outside the range.
  if (!m_bTimeMode) Move(0, Position(0) - 1);
}

void SliderBoxModel::StepUp() {
  if (!m_bTimeMode) Move(0, Position(0) + 1);
}

SliderBoxLayout PlanSliderBox(bool timeMode, int rows) {
  SliderBoxLayout l{};
  const int n = timeMode ? std::clamp(rows, 1, 3) : 1;
  // Example: time mode with 3 rows gives 3 x 21 + 10 = 73 pixels.
  l.windowHeight = kPopupRowHeight * n + 2 * kPopupBorder;
  for (int i = 0; i < n; ++i) {
    // Content rows start 9 pixels down, 4 inside the 5-pixel border.
    const int y = 9 + kPopupRowHeight * i;
    if (timeMode) {
      l.caption[i] = {18, y, 44, 14};
      l.valueLabel[i] = {313, y, 32, 14};
      l.trackbar[i] = {110, y + 1, 190, 9};
    } else {
      l.valueLabel[i] = {278, y, 37, 14};
      l.trackbar[i] = {40, y + 1, 190, 9};
    }
  }
  // The "-" and "+" labels stand either side of the single trackbar, which spans x 40 to 230.
  if (!timeMode) {
    l.minus = {20, 9, 20, 14};
    l.plus = {243, 9, 20, 14};
  }
  return l;
}

}  // namespace vidarc
