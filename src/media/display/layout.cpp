/*
 * A fixed table of the 15 layout codes, each giving a grid size, its panes as cell ranges and a
 * page count per channel-count class, plus functions that map codes, pages, pane indexes and the
 * 16 positions onto each other and onto pixel rectangles. Codes 0, 6 and 14 page by rules of their
 * own; the rest show n consecutive positions per page for n panes.
 */
#include "media/display/layout.h"

#include <vector>

namespace vidarc {

namespace {

struct LayoutDef {
  int grid;
  std::vector<PaneCells> panes;
  int pages[3];  // up to 4 channels, 5 to 8, 9 to 16
};

std::vector<PaneCells> Row(int grid, int row) {
  std::vector<PaneCells> v;
  for (int c = 0; c < grid; ++c) v.push_back({c, c + 1, row, row + 1});
  return v;
}

// An n x n grid of single cells in row-major order, so pane index r * n + c is row r, column c.
std::vector<PaneCells> Grid(int n) {
  std::vector<PaneCells> v;
  for (int r = 0; r < n; ++r)
    for (auto& p : Row(n, r)) v.push_back(p);
  return v;
}

std::vector<PaneCells> Join(std::initializer_list<std::vector<PaneCells>> parts) {
  std::vector<PaneCells> v;
  for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// An entry's index is its layout code. Example: code 7 is two 2 x 2 panes above two rows of four,
// 10 panes, with pages 0, 0 and 2.
const std::vector<LayoutDef>& Layouts() {
  static const std::vector<LayoutDef> table = {
      /*0*/ {1, {{0, 1, 0, 1}}, {4, 8, 16}},
      /*1*/ {2, Grid(2), {1, 2, 4}},
      /*2*/ {3, {{0, 2, 0, 2}, {2, 3, 0, 1}, {2, 3, 1, 2}, {0, 1, 2, 3}, {1, 2, 2, 3}, {2, 3, 2, 3}}, {0, 2, 3}},
      /*3*/ {4, {{0, 2, 0, 2}, {2, 4, 0, 2}, {0, 2, 2, 4}, {2, 3, 2, 3}, {3, 4, 2, 3}, {2, 3, 3, 4}, {3, 4, 3, 4}},
             {0, 2, 3}},
      /*4*/ {4, {{0, 2, 0, 2}, {2, 4, 0, 2}, {0, 1, 2, 3}, {0, 1, 3, 4}, {1, 3, 2, 4}, {3, 4, 2, 3}, {3, 4, 3, 4}},
             {0, 2, 3}},
      /*5*/ {4,
             {{0, 3, 0, 3}, {3, 4, 0, 1}, {3, 4, 1, 2}, {3, 4, 2, 3}, {0, 1, 3, 4}, {1, 2, 3, 4}, {2, 3, 3, 4},
              {3, 4, 3, 4}},
             {0, 1, 2}},
      /*6*/ {3, Grid(3), {0, 1, 2}},
      /*7*/ {4, Join({{{0, 2, 0, 2}, {2, 4, 0, 2}}, Row(4, 2), Row(4, 3)}), {0, 0, 2}},
      /*8*/ {4,
             {{0, 2, 0, 2}, {2, 3, 0, 1}, {3, 4, 0, 1}, {2, 3, 1, 2}, {3, 4, 1, 2}, {0, 1, 2, 3}, {1, 2, 2, 3},
              {0, 1, 3, 4}, {1, 2, 3, 4}, {2, 4, 2, 4}},
             {0, 0, 2}},
      /*9*/ {4, Join({Row(4, 0), {{0, 2, 1, 3}, {2, 4, 1, 3}}, Row(4, 3)}), {0, 0, 2}},
      /*10*/ {4,
              {{0, 1, 0, 1}, {1, 2, 0, 1}, {0, 1, 1, 2}, {1, 2, 1, 2}, {2, 4, 0, 2}, {0, 1, 2, 3}, {0, 1, 3, 4},
               {1, 3, 2, 4}, {3, 4, 2, 3}, {3, 4, 3, 4}},
              {0, 0, 2}},
      /*11*/ {4,
              Join({{{0, 2, 0, 2}, {2, 3, 0, 1}, {3, 4, 0, 1}, {2, 3, 1, 2}, {3, 4, 1, 2}}, Row(4, 2), Row(4, 3)}),
              {0, 0, 2}},
      /*12*/ {4,
              Join({Row(4, 0), {{0, 2, 1, 3}, {2, 3, 1, 2}, {3, 4, 1, 2}, {2, 3, 2, 3}, {3, 4, 2, 3}}, Row(4, 3)}),
              {0, 0, 2}},
      /*13*/ {4,
              Join({Row(4, 0), {{0, 1, 1, 2}, {0, 1, 2, 3}, {1, 3, 1, 3}, {3, 4, 1, 2}, {3, 4, 2, 3}}, Row(4, 3)}),
              {0, 0, 2}},
      /*14*/ {4, Grid(4), {0, 0, 1}},
  };
  return table;
}

bool ValidCode(int code) { return code >= 0 && code < kLayoutCount; }

}  // namespace

int LayoutPaneCount(int code) { return ValidCode(code) ? int(Layouts()[code].panes.size()) : 0; }

int LayoutGrid(int code) { return ValidCode(code) ? Layouts()[code].grid : 0; }

PaneCells LayoutPane(int code, int paneIndex) {
  if (!ValidCode(code) || paneIndex < 0 || paneIndex >= LayoutPaneCount(code)) return {0, 0, 0, 0};
  return Layouts()[code].panes[paneIndex];
}

bool LayoutPagesForCount(int channelCount, int pages[kLayoutCount]) {
  int cls;
  if (channelCount <= 4) cls = 0;
  else if (channelCount <= 8) cls = 1;
  else if (channelCount <= 16) cls = 2;
  else return false;
  for (int c = 0; c < kLayoutCount; ++c) pages[c] = Layouts()[c].pages[cls];
  return true;
}

uint16_t LayoutPageMask(int code, int page, int channelCount) {
  if (!ValidCode(code) || page < 0) return 0;
  const int n = LayoutPaneCount(code);
  uint32_t mask = 0;
  // Code 14 shows all 16 positions on any page, whatever the channel count.
  if (code == 14) return 0xFFFF;
  if (code == 6) {
    // Code 6 has nine panes: page 0 shows positions 0 to 8 and every other page shows 7 to 15,
    // with no channel-count limit.
    const int first = page == 0 ? 0 : 7;
    for (int k = 0; k < n; ++k) mask |= 1u << (first + k);
    return uint16_t(mask);
  }
  // Codes 0, 1 and 5 keep positions beyond the channel count; the others drop them.
  const bool limited = code != 0 && code != 1 && code != 5;
  for (int k = 0; k < n; ++k) {
    const int pos = page * n + k;
    // Example: code 7, page 1, 12 channels gives positions 10 and 11; 12 to 15 fall to the limit
    // and 16 ends the loop.
    if (pos > 15) break;
    if (limited && pos >= channelCount) continue;
    mask |= 1u << pos;
  }
  return uint16_t(mask);
}

int LayoutPaintPosition(int code, int page, int paneIndex) {
  const int n = LayoutPaneCount(code);
  if (paneIndex < 0 || paneIndex >= n || page < 0) return -1;
  if (code == 14) return paneIndex;
  if (code == 0) return page <= 15 ? page : -1;
  if (code == 6 && page != 0) return 7 + paneIndex;
  // Example: code 3 has 7 panes, so page 2, index 3 would be 17, which gives -1.
  const int pos = page * n + paneIndex;
  return pos <= 15 ? pos : -1;
}

int LayoutPaneIndexOf(int code, int position, int page) {
  const int n = LayoutPaneCount(code);
  if (n == 0 || position < 0 || position > 15) return -1;
  if (code == 6) {
    if (position < 7) return position;
    // On page 0, positions 7 and 8 stay in the bottom row; on other pages they take indexes 0 and
    // 1.
    if (position <= 8) return page == 0 ? position : position - 7;
    // Positions 9 to 15 appear only on the second page, in pane indexes 2 to 8.
    return position - 7;
  }
  // Example: code 7, with 10 panes, puts position 12 in pane index 2.
  return position % n;
}

PaneRect LayoutPaneRect(int code, int paneIndex, int w, int h, int border) {
  const int n = LayoutGrid(code);
  if (n == 0 || paneIndex < 0 || paneIndex >= LayoutPaneCount(code)) return {};
  const PaneCells c = LayoutPane(code, paneIndex);
  // Integer cell sizes: the rounding remainder goes to the last row and column, whose far edge is
  // taken from the full size.
  const int cw = w / n, ch = h / n;
  auto edge = [&](int cell, int cellSize, int size, bool leading) {
    // Window edges are inset by twice the border and inner edges by one border on each side, so
    // neighbouring panes sit two borders apart.
    if (cell == 0) return 2 * border;
    if (cell == n) return size - 2 * border;
    const int g = cell * cellSize;
    return leading ? g + border : g - border;
  };
  // Example: code 1, 640 x 480, border 2, pane 3 (cells 1 to 2 both ways) gives left 322, right
  // 636, top 242, bottom 476.
  PaneRect r;
  r.left = edge(c.c0, cw, w, true);
  r.right = edge(c.c1, cw, w, false);
  r.top = edge(c.r0, ch, h, true);
  r.bottom = edge(c.r1, ch, h, false);
  return r;
}

}  // namespace vidarc
