/*
 * Builds the program's file locations from a home folder that comes from VIDARC_HOME, then HOME,
 * then the password database, and finally /tmp. It also joins relative paths written with either
 * separator and creates folders.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace vidarc {

namespace {
std::string Home() {
  if (const char* v = std::getenv("VIDARC_HOME"); v && *v) return v;
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (struct passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}
}  // namespace

std::string DataFolder(const std::string& folderName) { return JoinPath(Home(), folderName); }

std::string JoinPath(const std::string& folder, const std::string& relative) {
  // Backslashes become slashes and leading slashes are dropped, so "\Data\x" joined to "/home/u"
  // gives "/home/u/Data/x" and not an absolute path.
  std::string rel = relative;
  for (char& c : rel)
    if (c == '\\') c = '/';
  while (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
  if (folder.empty()) return rel;
  if (rel.empty()) return folder;
  // A trailing slash on the folder is not doubled.
  return folder.back() == '/' ? folder + rel : folder + "/" + rel;
}

bool MakeDirs(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // Success is whether a directory exists afterwards, so a folder that was already there returns
  // true, while a path taken by a plain file returns false.
  return std::filesystem::is_directory(path, ec);
}

std::string SystemSettingsFile() { return "/etc/vidarc/Vidarc.bin"; }

std::string CurrentFolder() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  return ec ? std::string() : p.string();
}

}  // namespace vidarc
