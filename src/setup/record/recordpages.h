#pragma once
// The Rec menu's pages as the setup frame asks for them (remotesetup.h).
#include "setup/frame/remotesetup.h"

namespace vidarc {

SetupPageSource RecordPageSource();

}  // namespace vidarc
