#pragma once
// The close shared by the setup pages, menus and popups (the local ones
// too): WM_CLOSE destroys the window and never ends a modal loop. The
// object is deleted once the events under way are done; the frame keeps
// its slots as guarded pointers, so the slot is cleared with it.
//
// User-interface thread.
#include "platform/messages.h"

class QWidget;

namespace vidarc {

LRESULT OnCloseDestroy(QWidget* window);

}  // namespace vidarc
