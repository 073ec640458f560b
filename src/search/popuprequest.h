#pragma once
// What a panel asks of the search window's two popups: a pick list of up to
// 39 texts in one or four columns, or up to three sliders (hour, minute,
// second). The panel fills the contents; the view adds where the clicked
// label is on the screen and where it was pressed.
#include <array>
#include <string>
#include <vector>

#include "util/timeconv.h"

namespace vidarc {

constexpr int kMaxPickListEntries = 39;
constexpr int kMaxSliders = 3;

// The clicked label's screen rectangle and the press inside it. Named apart
// from the setup pages' popup geometry (setup/frame/setuppopups.h), whose
// rectangle is held as origin and size: one program may hold only one
// definition of a name.
struct AnchorRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
struct AnchorPoint {
  int x = 0, y = 0;
};

struct PickListRequest {
  std::vector<std::string> szText;  // 1 to 39 entries
  AnchorRect rcAnchor;              // screen rectangle of the clicked label
  AnchorPoint ptClick;              // press position inside that label
  int nWidth = 0;                   // popup width in pixels
  int Count() const { return int(szText.size()); }
};

struct ValuePopupRequest {
  int nCount = 0;                   // 1 to 3 sliders
  std::array<int, kMaxSliders> nValue{};
  AnchorRect rcAnchor;
  AnchorPoint ptClick;
  int nWidth = 0;
};

// A pick list as the panel opens it: the caller's number for what is picked
// (returned with the result), the entries before firstEnabled shown grey.
struct PickListAsk {
  int kind = 0;
  PickListRequest request;
  int firstEnabled = 0;
  bool fourColumns = false;
};

struct TimePopupAsk {
  int kind = 0;
  ValuePopupRequest request;
};

// The three sliders set to a time of day (86400 gives 24, 0, 0).
TimePopupAsk MakeTimePopupAsk(int kind, int secondsOfDay, int width);

// The pick list of one part of a date (years 2000-2037, month 0-11), every
// entry selectable: 38 years in four columns 210 wide, 12 months in one
// column 50 wide, the days of that month in four columns 180 wide.
PickListAsk MakeDatePickList(int kind, DateField field, int year, int month);
// The label of one part of a date: "2009." "03." "07." (month and day
// zero-based, inside the pick lists' ranges).
std::string DatePartLabel(DateField field, int year, int month, int day);

}  // namespace vidarc
