/*
 * High builds on Low, so it includes low/low.h first.
 */
#pragma once
#include "low/low.h"
struct High : Low {};
