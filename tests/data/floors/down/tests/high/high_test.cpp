#include "high/high.h"
#include "low/low.h"
#include "../fakes/lowfake.h"
