/*
 * Declares an empty Low, read once however often it is included.
 */
#pragma once
struct Low {};
