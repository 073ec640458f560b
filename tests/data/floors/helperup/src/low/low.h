/*
 * The low floor's header: one empty struct, no includes of its own.
 */
#pragma once
struct Low {};
