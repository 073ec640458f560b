/*
 * Derives page counts, cell rectangles and footer text for the printed log pages from the layout
 * constants.
 */
#include "search/logpage.h"

#include <algorithm>

namespace vidarc {

int LogPageCount(int rows) { return rows > 0 ? (rows + kLogRowsPerPage - 1) / kLogRowsPerPage : 0; }

TwipsRect LogCellRect(const LogPageLayout& layout, int slot, int column) {
  const int c = std::clamp(column, 0, 4);
  // Rows step down 400 twips each, so slot 2 spans -2600 to -3000.
  const int top = kLogFirstRowTop - kLogRowHeight * slot;
  return {layout.columnEdges[size_t(c)], top, layout.columnEdges[size_t(c) + 1], top - kLogRowHeight};
}

QString LogPageFooter(int page, int pages) { return QString::asprintf("- %d / %d -", page, pages); }

}  // namespace vidarc
