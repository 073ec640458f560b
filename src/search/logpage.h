#pragma once
// The printed page of a log list, in twips (1/1440 inch) with y growing
// upwards from the top of the printable area, so that everything on the page
// lies at negative y: a framed title, up to 33 rows of five framed cells and
// a centred footer. The remote log panels and the local log panel differ
// only in the title's frame and the column edges.
#include <array>
#include <QString>

namespace vidarc {

struct TwipsRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const TwipsRect&) const = default;
};

struct LogPageLayout {
  TwipsRect title;
  std::array<int, 6> columnEdges;  // x of the five cells' left edges and the last right edge
};

constexpr LogPageLayout kRemoteLogPageLayout{{3200, -900, 8200, -1400}, {400, 1150, 3300, 5150, 6300, 11000}};
constexpr LogPageLayout kLocalLogPageLayout{{3700, -900, 7700, -1400}, {400, 1100, 3700, 6800, 8100, 10800}};

constexpr int kLogRowsPerPage = 33;
constexpr int kLogFirstRowTop = -1800;
constexpr int kLogRowHeight = 400;
constexpr TwipsRect kLogFooterRect{5000, -15500, 7000, -15700};

// Character heights and weights of the three fonts.
constexpr int kLogTitleFontTwips = 400, kLogTitleFontWeight = 700;
constexpr int kLogRowFontTwips = 200, kLogRowFontWeight = 400;
constexpr int kLogFooterFontTwips = 200, kLogFooterFontWeight = 400;
constexpr int kLogPrintPenTwips = 5;

// Pages for a number of rows (33 a page; none for no rows).
int LogPageCount(int rows);
// The cell of row slot 0-32 and column 0-4.
TwipsRect LogCellRect(const LogPageLayout& layout, int slot, int column);
// "- page / pages -".
QString LogPageFooter(int page, int pages);

}  // namespace vidarc
