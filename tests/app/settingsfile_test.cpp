/*
 * Tests how the program's settings file is read. ParseSettingsFile takes the file's bytes and
 * fills a ProgramSettings line by line: title, folder, date-format text, draw-mode text, then a
 * pass_save line. The two text lines are turned into codes by DateFormatFromText and
 * DrawModeFromText. LoadProgramSettings looks for the file in the current folder and returns the
 * path it read. ReadSettingsFile reads a single path and refuses missing files and folders.
 */
#include "app/settingsfile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "util/text.h"

namespace vidarc {
namespace {

// One file's bytes and the settings expected after parsing them; savePassword 1 means saving is
// on.
struct FileCase {
  const char* name;
  std::string bytes;
  std::string title, folder, dateText, drawText;
  int savePassword;
};

// The cases show that CR or CRLF ends a line and LF alone does not. An empty line keeps its
// default, and only the exact text "pass_save=no" turns saving off. A folder holding a separator
// keeps "Vidarc".
TEST(SettingsFile, LineRules) {
  const std::string k300(300, 'x');
  FileCase cases[] = {
      {"empty file keeps the defaults", "", "Vidarc", "Vidarc", "YYYY-MM-DD", "YUV", 1},
      {"two lines set title and folder only", "My DVR\r\nSite7\r\n", "My DVR", "Site7", "YYYY-MM-DD", "YUV", 1},
      {"all five lines", "T\r\nF\r\nDD-MM-YYYY\r\nrgb\r\npass_save=no\r\n", "T", "F", "DD-MM-YYYY", "rgb", 0},
      {"CR alone ends a line", "T\rF\r\rRGB\rpass_save=no", "T", "F", "YYYY-MM-DD", "RGB", 0},
      {"letter case of pass_save leaves saving on", "T\r\nF\r\nX\r\nY\r\nPass_Save=No\r\n", "T", "F", "X", "Y", 1},
      {"trailing text after pass_save=no leaves saving on", "T\rF\rX\rY\rpass_save=no \r", "T", "F", "X", "Y", 1},
      {"empty lines keep their defaults", "\r\n\r\nMM-DD-YYYY\r\n", "Vidarc", "Vidarc", "MM-DD-YYYY", "YUV", 1},
      {"LF-only file reads as one line", "Title\nFolder\nMM-DD-YYYY\n", "TitleFolderMM-DD-YYYY", "Vidarc",
       "YYYY-MM-DD", "YUV", 1},
      {"long line keeps 259 characters", k300 + "\r\nF\r\n", k300.substr(0, 259), "F", "YYYY-MM-DD", "YUV", 1},
      {"folder that is a path keeps the default", "T\r\n../../etc\r\n", "T", "Vidarc", "YYYY-MM-DD", "YUV", 1},
      {"folder with a separator keeps the default", "T\r\na/b\r\n", "T", "Vidarc", "YYYY-MM-DD", "YUV", 1},
  };
  // Each case parses into a fresh ProgramSettings, so any line the bytes lack shows its default.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramSettings s;
    ParseSettingsFile(c.bytes, s);
    EXPECT_EQ(s.title, c.title);
    EXPECT_EQ(s.defFolder, c.folder);
    EXPECT_EQ(s.dateFormatText, c.dateText);
    EXPECT_EQ(s.drawModeText, c.drawText);
    EXPECT_EQ(s.savePassword, c.savePassword);
  }
}

TEST(SettingsFile, LongLineDoesNotSpillIntoTheNext) {
  // The dropped rest of a long line must not become line 2.
  ProgramSettings s;
  ParseSettingsFile(std::string(300, 'a') + "\r\n" + "Folder\r\n", s);
  EXPECT_EQ(s.title.size(), 259u);
  EXPECT_EQ(s.defFolder, "Folder");
}

// Date texts match without regard to case, and an unknown or empty text gives 0. "RGB" matches in
// any case, but "RGB " with a trailing space gives 0.
TEST(SettingsFile, TextsToCodes) {
  EXPECT_EQ(DateFormatFromText("MM-DD-YYYY"), 1);
  EXPECT_EQ(DateFormatFromText("dd-mm-yyyy"), 2);
  EXPECT_EQ(DateFormatFromText("YYYY-MM-DD"), 0);
  EXPECT_EQ(DateFormatFromText(""), 0);
  EXPECT_EQ(DrawModeFromText("RGB"), 1);
  EXPECT_EQ(DrawModeFromText("Rgb"), 1);
  EXPECT_EQ(DrawModeFromText("YUV"), 0);
  EXPECT_EQ(DrawModeFromText("RGB "), 0);
}

// The current folder is first switched to an empty temporary folder, so the only path that can
// come back is the system-wide one. Once a file is written there, that local file is read first.
TEST(SettingsFile, CurrentFolderFirstThenNone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::string folder = TextToBytes(dir.path());
  std::string old = std::filesystem::current_path().string();
  std::filesystem::current_path(folder);
  ProgramSettings none;
  std::string read = LoadProgramSettings(none);
  // Without a file here only the system-wide copy could have been read.
  EXPECT_TRUE(read.empty() || read == "/etc/vidarc/Vidarc.bin");
  std::ofstream(folder + "/Vidarc.bin", std::ios::binary) << "Here\r\nHereFolder\r\n";
  ProgramSettings s;
  EXPECT_EQ(LoadProgramSettings(s), folder + "/Vidarc.bin");
  EXPECT_EQ(s.title, "Here");
  EXPECT_EQ(s.defFolder, "HereFolder");
  std::filesystem::current_path(old);
}

// A failed read returns false and leaves the settings as they were.
TEST(SettingsFile, MissingFileIsRefused) {
  ProgramSettings s;
  s.title = "kept";
  EXPECT_FALSE(ReadSettingsFile("/nonexistent/Vidarc.bin", s));
  EXPECT_EQ(s.title, "kept");
  EXPECT_FALSE(ReadSettingsFile("/tmp", s));  // a folder is no settings file
}

}  // namespace
}  // namespace vidarc
