#pragma once
// Shared libraries loaded by absolute path and looked up by name. The names the
// program asks for are its traditional ones; they map to files here:
//   "mp4core.dll"   -> the system's libxvidcore.so.4 (looked up in the system
//                      library folders only)
//   "H264_D1.dll"   -> libH264_D1.so beside the program
// Nothing is ever loaded from the current folder. A missing library gives a
// null handle, which callers tolerate.
#include <string>

namespace vidarc {

using HMODULE = void*;

// The folder that holds the running program (and the files built beside it).
std::string ProgramFolder();
// For tests and tools that run from another folder than the program.
void SetProgramFolder(const std::string& folder);

// The absolute path a library name resolves to, or empty when none exists.
std::string ResolveLibraryPath(const std::string& name);

HMODULE LoadLibrary(const std::string& name);
void* GetProcAddress(HMODULE module, const char* symbol);
void FreeLibrary(HMODULE module);

}  // namespace vidarc
