/*
 * Low's header includes nothing and declares an empty type.
 */
#pragma once
struct Low {};
