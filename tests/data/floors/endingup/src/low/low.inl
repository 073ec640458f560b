// Inline bodies, included at the end of low.h.
#include "high/high.h"
