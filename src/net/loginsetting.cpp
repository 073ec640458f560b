/*
 * Keeps the login dialog's last server in the registry and checks its OK: strings are cut to 259
 * characters (the ID to 15) on load and save, the port text must be all digits, and a host name
 * resolves to its first IPv4 address.
 */
#include "net/loginsetting.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>

#include "platform/registry.h"
#include "util/checks.h"

namespace vidarc {

ServerSetting LoadServerSetting() {
  ServerSetting s;
  std::string text;
  if (RegGetString(kServerIpKey, "IP", text)) s.address = text.substr(0, 259);
  uint32_t port = 0;
  if (RegGetDword(kServerIpKey, "Port", port)) {
    s.defaultPort = false;
    // The mask clears the top bit, so a loaded port is never negative.
    s.port = int(port & 0x7FFFFFFF);
  }
  if (RegGetString(kServerIpKey, "ID", text)) s.userId = text.substr(0, 15);
  if (RegGetString(kServerIpKey, "Description", text)) s.description = text.substr(0, 259);
  return s;
}

void SaveServerSetting(const std::string& address, int port, const std::string& userId,
                       const std::string& description) {
  RegSetString(kServerIpKey, "IP", address.substr(0, 259));
  RegSetDword(kServerIpKey, "Port", uint32_t(port));
  RegSetString(kServerIpKey, "ID", userId.substr(0, 15));
  RegSetString(kServerIpKey, "Password", "");  // the password is never stored
  RegSetString(kServerIpKey, "Description", description.substr(0, 259));
}

int PortFromText(bool defaultPort, const std::string& text) {
  if (defaultPort) return kDefaultPort;
  // At most nine digits, so atoi cannot overflow: "2000" gives 2000, while "", "20a0" or
  // "1234567890" give 0.
  if (text.empty() || text.size() > 9) return 0;
  for (char c : text)
    if (c < '0' || c > '9') return 0;
  return std::atoi(text.c_str());
}

std::string ResolveAddress(const std::string& typed) {
  if (typed.empty() || IsIpString(typed)) return typed;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  // A failed lookup returns the text as typed.
  if (getaddrinfo(typed.c_str(), nullptr, &hints, &res) != 0 || !res) return typed;
  std::string out = typed;
  for (addrinfo* a = res; a; a = a->ai_next) {
    if (a->ai_family != AF_INET) continue;
    char buf[INET_ADDRSTRLEN];
    const auto* sa = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
    if (inet_ntop(AF_INET, &sa->sin_addr, buf, sizeof(buf))) out = buf;
    // Only the first IPv4 entry is used; if inet_ntop fails, the typed text stays.
    break;
  }
  freeaddrinfo(res);
  return out;
}

}  // namespace vidarc
