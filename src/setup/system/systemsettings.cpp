/*
 * Reads the password deny list and the time-server settings from the registry, falling back to
 * defaults, and seeds the time-server values once for a trial run.
 */
#include "setup/system/systemsettings.h"

#include "platform/registry.h"
#include "setup/system/accountpage.h"

namespace vidarc {

const char* const kAccountSetupKey = "Software\\Ostrel\\Vidarc\\AccountSetup";
const char* const kPasswordDenyValue = "DeniedPasswords";
const char* const kTimeServerKey = "Software\\Ostrel\\Vidarc\\TimeServer";

std::vector<std::string> LoadPasswordDenyList() {
  std::string text;
  if (!RegGetString(kAccountSetupKey, kPasswordDenyValue, text)) return DefaultPasswordDenyList();
  std::vector<std::string> list;
  size_t start = 0;
  // The <= lets a trailing empty item be read and skipped: for "a, b," the items are "a" and "b".
  // An empty text gives an empty list, not the defaults.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(start, end - start);
    const size_t a = item.find_first_not_of(" \t");
    const size_t b = item.find_last_not_of(" \t");
    if (a != std::string::npos) list.push_back(item.substr(a, b - a + 1));
    start = end + 1;
  }
  return list;
}

TimeServerSettings LoadTimeServerSettings() {
  TimeServerSettings s = DefaultTimeServerSettings();
  std::string text;
  // Hosts are cut to 255 characters, and a port of 0 or above 65535 keeps the default.
  if (RegGetString(kTimeServerKey, "Host1", text)) s.hosts[0] = text.substr(0, 255);
  if (RegGetString(kTimeServerKey, "Host2", text)) s.hosts[1] = text.substr(0, 255);
  uint32_t port = 0;
  if (RegGetDword(kTimeServerKey, "Port", port) && port >= 1 && port <= 65535) s.port = uint16_t(port);
  return s;
}

bool PointUnsetTimeServerSettings(const std::string& host, uint16_t port) {
  std::string text;
  uint32_t number = 0;
  if (RegGetString(kTimeServerKey, "Host1", text) || RegGetString(kTimeServerKey, "Host2", text) ||
      RegGetDword(kTimeServerKey, "Port", number))
    return false;
  // The writes stop at the first failure, so a false return can leave some of the values written.
  return RegSetString(kTimeServerKey, "Host1", host) && RegSetString(kTimeServerKey, "Host2", "") &&
         RegSetDword(kTimeServerKey, "Port", port);
}

}  // namespace vidarc
