/*
 * Only an empty Low struct, guarded against being read twice.
 */
#pragma once
struct Low {};
