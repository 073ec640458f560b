/*
 * Declares only an empty Low type, once per translation unit.
 */
#pragma once
struct Low {};
