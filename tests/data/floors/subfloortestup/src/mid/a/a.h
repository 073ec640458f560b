/*
 * The sub-floor a under mid: an empty A, no includes.
 */
#pragma once
struct A {};
