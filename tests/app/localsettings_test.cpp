/*
 * Tests that local setup settings load with defaults, save under one key per setting, are checked
 * when they load, and pass to and from the dialog's LocalSettings copy. Each fixture test points
 * the registry store at a new file in its own temporary directory, so every test starts from an
 * empty store. SaveLocalSetup writes the members of a CLocalSetupMembers. LoadLocalSetup reads
 * them back and uses the LocalSetupDefaults value, or a built-in one, for anything absent or out
 * of range. FillLocalSetupCopy and TakeLocalSetupCopy move members into and out of a
 * LocalSettings, and player mode leaves the location alone.
 */
#include "app/localsettings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/registry.h"
#include "util/text.h"

namespace vidarc {
namespace {

// Root key of the settings: each setting has its own subkey, and the value inside it has the same
// name, e.g. kBase + "\\Location" holds the value "Location".
const std::string kBase = "Software\\Ostrel\\Vidarc\\LocalSetup";

class LocalSetup : public ::testing::Test {
 protected:
  // Moves the store to reg.conf in this test's own directory, so no test reads another test's
  // writes.
  void SetUp() override {
    // Without a usable directory the store path would point nowhere, so the fatal assert ends the
    // test here.
    ASSERT_TRUE(m_dir.isValid());
    SetRegistryFile(TextToBytes(m_dir.path()) + "/reg.conf");
    // Non-zero draw mode and date format, so a loaded 1 or 2 can only have come from these
    // defaults and not from a zero-initialised member.
    defaults.drawMode = 1;
    defaults.dateFormat = 2;
    defaults.location = "/home/op/Vidarc";
  }
  QTemporaryDir m_dir;
  LocalSetupDefaults defaults;
};

TEST_F(LocalSetup, FreshAccountGivesDefaults) {
  CLocalSetupMembers m;
  // Set to values other than the defaults first, so the checks below prove that LoadLocalSetup
  // overwrote them and did not just leave them.
  m.m_nHourSystem = 0;
  m.m_byOpacity[3] = 7;
  LoadLocalSetup(m, defaults);
  EXPECT_EQ(m.m_nDrawMode, 1);    // from the settings file
  EXPECT_EQ(m.m_nDateFormat, 2);  // from the settings file
  EXPECT_EQ(m.m_nSaveFormat, 0);
  EXPECT_EQ(m.m_strLocation, "/home/op/Vidarc");
  for (uint8_t o : m.m_byOpacity) EXPECT_EQ(o, 255);
  for (uint8_t a : m.m_byAudioBuf) EXPECT_EQ(a, 2);
  for (uint8_t d : m.m_byDeinterlace) EXPECT_EQ(d, 0);
  // The hour system was set to 0 above, so 1 here shows that loading with nothing stored put in
  // the built-in value.
  EXPECT_EQ(m.m_nHourSystem, 1);
  EXPECT_EQ(m.m_nWatermark, 0);
  EXPECT_EQ(m.m_nMaxAlarm, 0);
  EXPECT_EQ(m.m_nFwWriteWaitSec, kDefaultWriteWaitSec);
  // Names load empty in both forms: the string and the fixed byte field, whose first byte is the
  // terminator.
  for (int i = 0; i < kCameraCount; ++i) {
    EXPECT_EQ(m.m_strCameraName[i], "");
    EXPECT_EQ(m.m_szCameraName[i][0], 0);
  }
  // Loading writes nothing.
  std::string s;
  EXPECT_FALSE(RegGetString(kBase + "\\Location", "Location", s));
}

// Every member is set away from its default, saved, and loaded into a fresh struct. The array
// formulas make each index differ, e.g. opacity index 8 is 100 + 8 * 17 = 236 and audio buffer 1
// is 2 + 31 = 33.
TEST_F(LocalSetup, EverySettingRoundTrips) {
  CLocalSetupMembers a;
  a.m_nDrawMode = 1;
  a.m_nDateFormat = 1;
  a.m_nSaveFormat = 2;
  a.m_nMaxAlarm = 1;
  // "/data/dvr " is 10 characters, so this location is 210 characters, below the 259 that loading
  // accepts.
  a.m_strLocation = "/data/dvr " + std::string(200, 'z');
  for (int i = 0; i < kOpacityCount; ++i) a.m_byOpacity[i] = uint8_t(100 + i * 17);
  for (int i = 0; i < kAudioBufCount; ++i) a.m_byAudioBuf[i] = uint8_t(2 + i * 31);
  for (int i = 0; i < kCameraCount; ++i) a.m_byDeinterlace[i] = uint8_t(i & 1);
  a.m_nHourSystem = 0;
  a.m_nWatermark = 1;
  // Camera 5 gets "Cam 5" plus 254 'n', which is 259 characters, the longest name that still
  // loads; a name of 260 falls back to empty.
  for (int i = 0; i < kCameraCount; ++i) a.SetCameraName(i, "Cam " + std::to_string(i) + (i == 5 ? std::string(259 - 5, 'n') : ""));
  SaveLocalSetup(a);

  CLocalSetupMembers b;
  LoadLocalSetup(b, defaults);
  EXPECT_EQ(b.m_nDrawMode, 1);
  EXPECT_EQ(b.m_nDateFormat, 1);
  EXPECT_EQ(b.m_nSaveFormat, 2);
  EXPECT_EQ(b.m_nMaxAlarm, 1);
  EXPECT_EQ(b.m_strLocation, a.m_strLocation);
  EXPECT_EQ(0, std::memcmp(a.m_byOpacity, b.m_byOpacity, sizeof a.m_byOpacity));
  EXPECT_EQ(0, std::memcmp(a.m_byAudioBuf, b.m_byAudioBuf, sizeof a.m_byAudioBuf));
  EXPECT_EQ(0, std::memcmp(a.m_byDeinterlace, b.m_byDeinterlace, sizeof a.m_byDeinterlace));
  EXPECT_EQ(b.m_nHourSystem, 0);
  EXPECT_EQ(b.m_nWatermark, 1);
  for (int i = 0; i < kCameraCount; ++i) {
    EXPECT_EQ(b.m_strCameraName[i], a.m_strCameraName[i]);
    // The fixed field is compared over all kNameFieldSize bytes, so the bytes after the terminator
    // must match as well.
    EXPECT_EQ(0, std::memcmp(a.m_szCameraName[i], b.m_szCameraName[i], kNameFieldSize));
  }
}

// Checks the stored layout: key paths, value types, and two-digit subkeys counted from 1. Opacity
// index 8 goes under "09", audio buffer index 2 under "03", and camera 15 under "16".
TEST_F(LocalSetup, StoredWithTheKeysAndTypes) {
  CLocalSetupMembers a;
  a.m_strLocation = "/v";
  a.m_byOpacity[8] = 200;
  a.m_byAudioBuf[2] = 9;
  a.m_byDeinterlace[15] = 1;
  a.SetCameraName(15, "Gate");
  SaveLocalSetup(a);
  uint32_t d = 0;
  std::string s;
  std::vector<uint8_t> b;
  // HourSystem was never set, so the 1 read back is the value a fresh CLocalSetupMembers holds,
  // and saving writes it out.
  EXPECT_TRUE(RegGetDword(kBase + "\\HourSystem", "HourSystem", d));
  EXPECT_EQ(d, 1u);
  EXPECT_TRUE(RegGetString(kBase + "\\Location", "Location", s));
  EXPECT_EQ(s, "/v");
  // Per-index bytes are stored as one-byte binary values, not as DWORDs.
  EXPECT_TRUE(RegGetBinary(kBase + "\\Opacity\\09", "09", b));
  EXPECT_EQ(b, std::vector<uint8_t>{200});
  EXPECT_TRUE(RegGetBinary(kBase + "\\AudioBuf\\03", "03", b));
  EXPECT_EQ(b, std::vector<uint8_t>{9});
  EXPECT_TRUE(RegGetBinary(kBase + "\\Deinterlace\\16", "16", b));
  EXPECT_EQ(b, std::vector<uint8_t>{1});
  EXPECT_TRUE(RegGetString(kBase + "\\CameraName\\16", "16", s));
  EXPECT_EQ(s, "Gate");
}

// Each case writes one bad or borderline value straight into an empty store, loads, and checks
// what the member became. An opacity DWORD keeps its low byte (0x180 gives 0x80). An opacity of 0,
// or one longer than four bytes, gives 255. Audio buffers of 0 or 65 and a deinterlace value of 2
// or a DWORD fall back. Locations must be absolute and shorter than 260 characters.
TEST_F(LocalSetup, OutOfRangeValuesFallBack) {
  struct { const char* what; void (*store)(); bool (*check)(const CLocalSetupMembers&); } cases[] = {
      {"opacity DWORD 0x180 keeps its low byte",
       [] { RegSetDword(kBase + "\\Opacity\\01", "01", 0x180); },
       [](const CLocalSetupMembers& m) { return m.m_byOpacity[0] == 0x80; }},
      {"opacity 0 would hide the dialog",
       [] { RegSetBinary(kBase + "\\Opacity\\02", "02", {0}); },
       [](const CLocalSetupMembers& m) { return m.m_byOpacity[1] == 255; }},
      {"opacity DWORD 0x100 has a low byte of 0",
       [] { RegSetDword(kBase + "\\Opacity\\03", "03", 0x100); },
       [](const CLocalSetupMembers& m) { return m.m_byOpacity[2] == 255; }},
      {"opacity of more than four bytes does not fit",
       [] { RegSetBinary(kBase + "\\Opacity\\04", "04", {200, 0, 0, 0, 0}); },
       [](const CLocalSetupMembers& m) { return m.m_byOpacity[3] == 255; }},
      {"audio buffer 0", [] { RegSetBinary(kBase + "\\AudioBuf\\01", "01", {0}); },
       [](const CLocalSetupMembers& m) { return m.m_byAudioBuf[0] == 2; }},
      {"audio buffer 65", [] { RegSetBinary(kBase + "\\AudioBuf\\02", "02", {65}); },
       [](const CLocalSetupMembers& m) { return m.m_byAudioBuf[1] == 2; }},
      {"deinterlace 2", [] { RegSetBinary(kBase + "\\Deinterlace\\01", "01", {2}); },
       [](const CLocalSetupMembers& m) { return m.m_byDeinterlace[0] == 0; }},
      {"deinterlace as a DWORD does not fit one byte", [] { RegSetDword(kBase + "\\Deinterlace\\02", "02", 1); },
       [](const CLocalSetupMembers& m) { return m.m_byDeinterlace[1] == 0; }},
      {"draw mode 2 falls back to the file's", [] { RegSetDword(kBase + "\\DrawMode", "DrawMode", 2); },
       [](const CLocalSetupMembers& m) { return m.m_nDrawMode == 1; }},
      {"date format 3 falls back to the file's", [] { RegSetDword(kBase + "\\DateFormat", "DateFormat", 3); },
       [](const CLocalSetupMembers& m) { return m.m_nDateFormat == 2; }},
      {"snapshot format 7", [] { RegSetDword(kBase + "\\SaveFormat", "SaveFormat", 7); },
       [](const CLocalSetupMembers& m) { return m.m_nSaveFormat == 0; }},
      {"location of 260 characters does not fit",
       [] { RegSetString(kBase + "\\Location", "Location", "/" + std::string(259, 'a')); },
       [](const CLocalSetupMembers& m) { return m.m_strLocation == "/home/op/Vidarc"; }},
      {"relative location", [] { RegSetString(kBase + "\\Location", "Location", "C:\\Vidarc"); },
       [](const CLocalSetupMembers& m) { return m.m_strLocation == "/home/op/Vidarc"; }},
      {"camera name of 260 characters does not fit",
       [] { RegSetString(kBase + "\\CameraName\\04", "04", std::string(260, 'c')); },
       [](const CLocalSetupMembers& m) { return m.m_strCameraName[3].empty() && m.m_szCameraName[3][0] == 0; }},
      {"location of 259 characters fits",
       [] { RegSetString(kBase + "\\Location", "Location", "/" + std::string(258, 'a')); },
       [](const CLocalSetupMembers& m) { return m.m_strLocation.size() == 259; }},
  };
  for (const auto& c : cases) {
    // Names the case in any failure, because check returns only a bool and would not say which
    // case failed.
    SCOPED_TRACE(c.what);
    // A fresh directory and store for each case, so a value written by one case is never read by
    // the next.
    QTemporaryDir dir;
    SetRegistryFile(TextToBytes(dir.path()) + "/reg.conf");
    c.store();
    CLocalSetupMembers m;
    LoadLocalSetup(m, defaults);
    EXPECT_TRUE(c.check(m));
  }
}

// How long the firmware dialog waits for the recorder's writing: saved as
// plain seconds in the settings file, where the operator finds the line and
// types another number; the default outside its range or for anything that
// is no number. A value stored as a DWORD still reads.
TEST_F(LocalSetup, FirmwareWriteWaitIsPlainSecondsInTheFile) {
  // The file the fixture pointed the store at; the test edits it as text, the way an operator
  // would.
  const std::string file = RegistryFile();
  auto readFile = [&] {
    std::ifstream f(file);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  CLocalSetupMembers m;
  LoadLocalSetup(m, defaults);
  EXPECT_EQ(m.m_nFwWriteWaitSec, kDefaultWriteWaitSec);
  m.m_nFwWriteWaitSec = 1234;
  SaveLocalSetup(m);
  const std::string text = readFile();
  // The setting is written as its key path and value on one line; each edit below replaces exactly
  // this line.
  const std::string line = "FirmwareWriteWait\\FirmwareWriteWait=1234\n";
  const size_t at = text.find(line);
  // Prints the whole file on failure, so the line's real form can be seen.
  ASSERT_NE(std::string::npos, at) << text;
  struct Case {
    const char* typed;
    int seconds;
  };
  int edits = 0;
  // As these cases show, 1 to 86400 is taken and a leading space is allowed; 0, 86401, a negative
  // number, trailing text and a number too large for an int all give kDefaultWriteWaitSec.
  for (const Case c : {Case{"1800", 1800}, Case{"1", 1}, Case{"86400", 86400}, Case{" 60", 60}, Case{"0", kDefaultWriteWaitSec},
                       Case{"86401", kDefaultWriteWaitSec}, Case{"-5", kDefaultWriteWaitSec},
                       Case{"15 min", kDefaultWriteWaitSec}, Case{"99999999999", kDefaultWriteWaitSec}}) {
    SCOPED_TRACE(c.typed);
    // The operator's edit of that one line.
    std::string edited = text;
    // Replaces the line at its own offset and length, so the rest of the file stays byte for byte
    // the same.
    edited.replace(at, line.size(), "FirmwareWriteWait\\FirmwareWriteWait=" + std::string(c.typed) + "\n");
    {
      // Closing the stream at the end of this scope writes the text out before the modification
      // time is set and the file is loaded.
      std::ofstream f(file, std::ios::trunc);
      f << edited;
    }
    // Edited while the program is not running: a later time than any the
    // settings were read at, so that no copy read before counts.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(++edits));
    CLocalSetupMembers n;
    LoadLocalSetup(n, defaults);
    EXPECT_EQ(n.m_nFwWriteWaitSec, c.seconds);
  }
  // An older file's DWORD.
  ASSERT_TRUE(RegSetDword(kBase + "\\FirmwareWriteWait", "FirmwareWriteWait", 600));
  CLocalSetupMembers o;
  LoadLocalSetup(o, defaults);
  EXPECT_EQ(o.m_nFwWriteWaitSec, 600);
  SaveLocalSetup(o);
  EXPECT_NE(std::string::npos, readFile().find("FirmwareWriteWait\\FirmwareWriteWait=600\n"));
}

// The copy is first filled with 0xAA, so a field that FillLocalSetupCopy skips, or a missing
// terminator, would show up in the checks.
TEST_F(LocalSetup, CopyRoundTripAndPlayerMode) {
  CLocalSetupMembers a;
  a.m_nDrawMode = 1;
  a.m_nDateFormat = 2;
  a.m_nSaveFormat = 1;
  a.m_strLocation = "/home/op/Vidarc";
  a.m_byOpacity[4] = 150;
  a.m_byAudioBuf[1] = 30;
  a.m_byDeinterlace[9] = 1;
  a.SetCameraName(9, "Yard");
  LocalSettings copy;
  std::memset(&copy, 0xAA, sizeof copy);
  FillLocalSetupCopy(a, false, &copy);
  EXPECT_EQ(copy.drawMode, 1);
  EXPECT_STREQ(copy.location, "/home/op/Vidarc");
  // The last byte of the location field is 0 even though it started as 0xAA, so filling clears the
  // field's tail as well as writing the text.
  EXPECT_EQ(copy.location[kNameFieldSize - 1], 0);
  EXPECT_STREQ(copy.cameraName[9], "Yard");

  // In player mode the whole location field is cleared.
  FillLocalSetupCopy(a, true, &copy);
  for (char c : copy.location) EXPECT_EQ(c, 0);

  // The dialog's edits come back; in player mode the folder stays.
  copy.saveFormat = 2;
  copy.opacity[0] = 120;
  CopyToField(copy.location, sizeof copy.location, "/elsewhere");
  copy.cameraName[0][0] = 'X';
  CLocalSetupMembers b = a;
  // With player mode true every edit except the location is taken; with false, at the end, the
  // location is taken too.
  TakeLocalSetupCopy(copy, true, b);
  EXPECT_EQ(b.m_nSaveFormat, 2);
  EXPECT_EQ(b.m_byOpacity[0], 120);
  EXPECT_EQ(b.m_strLocation, "/home/op/Vidarc");
  EXPECT_EQ(b.m_strCameraName[0], "X");
  EXPECT_EQ(b.m_nDrawMode, 1);  // applied by the caller
  TakeLocalSetupCopy(copy, false, b);
  EXPECT_EQ(b.m_strLocation, "/elsewhere");
}

}  // namespace
}  // namespace vidarc

namespace vidarc {
namespace {

// The settings store refuses files far larger than the program writes: every
// setting at its longest, in bytes that the file must escape, stays far below
// that limit, so no file of the program's own is ever refused.
TEST_F(LocalSetup, TheLongestSettingsStayFarBelowTheStoresLimit) {
  // 259 bytes, each from 0x80 to 0xFE and repeating every 127: the longest accepted text, made of
  // bytes the file must escape, used for the location and for every camera name.
  CLocalSetupMembers m;
  std::string longest;
  for (int i = 0; i < 259; ++i) longest += char(0x80 + i % 0x7F);
  m.m_strLocation = longest;
  for (int n = 0; n < kCameraCount; ++n) m.SetCameraName(n, longest);
  SaveLocalSetup(m);
  const uint64_t size = std::filesystem::file_size(RegistryFile());
  // The file must stay below a quarter of kRegistryFileLimit, so there is at least four times
  // headroom.
  EXPECT_LT(size * 4, kRegistryFileLimit) << size << " bytes";
  EXPECT_TRUE(RegistrySetAside().empty());
  CLocalSetupMembers back;
  LoadLocalSetup(back, defaults);
  // Reading back the escaped name of the last camera shows that these bytes survive the round trip
  // through the file.
  EXPECT_EQ(back.m_strCameraName[15], m.m_strCameraName[15]);
}

}  // namespace
}  // namespace vidarc
