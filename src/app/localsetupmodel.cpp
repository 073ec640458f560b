/*
 * Widget-free rules behind the setup dialog. PlanPickList turns a page's request into the popup's
 * screen rectangle, plus rectangles local to the popup for the nine frame pieces, each row's three
 * bitmaps and each label. RowsTakingValue and AudioBufferValue decide which rows the tick-row
 * pages write and with what value. GlobalRows, ChoiceTexts, GlobalValue and StoreGlobalChoice map
 * the Global page's row codes to choice lists and to bytes of the settings copy.
 */
#include "app/localsetupmodel.h"

#include <algorithm>

namespace vidarc {

// ---- Pick list ----

PickListPlan PlanPickList(const LocalPickListRequest& req, bool grid) {
  PickListPlan p;
  // Only as many choices as there are labels can be shown.
  const int count = std::clamp(req.count, 0, kPickListLabels);
  const int w = req.width;
  // In grid mode there are count/4 + 1 rows of 21 px: 6 choices give 2 rows and a height of 42. A
  // single column uses one row per choice.
  const int h = grid ? (count / 4 + 1) * kPickListRowHeight : count * kPickListRowHeight;
  const int b = kPickListBorder;
  p.shown = count;
  p.listHeight = h;
  // The popup is centred on the click and placed one pixel below it. With anchor.left 300, clickX
  // 40 and width 100, x = 300 + 40 - 50 + 1 = 291. The window's height adds the two borders to h.
  const int x = req.anchor.left + req.clickX - w / 2 + 1;
  const int y = req.anchor.top + req.clickY + 1;
  p.window = {x, y, x + w, y + h + 2 * b};

  // Frame rectangles are local to the popup: the corners are b by b, the edges fill the gaps
  // between them, and the centre is w - 2b wide and h high.
  p.frame[kFrameTopLeft] = {0, 0, b, b};
  p.frame[kFrameTop] = {b, 0, w - b, b};
  p.frame[kFrameTopRight] = {w - b, 0, w, b};
  p.frame[kFrameLeft] = {0, b, b, h + b};
  p.frame[kFrameCentre] = {b, b, w - b, h + b};
  p.frame[kFrameRight] = {w - b, b, w, h + b};
  p.frame[kFrameBottomLeft] = {0, h + b, b, h + 2 * b};
  p.frame[kFrameBottom] = {b, h + b, w - b, h + 2 * b};
  p.frame[kFrameBottomRight] = {w - b, h + b, w, h + 2 * b};

  // g is a grid column's width: with w = 100, g = 87/4 = 21, and column c starts at (g + 1) * c,
  // so column 2 starts at 44.
  const int g = (w - 13) / 4;
  for (int i = 0; i < count; ++i) {
    if (!grid) {
      // Row i starts 5 + 21i from the top, just inside the border. Its label sits 4 px lower,
      // starts at w/4 and is 5w/8 wide; with w = 100 the label spans 25 to 87.
      const int top = 5 + kPickListRowHeight * i;
      p.rows.push_back({EdgeRect{5, top, 10, top + 21}, EdgeRect{10, top, w - 11, top + 21},
                        EdgeRect{w - 11, top, w - 5, top + 21}});
      const int ly = 9 + kPickListRowHeight * i;
      p.labels.push_back({w / 4, ly, w / 4 + w * 5 / 8, ly + 14});
    } else {
      const int c = i % 4;
      const int top = 5 + kPickListRowHeight * (i / 4);
      const int x0 = (g + 1) * c;
      // In the grid, each row has a 5 px left cap, a middle up to g - 1 and a 6 px right cap. The
      // label starts 13 px into its column and is g - 16 wide.
      p.rows.push_back({EdgeRect{x0 + 5, top, x0 + 10, top + 21}, EdgeRect{x0 + 10, top, x0 + g - 1, top + 21},
                        EdgeRect{x0 + g - 1, top, x0 + g + 5, top + 21}});
      const int ly = 9 + kPickListRowHeight * (i / 4);
      p.labels.push_back({x0 + 13, ly, x0 + 13 + g - 16, ly + 14});
    }
  }
  return p;
}

// ---- Tick rows ----

std::vector<int> RowsTakingValue(const std::vector<bool>& ticked, int moved) {
  std::vector<int> rows;
  // An out-of-range row gives an empty list.
  if (moved < 0 || moved >= int(ticked.size())) return rows;
  rows.push_back(moved);
  // An unticked row changes alone. A ticked row comes first, then the other ticked rows in order:
  // ticks {T, F, T, T} with row 2 moved give {2, 0, 3}.
  if (!ticked[size_t(moved)]) return rows;
  for (int i = 0; i < int(ticked.size()); ++i)
    if (i != moved && ticked[size_t(i)]) rows.push_back(i);
  return rows;
}

// Slider positions 0 and 1 both become kMinAudioBuf; every other position is returned unchanged.
int AudioBufferValue(int sliderPos) { return sliderPos <= 1 ? kMinAudioBuf : sliderPos; }

// ---- Global page ----

const std::array<GlobalRow, 7>& GlobalRows() {
  // Row codes are not positions: code 3, the folder row, is listed last.
  static const std::array<GlobalRow, 7> rows = {{
      {0, 790, 5384, 9, 794, 198, 8, 150, ChoiceTable::kDrawMode, 100},
      {1, 791, 5385, 32, 795, 198, 31, 150, ChoiceTable::kDateFormat, 180},
      {2, 792, 5386, 55, 796, 198, 54, 150, ChoiceTable::kSnapshotFormat, 100},
      {4, 798, 6072, 78, 799, 198, 77, 150, ChoiceTable::kClock, 150},
      {5, 800, 5461, 101, 801, 198, 100, 150, ChoiceTable::kOffOn, 100},
      {6, 802, 6172, 124, 803, 198, 123, 150, ChoiceTable::kOffOn, 100},
      {3, 793, 5387, 147, 797, 160, 146, 230, ChoiceTable::kFolder, 0},
  }};
  return rows;
}

const GlobalRow* FindGlobalRow(int code) {
  // A linear search over the seven rows; an unknown code gives null.
  for (const GlobalRow& r : GlobalRows())
    if (r.code == code) return &r;
  return nullptr;
}

QStringList ChoiceTexts(ChoiceTable table, const std::function<QString(uint32_t)>& text) {
  // Only the date, clock and off/on tables fetch resource texts through `text`. The folder table
  // is empty. A value outside the enumerators falls through to the final empty list.
  switch (table) {
    case ChoiceTable::kDrawMode:
      return {QStringLiteral("YUV"), QStringLiteral("RGB")};
    case ChoiceTable::kDateFormat:
      return {text(5381), text(5382), text(5383)};
    case ChoiceTable::kSnapshotFormat:
      return {QStringLiteral("JPEG"), QStringLiteral("BMP"), QStringLiteral("TIF")};
    case ChoiceTable::kClock:
      return {text(6073), text(6074)};
    case ChoiceTable::kOffOn:
      return {text(5340), text(5344)};
    case ChoiceTable::kFolder:
      return {};
  }
  return {};
}

namespace {

// The copy's byte behind a row (const or not, as the copy is).
template <class Copy>
auto GlobalField(Copy& c, int code) -> decltype(&c.drawMode) {
  // The return type follows the constness of `c`, so one function serves both the reading and the
  // storing paths. Code 3 and unknown codes give null.
  switch (code) {
    case 0: return &c.drawMode;
    case 1: return &c.dateFormat;
    case 2: return &c.saveFormat;
    case 4: return &c.hourSystem;
    case 5: return &c.watermark;
    case 6: return &c.maxAlarm;
    default: return nullptr;
  }
}

}  // namespace

int GlobalValue(const LocalSettings& copy, int code) {
  const uint8_t* f = GlobalField(copy, code);
  return f ? int(*f) : -1;
}

QString ChoiceText(const QStringList& texts, int value) {
  return value >= 0 && value < texts.size() ? texts[value] : QString();
}

bool StoreGlobalChoice(LocalSettings& copy, int code, int index) {
  uint8_t* f = GlobalField(copy, code);
  const GlobalRow* row = FindGlobalRow(code);
  if (!f || !row) return false;
  // Only the table's size matters here, so the callback returns empty strings and no resource text
  // is looked up.
  const int size = int(ChoiceTexts(row->choices, [](uint32_t) { return QString(); }).size());
  if (index < 0 || index >= size) return false;
  *f = uint8_t(index);
  return true;
}

}  // namespace vidarc
