/*
 * Low's header climbs out of its folder to ../high/high.h.
 */
#pragma once
#include "../high/high.h"
struct Low {};
