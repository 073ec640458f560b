#include "setup/record/recordpages.h"

namespace vidarc {

SetupPageSource RecordPageSource() { return {}; }

}  // namespace vidarc
