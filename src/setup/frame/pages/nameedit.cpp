#include "setup/frame/pages/nameedit.h"

#include <string.h>

#include <algorithm>

namespace vidarc {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
         c == '.' || c == '/' || c == '@' || c == '_';
}

NameEditResult ApplyNameEdit(std::string_view before, std::string_view after, const NameEditRules& rules) {
  // The part that changed: what both texts share at the start and at the end
  // stays; what lies between went out of `before` and came into `after`.
  size_t prefix = 0;
  const size_t shorter = std::min(before.size(), after.size());
  while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  const std::string_view inserted = after.substr(prefix, after.size() - prefix - suffix);
  const size_t kept = prefix + suffix;  // characters of `before` that stay

  std::string taken;
  for (char c : inserted) {
    if (!IsNameChar(c) || (rules.digitsOnly && (c < '0' || c > '9'))) continue;
    if (rules.upperCase && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    taken += c;
  }
  const size_t room = rules.typingLimit > kept ? rules.typingLimit - kept : 0;
  if (taken.size() > room) taken.resize(room);

  NameEditResult r;
  r.text.reserve(kept + taken.size());
  r.text.append(before.substr(0, prefix));
  r.text.append(taken);
  r.text.append(before.substr(before.size() - suffix));
  r.cursor = prefix + taken.size();
  r.changed = r.text != before;
  // The edits of passwords come through here too: the working copy goes.
  if (!taken.empty()) explicit_bzero(taken.data(), taken.size());
  return r;
}

}  // namespace vidarc
