#pragma once
// The floor above has a header of the same name.
struct Inner {};
