#pragma once
// The client's own settings (not the recorder's): the members the main window
// keeps, the working copy `LocalSettings` that the local setup dialog edits,
// and their load and save under Software\Ostrel\Vidarc\LocalSetup.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vidarc {

constexpr int kOpacityCount = 9;     // alpha of the layered dialogs by kind (see OpacityKind)
constexpr int kAudioBufCount = 3;    // live, remote playback, local playback
constexpr int kCameraCount = 16;
constexpr size_t kNameFieldSize = 260;

// Ranges a stored value must lie in; anything else gives the default.
constexpr int kMinOpacity = 100;
constexpr int kMaxOpacity = 255;
constexpr int kMinAudioBuf = 2;
constexpr int kMaxAudioBuf = 64;

// How long the firmware dialog waits for the recorder to say that it wrote
// an image (FirmwareWriteWait, plain seconds in the settings file; not in
// the local setup dialog).
constexpr int kDefaultWriteWaitSec = 900;
constexpr int kMinWriteWaitSec = 1;
constexpr int kMaxWriteWaitSec = 86400;

constexpr uint8_t kDefaultOpacity = 255;
constexpr uint8_t kDefaultAudioBuf = 2;

// The working copy edited by the local setup dialog, field by field as the
// dialog's pages know it.
struct LocalSettings {
  uint8_t drawMode;
  uint8_t dateFormat;
  uint8_t saveFormat;
  uint8_t maxAlarm;
  char location[kNameFieldSize];  // empty in player mode
  uint8_t opacity[kOpacityCount];
  uint8_t audioBuf[kAudioBufCount];
  uint8_t hourSystem;
  uint8_t watermark;
  uint8_t deinterlace[kCameraCount];
  char cameraName[kCameraCount][kNameFieldSize];
};

// The settings in effect, as the main window's local setup holds them.
// Worker threads read them without a lock; the user-interface thread
// changes them.
class CLocalSetupMembers {
 public:
  CLocalSetupMembers() { ResetLocalSetup(); }

  int m_nDrawMode;      // 0 YUV drawing, 1 RGB drawing
  int m_nDateFormat;    // 0 YYYY-MM-DD, 1 MM-DD-YYYY, 2 DD-MM-YYYY
  int m_nSaveFormat;    // snapshots: 0 JPEG, 1 BMP, 2 TIFF
  int m_nMaxAlarm;      // not 0: an alarm brings the main window forward
  std::string m_strLocation;  // the data folder (Log, Upgrade, Download, Saved)
  uint8_t m_byDeinterlace[kCameraCount];  // 0 deinterlace, 1 do not
  int m_nHourSystem;    // not 0: 24-hour clock
  int m_nWatermark;     // 1: check watermarks in local playback
  std::string m_strCameraName[kCameraCount];
  char m_szCameraName[kCameraCount][kNameFieldSize];
  uint8_t m_byOpacity[kOpacityCount];
  uint8_t m_byAudioBuf[kAudioBufCount];
  // How long the recorder may take to write a firmware image, in seconds:
  // FirmwareWriteWait, which the operator sets in the settings file for a
  // recorder that writes for longer (saved back as plain seconds).
  int m_nFwWriteWaitSec;

  // The values before anything is read: zeros, empty names, opaque
  // dialogs, audio buffers of 2, 24-hour clock.
  void ResetLocalSetup();
  // Sets camera name n in both its forms.
  void SetCameraName(int n, const std::string& name);
};

// What a missing setting falls back to beyond the fixed defaults: the
// settings file's draw mode and date format, and the default data folder.
struct LocalSetupDefaults {
  int drawMode = 0;
  int dateFormat = 0;
  std::string location;
};

// A data folder the program can use: absolute, and short enough to fit the
// 260-byte field with its terminating NUL.
bool IsValidDataFolder(const std::string& folder);

// The key everything lives under.
extern const char* const kLocalSetupKey;

// Reads every setting; a value that is missing, too large for its field or
// outside its range gives its default. Writes nothing.
void LoadLocalSetup(CLocalSetupMembers& m, const LocalSetupDefaults& defaults);
// Writes every setting. Callers never call it in player mode.
void SaveLocalSetup(const CLocalSetupMembers& m);
// The firmware writing wait alone, as plain seconds (SaveLocalSetup writes
// it too; the main window writes it at start so that it is in the file).
void SaveFirmwareWriteWait(const CLocalSetupMembers& m);

// Members -> working copy (the folder only outside player mode).
void FillLocalSetupCopy(const CLocalSetupMembers& m, bool playerMode, LocalSettings* copy);
// Working copy -> members, all but the draw mode (which needs the display
// window rebuilt, so the caller applies it), the folder only outside player
// mode. Values outside their range are refused as on loading.
void TakeLocalSetupCopy(const LocalSettings& copy, bool playerMode, CLocalSetupMembers& m);

}  // namespace vidarc
