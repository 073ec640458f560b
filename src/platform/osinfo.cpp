/*
 * Reports a version only for files built with the program, which are the running executable and
 * the decoder library beside it. It compares canonical paths and returns the build's version
 * macros with a zero build word.
 */
#include "platform/osinfo.h"

#include <filesystem>

#include "platform/library.h"

namespace vidarc {

int GetOsClass() { return 0; }

bool GetFileVersion(const std::string& path, uint16_t words[4]) {
  std::error_code ec;
  // Resolving links here lets a path that reaches the file through a link still match.
  auto target = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  bool ours = false;
  if (!ec && target == exe) ours = true;
  std::string lib = ResolveLibraryPath("H264_D1.dll");
  // A library that does not resolve leaves ours unchanged.
  if (!lib.empty() && target == std::filesystem::weakly_canonical(lib, ec)) ours = true;
  if (!ours) return false;
  words[0] = VIDARC_VERSION_MAJOR;
  words[1] = VIDARC_VERSION_MINOR;
  words[2] = VIDARC_VERSION_PATCH;
  words[3] = 0;
  return true;
}

}  // namespace vidarc
