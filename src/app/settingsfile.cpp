#include "app/settingsfile.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/paths.h"
#include "util/checks.h"
#include "util/text.h"

namespace vidarc {
namespace {

// The largest file worth reading: five lines of at most 259 characters plus
// line ends would be far less; anything bigger is not a settings file, but the
// reader still only looks at its first five lines.
constexpr std::streamsize kMaxFileBytes = 1 << 20;

}  // namespace

void ParseSettingsFile(const std::string& bytes, ProgramSettings& s) {
  std::string lines[5];
  size_t pos = 0;
  for (int n = 0; n < 5; ++n) {
    std::string& line = lines[n];
    while (pos < bytes.size()) {
      char c = bytes[pos++];
      if (c == '\r') break;
      if (c == '\n') continue;
      if (line.size() < kSettingsLineMax) line += c;
    }
    // A NUL byte ends the text of a line, as it would in a C string.
    if (size_t z = line.find('\0'); z != std::string::npos) line.resize(z);
  }
  if (!lines[0].empty()) s.title = lines[0];
  // The folder name becomes part of every data path, so only a plain name is
  // taken; anything else keeps the default folder.
  if (!lines[1].empty() && IsSafeFileName(lines[1])) s.defFolder = lines[1];
  if (!lines[2].empty()) s.dateFormatText = lines[2];
  if (!lines[3].empty()) s.drawModeText = lines[3];
  s.savePassword = 1;
  if (lines[4] == "pass_save=no") s.savePassword = 0;
}

bool ReadSettingsFile(const std::string& path, ProgramSettings& s) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes;
  bytes.resize(static_cast<size_t>(kMaxFileBytes));
  in.read(bytes.data(), kMaxFileBytes);
  bytes.resize(static_cast<size_t>(in.gcount()));
  ParseSettingsFile(bytes, s);
  return true;
}

std::string LoadProgramSettings(ProgramSettings& s) {
  std::string local = JoinPath(CurrentFolder(), "Vidarc.bin");
  if (ReadSettingsFile(local, s)) return local;
  std::string system = SystemSettingsFile();
  if (ReadSettingsFile(system, s)) return system;
  return {};
}

int DateFormatFromText(const std::string& text) {
  std::string u = AsciiUpper(text);
  if (u == "MM-DD-YYYY") return 1;
  if (u == "DD-MM-YYYY") return 2;
  return 0;
}

int DrawModeFromText(const std::string& text) { return AsciiUpper(text) == "RGB" ? 1 : 0; }

}  // namespace vidarc
