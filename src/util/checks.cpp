/*
 * Plain checks and rewrites of recorder settings and file names, with no shared state. NormalizeIp
 * rebuilds the text only after the whole address has been accepted, so a refused address stays
 * exactly as given.
 */
#include "util/checks.h"

#include <cstdio>

namespace vidarc {

bool IsValidResolution(int width, int height) {
  if (width == 176 || width == 180) return height == 120 || height == 144;
  if (width == 352 || width == 360) return height == 240 || height == 288;
  if (width == 704 || width == 720)
    return height == 240 || height == 288 || height == 480 || height == 576;
  return false;
}

bool IsIpString(std::string_view text) {
  for (char c : text)
    if (!(c == '.' || (c >= '0' && c <= '9'))) return false;
  return true;
}

bool NormalizeIp(std::string& text) {
  int parts[4] = {0, 0, 0, 0};
  int n = 0, digits = 0, value = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    char c = i < text.size() ? text[i] : '.';
    if (c >= '0' && c <= '9') {
      // More than three digits is refused even when the value is small, so "0001" fails.
      if (++digits > 3) return false;
      value = value * 10 + (c - '0');
    } else if (c == '.') {
      if (digits == 0 || value > 255 || n == 4) return false;
      parts[n++] = value;
      digits = 0;
      value = 0;
    } else {
      return false;
    }
  }
  if (n != 4) return false;
  if (parts[0] == 0 && parts[1] == 0 && parts[2] == 0 && parts[3] == 0) {
    text.clear();
    return true;
  }
  char buf[20];
  std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", parts[0], parts[1], parts[2], parts[3]);
  text = buf;
  return true;
}

bool IsSameFileName(std::string_view name, std::string_view path) {
  size_t cut = path.find_last_of("\\/");
  std::string_view file = cut == std::string_view::npos ? path : path.substr(cut + 1);
  if (file.size() < 4) return false;
  return file.substr(0, file.size() - 4) == name;
}

bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace vidarc
