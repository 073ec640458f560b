/*
 * Decides player-only mode from the program folder's drive type, and builds the default data
 * folder's path.
 */
#include "app/startup.h"

#include "platform/drive.h"
#include "platform/paths.h"

namespace vidarc {

bool IsPlayerModeFolder(const std::string& programFolder) {
  return GetDriveType(programFolder) != DRIVE_FIXED;
}

std::string DefaultDataFolder(const ProgramSettings& s) { return DataFolder(s.defFolder); }

}  // namespace vidarc
