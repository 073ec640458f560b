/*
 * B derives from A, so it includes its sibling mid/a/a.h.
 */
#pragma once
#include "mid/a/a.h"
struct B : A {};
