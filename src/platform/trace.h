#pragma once
// Two trace routines: Trace discards its text (ordinary trace calls), DebugPrint
// writes to the console (standard error), used while worker objects are torn
// down so that their closing lines can be read.
#include <cstddef>

namespace vidarc {

int Trace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Formats into a 1024-byte buffer (cut to 1023 characters) and writes it;
// returns the length written.
int DebugPrint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Where DebugPrint writes (tests capture it); default standard error.
using TraceSink = void (*)(const char* text, size_t length);
void SetDebugSink(TraceSink sink);

}  // namespace vidarc
