/*
 * Low's header holds one empty type and includes nothing.
 */
#pragma once
struct Low {};
