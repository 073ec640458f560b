#include "low/low.h"
#include "fakes/highfake.h"
