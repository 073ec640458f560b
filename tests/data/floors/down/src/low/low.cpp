// Near misses: its own folder comes first, and a header that is no file of
// this tree is a system one, whatever its folder is called.
#include "low.h"
#include "high/inner.h"
#include <high/system.h>
