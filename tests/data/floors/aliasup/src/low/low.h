/*
 * An empty Low type behind an include guard; it includes nothing.
 */
#pragma once
struct Low {};
