#include "setup/system/systempages.h"

namespace vidarc {

SetupPageSource SystemPageSource() { return {}; }

}  // namespace vidarc
