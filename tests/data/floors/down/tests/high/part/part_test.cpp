#include "high/part/part.h"
#include "../partfixture.h"
