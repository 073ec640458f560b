// The tests of the folder of high's sub-floors reach them all.
#include "high/more/more.h"
#include "high/part/part.h"
