#pragma once
// What the System menu's page models share: places of controls as the views
// lay them out, the row strips some pages paint behind their rows, and the
// texts several of these pages use.
#include <cstdint>

namespace vidarc {

// A control of a page: its id and its place in page pixels.
struct ControlPlace {
  int id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ControlPlace&) const = default;
};

// A band painted behind a row: `bitmap` stretched over (left, top)-(right,
// bottom).
struct RowStrip {
  int bitmap = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const RowStrip&) const = default;
};

constexpr int kTextNone = 5243;
constexpr int kRowStripBitmap = 2360;
constexpr int kPlainPageBackground = 1751;  // with row strips behind the rows
constexpr int kRowsPageBackground = 1721;   // pages of one row per camera

}  // namespace vidarc
