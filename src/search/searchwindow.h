#pragma once
// What the remote and the local search windows share about their life: a
// skinned dialog that only its own rules close. A close from the window's
// frame and a posted WM_CLOSE (the window's own, or the connection's) end it
// through the window's EndWindow; a press on the window's body closes its
// popups.
//
// User-interface thread only.
#include "platform/messages.h"
#include "search/panelhost.h"
#include "ui/skindialog.h"

class QCloseEvent;
class QMouseEvent;

namespace vidarc {

class CSearchWindow : public CSkinDialog, public IPanelWindow {
 protected:
  CSearchWindow() : CSkinDialog(nullptr) {}
  // Leaves the window: the popups closed, the modal loop ended, hidden.
  virtual void EndWindow() = 0;

  // WM_CLOSE ends the window; the rest goes to the dialog.
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void mousePressEvent(QMouseEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
};

}  // namespace vidarc
