/*
 * An empty Low type behind an include guard; no includes here.
 */
#pragma once
struct Low {};
