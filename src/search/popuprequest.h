#pragma once
// What a panel asks of the search window's two popups: a pick list of up to
// 39 texts in one or four columns, or up to three sliders (hour, minute,
// second). The panel fills the contents; the view adds where the clicked
// label is on the screen and where it was pressed.
#include <array>
#include <string>
#include <vector>

namespace vidarc {

constexpr int kMaxPickListEntries = 39;
constexpr int kMaxSliders = 3;

struct PopupRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
struct PopupPoint {
  int x = 0, y = 0;
};

struct PickListRequest {
  std::vector<std::string> szText;  // 1 to 39 entries
  PopupRect rcAnchor;               // screen rectangle of the clicked label
  PopupPoint ptClick;               // press position inside that label
  int nWidth = 0;                   // popup width in pixels
  int Count() const { return int(szText.size()); }
};

struct ValuePopupRequest {
  int nCount = 0;                   // 1 to 3 sliders
  std::array<int, kMaxSliders> nValue{};
  PopupRect rcAnchor;
  PopupPoint ptClick;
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

}  // namespace vidarc
