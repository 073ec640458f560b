/*
 * Low's header: one empty struct and nothing it includes.
 */
#pragma once
struct Low {};
