#pragma once
// What a page model answers for the view to show: texts made of the resource
// pack's texts, value labels of list rows with their placeholder, and the
// pick list a value label opens. The view resolves the text ids through the
// resource pack; the models never hold the words themselves.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vidarc {

// Texts the pages share.
constexpr int kTextCamera = 5152;   // row labels: the text and the camera number, "%s%02d"
constexpr int kTextOff = 5340;
constexpr int kTextSeconds = 5341;  // a unit after a number ("5%s")
constexpr int kTextOn = 5344;
constexpr int kTextMinutes = 5351;
constexpr int kTextAllCheck = 5640;
constexpr int kTextReturnAll = 5641;
constexpr int kTextPrev = 5583;

// A text as a format over up to two resource texts: each "%s" in turn takes
// text1, then text2; "%%" is a percent sign. A format without "%s" is shown
// as it stands.
struct PageText {
  std::string format;
  int text1 = 0;
  int text2 = 0;
  bool operator==(const PageText&) const = default;
};
inline PageText Res(int id) { return {"%s", id, 0}; }
inline PageText Lit(std::string text) { return {std::move(text), 0, 0}; }
inline PageText Fmt(std::string format, int id1, int id2 = 0) { return {std::move(format), id1, id2}; }

// The text with its resource texts filled in by `lookup` (id to text; a
// missing text is empty).
std::string FormatPageText(const PageText& text, const std::function<std::string(int)>& lookup);

// The label of camera row `row` (0-15): text 5152 and the number from 1 in
// two digits.
PageText CameraLabel(int row);

// What a list row's value label shows. A stored value outside the list is
// never used as an index: the label shows the placeholder, still opens its
// list, and the byte stays as it is until the operator chooses.
constexpr const char* kPlaceholderText = "-";
struct ValueShown {
  PageText text;
  bool placeholder = false;
  bool operator==(const ValueShown&) const = default;
};
ValueShown ShowListValue(uint32_t stored, std::span<const PageText> entries);

// The pick list a value label opens: the row code handed back with the
// choice, the entries, the popup's width and the entry the stored value
// names (-1 when it names none).
struct ListOffer {
  int row = 0;
  std::vector<PageText> entries;
  int width = 0;
  int current = -1;
  bool grid = false;  // four entries a row
};
ListOffer OfferList(int row, std::vector<PageText> entries, int width, uint32_t stored);

// The number entry a page opens: the row code handed back with the value,
// the text it opens on, its bounds and the popup's width.
struct NumberOffer {
  int row = 0;
  std::string text;
  int minimum = 0;
  int maximum = 0;
  int width = 0;
  bool operator==(const NumberOffer&) const = default;
};

}  // namespace vidarc
