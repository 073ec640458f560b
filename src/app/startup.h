#pragma once
// Start-up decisions that need no window.
#include <string>

#include "app/settingsfile.h"
#include "util/timeconv.h"

namespace vidarc {

// A copy of the program that does not live on a fixed disk (removable media,
// optical disc, network share, unknown) runs as a local player only.
bool IsPlayerModeFolder(const std::string& programFolder);

// The default data folder: the home folder followed by the settings file's
// folder name.
std::string DefaultDataFolder(const ProgramSettings& s);

}  // namespace vidarc
