/*
 * a.h includes its sibling sub-floor's header mid/b/b.h before A.
 */
#pragma once
#include "mid/b/b.h"
struct A {};
