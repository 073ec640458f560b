#pragma once
// What the setup frame's three popups decide without a widget: where a popup
// stands, how the pick list lays out and scrolls its texts, the number
// entry's checked reading of its text, and the slider box's rows, ranges and
// steps. The popup windows hold one of these models, feed it the operator's
// actions and deliver its result from an explicit finish step.
#include <array>
#include <string>
#include <string_view>

namespace vidarc {

struct PopupRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PopupRect&) const = default;
};
struct PopupPoint {
  int x = 0, y = 0;
  bool operator==(const PopupPoint&) const = default;
};

constexpr int kPopupRowHeight = 21;  // one row of content
constexpr int kPopupBorder = 5;      // the nine-piece frame around the content

// Where a popup of width x height goes: centred on the click and one pixel
// below it (`click` is in the anchor control's coordinates, `anchor` on the
// screen), then moved the least that keeps it whole inside `screen`.
PopupPoint PlacePopup(const PopupRect& anchor, PopupPoint click, int width, int height, const PopupRect& screen);

// ---- Pick list ------------------------------------------------------------

constexpr int kPickListMaxTexts = 100;
constexpr int kPickListTextMax = 259;     // characters of one text
constexpr int kPickListVisibleRows = 31;  // one column: more texts scroll
constexpr int kPickListVisibleGridRows = 8;
constexpr int kPickListGridColumns = 4;

// A request's count as the pick list takes it: 1 to 100.
int ClampPickCount(int count);

struct PickListLayout {
  int count = 1;        // texts, clamped
  bool grid = false;    // four texts a row
  int width = 0;        // the request's width
  int rows = 1;         // rows of all texts
  int visibleRows = 1;  // rows shown at once
  int contentHeight = kPopupRowHeight;
  int windowHeight = kPopupRowHeight + 2 * kPopupBorder;
  bool Scrolls() const { return rows > visibleRows; }
};
PickListLayout PlanPickList(int count, int width, bool grid);

// The first row shown, kept so that the shown rows are rows of the list.
int ClampFirstRow(const PickListLayout& layout, int firstRow);
// Visible label `slot` (0 = the first label shown) with `firstRow` on top:
// the text it shows, or -1 when it shows none.
int PickEntryAt(const PickListLayout& layout, int firstRow, int slot);
// Where visible label `slot` and its band stand in the popup.
PopupRect PickLabelRect(const PickListLayout& layout, int slot);
PopupRect PickBandRect(const PickListLayout& layout, int slot);

// ---- Number entry ----------------------------------------------------------

// The edit's text as a signed decimal number: an optional sign and digits,
// nothing else. False for anything else, and for numbers beyond 64 bits.
bool ParseDecimal(std::string_view text, long long& value);

class NumberEntryModel {
 public:
  // Opens on `text` with the last accepted value at the minimum, so a text
  // that is not a number within range shows the minimum.
  NumberEntryModel(int minimum, int maximum, std::string_view text);

  // A change of the edit's text. Returns the text the edit must hold: the
  // text itself when it is a number within range (it becomes the last
  // accepted value), else the last accepted value.
  std::string OnTextChanged(std::string_view text);
  // The value to deliver when the popup closes.
  int Finish() const { return m_nLastGood; }
  int Minimum() const { return m_nMin; }
  int Maximum() const { return m_nMax; }
  std::string Text() const { return std::to_string(m_nLastGood); }

 private:
  int m_nMin;
  int m_nMax;
  int m_nLastGood;
};

PopupRect NumberEntryEditRect(int width);  // the edit inside the popup
int NumberEntryHeight();                   // the popup window's height

// ---- Slider box --------------------------------------------------------------

struct SliderRange {
  int lo = 0, hi = 0;
  bool operator==(const SliderRange&) const = default;
};

class SliderBoxModel {
 public:
  // Time mode: rows 1 to 3 of hour (0-23), minute and second (0-59) starting
  // at values[0..2]. Single mode: one row over [values[1], values[2]]
  // starting at values[0].
  SliderBoxModel(bool timeMode, int rows, const std::array<int, 3>& values);

  bool TimeMode() const { return m_bTimeMode; }
  int Rows() const { return m_nRows; }
  SliderRange RangeOf(int row) const;
  // The trackbar's position: the row's value held inside its range.
  int Position(int row) const;
  // The trackbar moved: the row's result becomes the position, held inside
  // the range.
  void Move(int row, int position);
  // Single mode's "-" and "+": one step from the trackbar's position, stopping
  // at the range's ends.
  void StepDown();
  void StepUp();
  // The three results: in time mode hour, minute and second (a row never
  // moved delivers its starting value, even outside its range; a missing row
  // delivers the request's value); in single mode the value, the minimum and
  // the maximum.
  std::array<int, 3> Finish() const { return m_nResult; }

 private:
  bool m_bTimeMode;
  int m_nRows;
  std::array<SliderRange, 3> m_ranges{};
  std::array<int, 3> m_nResult{};
};

struct SliderBoxLayout {
  int windowHeight;
  PopupRect trackbar[3];
  PopupRect valueLabel[3];
  PopupRect caption[3];  // time mode only
  PopupRect minus, plus;  // single mode only
};
SliderBoxLayout PlanSliderBox(bool timeMode, int rows);

}  // namespace vidarc
