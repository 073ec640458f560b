/*
 * Forwards the link's reports to the owner's window, asking the owner for that window again on
 * each call.
 */
#include "net/connectionlink.h"

#include "ui/statusbox.h"

namespace vidarc {

void CConnectionLink::PostStatus(int kind, int code) {
  HWND w = m_owner->NetOwnerWindow();
  // The window handle also rides as the message's first parameter.
  PostMessage(w, WM_STATUS_BOX, w, MakeStatus(kind, code));
}

void CConnectionLink::PostButtonLook(int control, ButtonLook look) {
  PostMessage(m_owner->NetOwnerWindow(), WM_SET_BUTTON_LOOK, WPARAM(control), LPARAM(int(look)));
}

}  // namespace vidarc
