#pragma once
// Shared by the tests of the sub-floors of high: read as part of the test
// that includes it.
#include "high/part/part.h"
