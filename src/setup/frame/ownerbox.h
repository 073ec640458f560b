#pragma once
// The skinned message box of the window that owns the recorder's windows
// (the main window): run at its message-box opacity over a page, with the
// main window knowing that a box is open while it is (an alarm then waits
// instead of raising the window over it). The setup frame is handed it and
// its pages that refuse something with a box reach it through the frame.
//
// User-interface thread.
#include "ui/statusbox.h"

class QWidget;

namespace vidarc {

class IOwnerMessageBox {
 public:
  virtual ~IOwnerMessageBox() = default;
  // Runs the box standing over `over`; true for OK.
  virtual bool RunStatusBox(QWidget* over, const StatusBoxContent& content) = 0;
};

}  // namespace vidarc
