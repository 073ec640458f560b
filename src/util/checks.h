#pragma once
#include <string>
#include <string_view>

namespace vidarc {

// The picture sizes the recorder produces (CIF, 2CIF, D1 in NTSC and PAL).
bool IsValidResolution(int width, int height);

// True when every character is a decimal digit or a dot (the empty text too).
bool IsIpString(std::string_view text);

// Rewrites a dotted address with its parts read as numbers: "010.001.000.099"
// becomes "10.1.0.99" and "0.0.0.0" the empty text. Only exactly four dotted
// numbers of 0 to 255 are accepted; anything else is refused (false, text
// unchanged) so that a malformed address never turns into another host.
bool NormalizeIp(std::string& text);

// Compares a base name with the file part of a path (after its last path
// separator, without its last four characters), case-sensitively.
bool IsSameFileName(std::string_view name, std::string_view path);

// A single file-name component that is safe to join to a folder: not empty,
// no path separator, not "." or "..", no control characters.
bool IsSafeFileName(std::string_view name);

}  // namespace vidarc
