#pragma once
// Two kinds of page by the frame's popups they open. Most pages open none
// of the three (their controls act at once: ticks, On/Off, sliders, tabs),
// and most of the others open only the pick list. A page of one of these
// kinds says so by its base instead of answering the popups it never opens;
// the answers here are final, so a page that starts opening another popup
// has to become a page of its own kind (ISetupPage) to hear its result.
//
// User-interface thread only, as the pages.
#include "setup/frame/remotesetup.h"

namespace vidarc {

// A page that opens none of the frame's popups: no choice ever reaches it.
class CNoPopupPage : public ISetupPage {
 public:
  void OnListChosen(int, int) final {}
  void OnNumberChosen(int, int, int, int) final {}
  void OnValueChosen(int, int) final {}
};

// A page whose only popup is the frame's pick list: it answers
// OnListChosen; the slider box and the number entry never open for it.
class CPickListPage : public ISetupPage {
 public:
  void OnNumberChosen(int, int, int, int) final {}
  void OnValueChosen(int, int) final {}
};

}  // namespace vidarc
