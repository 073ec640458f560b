// A header of another ending that keeps to its floor.
#include "low/low.h"
