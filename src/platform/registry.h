#pragma once
// Typed values under HKEY_CURRENT_USER\Software\Ostrel\Vidarc\..., kept in a
// settings file (QSettings) under the same key and value names. Keys are given
// as the program always named them, e.g. "Software\\Ostrel\\Vidarc\\LocalSetup".
#include <cstdint>
#include <string>
#include <vector>

namespace vidarc {

// The file that holds the values (default: the user's configuration folder,
// Ostrel/Vidarc.conf). Tests point it elsewhere; the environment variable
// VIDARC_REGISTRY does the same for a whole process.
void SetRegistryFile(const std::string& path);
std::string RegistryFile();

// Every value the program writes, each at its longest, makes a file of a few
// tens of kilobytes. A file larger than this is not the program's: each value
// read or written would parse all of it, so it is never read. It is renamed
// aside (kept, not deleted), reported on standard error, and the values start
// again from their defaults in a new file.
constexpr uint64_t kRegistryFileLimit = 128 * 1024;
// Where the oversized file of this run was put, or empty.
std::string RegistrySetAside();

bool RegGetString(const std::string& key, const std::string& value, std::string& out);
// A number stored as a DWORD, or typed by hand as plain decimal text.
bool RegGetDword(const std::string& key, const std::string& value, uint32_t& out);
bool RegGetBinary(const std::string& key, const std::string& value, std::vector<uint8_t>& out);
bool RegSetString(const std::string& key, const std::string& value, const std::string& data);
bool RegSetDword(const std::string& key, const std::string& value, uint32_t data);
// A number the operator sets by hand, written as plain decimal text (read
// back by RegGetDword).
bool RegSetPlainNumber(const std::string& key, const std::string& value, uint32_t data);
bool RegSetBinary(const std::string& key, const std::string& value, const std::vector<uint8_t>& data);
bool RegDeleteValue(const std::string& key, const std::string& value);

}  // namespace vidarc
