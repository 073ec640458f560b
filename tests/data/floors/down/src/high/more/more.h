#pragma once
// A sub-floor includes the one below it.
#include "high/part/part.h"
