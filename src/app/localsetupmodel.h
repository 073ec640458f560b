#pragma once
// The rules of the local setup dialog, free of widgets: the pick list's
// request and geometry, the rows and choice tables of the Global page, and
// the tick-row rule of the Opacity, Audio buffer and Deinterlace pages.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/localsettings.h"

namespace vidarc {

// ---- Pick list ----

constexpr int kPickListLabels = 31;     // labels 790-820
constexpr int kPickListTexts = 100;
constexpr int kPickListRowHeight = 21;
constexpr int kPickListBorder = 5;

// A rectangle by its edges (right and bottom outside).
struct EdgeRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const EdgeRect&) const = default;
};

// What a page fills to open the pick list.
struct LocalPickListRequest {
  int count = 0;  // choices, 1 to 31
  char texts[kPickListTexts][260] = {};
  EdgeRect anchor;          // the clicked label, screen coordinates
  int clickX = 0, clickY = 0;  // where it was pressed, in the label
  int width = 0;            // the popup's width
};

// The nine frame pieces, in the order of their bitmaps 1710-1718.
enum PickFramePiece { kFrameTopLeft, kFrameTop, kFrameTopRight, kFrameLeft, kFrameCentre, kFrameRight,
                      kFrameBottomLeft, kFrameBottom, kFrameBottomRight, kFramePieces };

struct PickListPlan {
  EdgeRect window;      // screen coordinates
  int listHeight = 0;   // H: the rows without the borders
  int shown = 0;        // labels shown: the count cut to 0..31
  EdgeRect frame[kFramePieces];
  // Per shown choice: its label, and its row's left cap, middle and right cap.
  std::vector<EdgeRect> labels;
  std::vector<std::array<EdgeRect, 3>> rows;
};

// Size, place, frame and rows of the popup: one column, or four (grid). The
// popup hangs from the clicked point, centred on it.
PickListPlan PlanPickList(const LocalPickListRequest& req, bool grid);

// ---- Tick rows ----

// The rows that take a new value when row `moved` changes to it: the row
// itself, and when it is ticked every other ticked row.
std::vector<int> RowsTakingValue(const std::vector<bool>& ticked, int moved);
// An audio buffer slider never stores 0 or 1.
int AudioBufferValue(int sliderPos);

// ---- Global page ----

enum class ChoiceTable { kDrawMode, kDateFormat, kSnapshotFormat, kClock, kOffOn, kFolder };

struct GlobalRow {
  int code;          // the row code the page gives the pick list
  int captionId;     // caption label and its text
  int captionText;
  int captionY;
  int valueId;       // value label and where it sits
  int valueX, valueY, valueWidth;
  ChoiceTable choices;
  int popupWidth;
};

// In the page's order (the folder last).
const std::array<GlobalRow, 7>& GlobalRows();
const GlobalRow* FindGlobalRow(int code);

// The texts of a choice table (texts by resource id through `text`).
QStringList ChoiceTexts(ChoiceTable table, const std::function<QString(uint32_t)>& text);
// The row's value in the copy (the folder row: -1).
int GlobalValue(const LocalSettings& copy, int code);
// The text a value shows: empty for a value past its table.
QString ChoiceText(const QStringList& texts, int value);
// Stores a pick-list choice in the copy; false (nothing stored) for the
// folder row, an unknown row or an index past the row's table.
bool StoreGlobalChoice(LocalSettings& copy, int code, int index);

}  // namespace vidarc
