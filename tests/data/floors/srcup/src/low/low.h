/*
 * Low's header includes high's by a path starting with src/.
 */
#pragma once
#include "src/high/high.h"
struct Low {};
