#include "mid/a/a.h"
#include "mid/b/b.h"
