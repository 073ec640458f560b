#pragma once
// The local settings the System pages read: the passwords the account page
// refuses, and the time servers of the city clock. Under
// HKEY_CURRENT_USER\Software\Ostrel\Vidarc\... as the platform's registry
// layer keeps them. Neither is ever traced or logged.
#include <cstdint>
#include <string>
#include <vector>

#include "setup/system/timequery.h"

namespace vidarc {

// "DeniedPasswords": a comma-separated list; not set gives "7093" and
// "8416", an empty value none.
extern const char* const kAccountSetupKey;
extern const char* const kPasswordDenyValue;
std::vector<std::string> LoadPasswordDenyList();

// "Host1", "Host2" (asked in that order; empty: not asked) and "Port"; a
// value not set takes its default.
extern const char* const kTimeServerKey;
TimeServerSettings LoadTimeServerSettings();
// A trial run's setting: while none of the three is set, "Host1" becomes
// `host`, "Host2" empty and "Port" `port`; once any of them is set they are
// the operator's and stay. True when they were set here.
bool PointUnsetTimeServerSettings(const std::string& host, uint16_t port);

}  // namespace vidarc
