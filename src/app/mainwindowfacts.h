#pragma once
// What the main window's parts may ask of the window itself: the window
// (its handle for posted messages, its timers, a parent for boxes and the
// context of deferred work, repaints) and the display window, which it
// makes later than the parts, as the parts use it (maindisplay.h). A part
// is handed this, never the window's class, so that it cannot reach the
// other parts through it: a part that needs another is handed that part's
// role where the window builds them (mainparts.h). The connection is not
// among them: a part is handed reaches to the connection's capabilities it
// uses (netreach.h).
//
// User-interface thread only.

namespace vidarc {

class CSkinDialog;
class IMainDisplay;

class IMainWindowFacts {
 public:
  virtual ~IMainWindowFacts() = default;
  virtual CSkinDialog& Window() = 0;
  // The display window as the parts use it; null until the window makes it.
  virtual IMainDisplay* DisplayView() const = 0;
};

}  // namespace vidarc
