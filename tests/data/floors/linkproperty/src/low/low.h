/*
 * The base Low that high.h derives from: empty, with no includes.
 */
#pragma once
struct Low {};
