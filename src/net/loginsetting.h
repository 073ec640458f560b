#pragma once
// What the login dialog keeps between runs and the checks of its OK: the
// last server under IPSetup\ServerIP (never the password), the port rule and
// the resolution of a host name to a dotted IPv4 address.
#include <cstdint>
#include <string>

namespace vidarc {

constexpr const char* kServerIpKey = "Software\\Ostrel\\Vidarc\\IPSetup\\ServerIP";
constexpr int kDefaultPort = 2000;

struct ServerSetting {
  std::string address;
  bool defaultPort = true;  // no port stored: the default port is used
  int port = kDefaultPort;
  std::string userId;
  std::string description;
};

ServerSetting LoadServerSetting();
// Writes address, port, ID and description; the password value is always
// written empty.
void SaveServerSetting(const std::string& address, int port, const std::string& userId,
                       const std::string& description);

// The port of the OK: the default port when `defaultPort`, else the decimal
// value of the text (0 for a text that is no number).
int PortFromText(bool defaultPort, const std::string& text);
inline bool IsValidPort(int port) { return port >= 1 && port <= 65534; }

// A host name becomes its first IPv4 address in dotted decimal; a
// digits-and-dots text, an empty text and a name that cannot be resolved
// stay as they are.
std::string ResolveAddress(const std::string& typed);

}  // namespace vidarc
