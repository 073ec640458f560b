#pragma once
// The settings file Vidarc.bin: five plain-text lines written by whoever
// installs the program (title, folder name, default date format, default draw
// mode, password saving). The program only reads it.
#include <string>

namespace vidarc {

struct ProgramSettings {
  std::string title = "Vidarc";
  std::string defFolder = "Vidarc";   // name of the data folder in the home folder
  std::string dateFormatText = "YYYY-MM-DD";
  std::string drawModeText = "YUV";
  unsigned char savePassword = 1;
};

// Longest line kept; the rest of a longer line is dropped.
constexpr size_t kSettingsLineMax = 259;

// Applies the file's contents to `s` by the line rules: a line ends at CR or
// at the end of the data, LF bytes are skipped, empty lines leave their value
// as it was, and only an exact "pass_save=no" on line 5 turns saving off.
void ParseSettingsFile(const std::string& bytes, ProgramSettings& s);

// Reads one file into `s`; false (s untouched) when it cannot be read.
bool ReadSettingsFile(const std::string& path, ProgramSettings& s);

// The file of the current folder, else the system-wide copy; defaults when
// neither exists. Returns the path that was read, empty for none.
std::string LoadProgramSettings(ProgramSettings& s);

// Default date format (0 year first, 1 month first, 2 day first) and draw
// mode (0 YUV, 1 RGB) from the file's texts, compared without letter case.
int DateFormatFromText(const std::string& text);
int DrawModeFromText(const std::string& text);

}  // namespace vidarc
