#pragma once
// Operating-system class and the program's own version.
#include <cstdint>
#include <string>

namespace vidarc {

// 0 is the class of every current system (the program starts); values of 3 or
// more are refused at start-up. Always 0 here.
int GetOsClass();

// The version of a file built with the program (the program and its decoder
// library): four 16-bit words, major, minor, patch, build. False for any other
// file, which carries no version of ours.
bool GetFileVersion(const std::string& path, uint16_t words[4]);

}  // namespace vidarc
