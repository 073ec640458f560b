#pragma once
// Where the program keeps its files. The data folder that was "C:\" plus a
// folder name is the user's home folder plus that name; the system-wide
// settings file lives in /etc/vidarc.
#include <string>

namespace vidarc {

// $HOME/<folderName> (or the folder named by VIDARC_HOME instead of $HOME).
std::string DataFolder(const std::string& folderName);
// Joins a folder and a relative path written with either separator.
std::string JoinPath(const std::string& folder, const std::string& relative);
// Creates a folder with every missing parent; true when it exists afterwards.
bool MakeDirs(const std::string& path);
// The system-wide copy of the settings file.
std::string SystemSettingsFile();
// The current folder.
std::string CurrentFolder();

}  // namespace vidarc
