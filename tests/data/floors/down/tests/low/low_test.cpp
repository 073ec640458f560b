#include "low/low.h"
#include "../fakes/lowfake.h"
