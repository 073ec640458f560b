/*
 * Loads, saves and copies the client's local settings. Each setting has its own key under
 * kLocalSetupKey, and array elements sit in numbered subkeys. LoadLocalSetup reads them through
 * ReadRaw, ReadNumber and ReadText, and any value that is missing, too large or out of range gets
 * its default. SaveLocalSetup writes the members back in the same layout. FillLocalSetupCopy and
 * TakeLocalSetupCopy move values between the members and the dialog's fixed-size working copy, and
 * the take side applies the same range checks as loading.
 */
#include "app/localsettings.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/registry.h"
#include "util/text.h"

namespace vidarc {

const char* const kLocalSetupKey = "Software\\Ostrel\\Vidarc\\LocalSetup";

namespace {

std::string ScalarKey(const char* name) { return std::string(kLocalSetupKey) + "\\" + name; }

// A two-digit, zero-padded element number that serves as both the subkey and the value name: 1
// gives "01".
std::string Index(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

std::string ElementKey(const char* array, int n) {
  return std::string(kLocalSetupKey) + "\\" + array + "\\" + Index(n);
}

// A value as the bytes it holds, whatever type it was stored with; false when
// it is missing or holds more than `maxBytes` (it would not fit the field).
// A string counts with its terminating NUL.
bool ReadRaw(const std::string& key, const std::string& value, size_t maxBytes, std::vector<uint8_t>& out) {
  uint32_t d;
  // A DWORD is tried first and split into four bytes, low byte first, so a stored 0x180 becomes 80
  // 01 00 00.
  if (RegGetDword(key, value, d)) {
    out = {uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), uint8_t(d >> 24)};
  } else if (RegGetBinary(key, value, out)) {
    // taken as stored
  } else {
    std::string s;
    if (!RegGetString(key, value, s)) return false;
    out.assign(s.begin(), s.end());
    out.push_back(0);
  }
  // An empty value also fails, so callers may read out[0] without checking.
  return !out.empty() && out.size() <= maxBytes;
}

// A 4-byte number (a shorter value is zero-extended, as a query into a
// zeroed 4-byte buffer would read it).
bool ReadNumber(const std::string& key, const std::string& value, uint32_t& v) {
  std::vector<uint8_t> raw;
  if (!ReadRaw(key, value, 4, raw)) return false;
  // Pads with zeros, so a one-byte binary 0x80 reads as 0x00000080.
  raw.resize(4, 0);
  v = uint32_t(raw[0]) | uint32_t(raw[1]) << 8 | uint32_t(raw[2]) << 16 | uint32_t(raw[3]) << 24;
  return true;
}

bool ReadText(const std::string& key, const std::string& value, std::string& s) {
  std::string raw;
  if (!RegGetString(key, value, raw)) return false;
  // A 259-character string fits the 260-byte field with its NUL; a longer one is refused rather
  // than cut.
  if (raw.size() + 1 > kNameFieldSize) return false;  // does not fit with its NUL
  // Everything from an embedded NUL onward is dropped.
  if (size_t z = raw.find('\0'); z != std::string::npos) raw.resize(z);
  s = raw;
  return true;
}

int NumberOr(const char* name, int lo, int hi, int def) {
  uint32_t v;
  if (!ReadNumber(ScalarKey(name), name, v)) return def;
  // When lo > hi the range check is off. HourSystem, Watermark and MaxAlarm pass (1, 0), so any
  // stored number is taken.
  if (lo <= hi && (v < uint32_t(lo) || v > uint32_t(hi))) return def;
  return int(v);
}

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

void WriteNumber(const char* name, int v) { RegSetDword(ScalarKey(name), name, uint32_t(v)); }

}  // namespace

bool IsValidDataFolder(const std::string& s) {
  // Absolute here means the path starts with '/'. The size must stay below kNameFieldSize so the
  // folder fits the location field together with its NUL.
  return !s.empty() && s[0] == '/' && s.size() < kNameFieldSize && s.find('\0') == std::string::npos;
}

void CLocalSetupMembers::ResetLocalSetup() {
  m_nDrawMode = 0;
  m_nDateFormat = 0;
  m_nSaveFormat = 0;
  m_nMaxAlarm = 0;
  m_strLocation.clear();
  std::memset(m_byDeinterlace, 0, sizeof m_byDeinterlace);
  m_nHourSystem = 1;
  m_nWatermark = 0;
  m_nFwWriteWaitSec = kDefaultWriteWaitSec;
  for (auto& s : m_strCameraName) s.clear();
  std::memset(m_szCameraName, 0, sizeof m_szCameraName);
  std::memset(m_byOpacity, kDefaultOpacity, sizeof m_byOpacity);
  std::memset(m_byAudioBuf, kDefaultAudioBuf, sizeof m_byAudioBuf);
}

void CLocalSetupMembers::SetCameraName(int n, const std::string& name) {
  if (n < 0 || n >= kCameraCount) return;
  CopyToField(m_szCameraName[n], kNameFieldSize, name);
  // The string form is rebuilt from the field rather than taken from `name`, so both forms hold
  // the same bytes, whatever CopyToField stored.
  m_strCameraName[n] = FieldToBytes(m_szCameraName[n], kNameFieldSize);
}

void LoadLocalSetup(CLocalSetupMembers& m, const LocalSetupDefaults& d) {
  // Values that choose between a few meanings are range-checked: anything
  // else would select nothing or index past a table.
  m.m_nDrawMode = NumberOr("DrawMode", 0, 1, InRange(d.drawMode, 0, 1) ? d.drawMode : 0);
  // The fallback defaults pass the same range check, so a settings-file date format of 5 gives 0.
  m.m_nDateFormat = NumberOr("DateFormat", 0, 2, InRange(d.dateFormat, 0, 2) ? d.dateFormat : 0);
  // The snapshot format has no outside default: a missing or bad value gives 0.
  m.m_nSaveFormat = NumberOr("SaveFormat", 0, 2, 0);

  std::string loc;
  // A stored folder is used only when it is valid. Otherwise the default folder is taken as given,
  // without that check.
  m.m_strLocation = ReadText(ScalarKey("Location"), "Location", loc) && IsValidDataFolder(loc) ? loc : d.location;

  for (int i = 0; i < kOpacityCount; ++i) {
    uint32_t v;
    m.m_byOpacity[i] = kDefaultOpacity;
    // The low byte is what counts (a DWORD of 0x180 is an opacity of 0x80),
    // and it must leave the dialog visible.
    if (ReadNumber(ElementKey("Opacity", i + 1), Index(i + 1), v) && InRange(int(v & 0xFF), kMinOpacity, kMaxOpacity))
      m.m_byOpacity[i] = uint8_t(v);
  }
  for (int i = 0; i < kAudioBufCount; ++i) {
    uint32_t v;
    m.m_byAudioBuf[i] = kDefaultAudioBuf;
    if (ReadNumber(ElementKey("AudioBuf", i + 1), Index(i + 1), v) && InRange(int(v & 0xFF), kMinAudioBuf, kMaxAudioBuf))
      m.m_byAudioBuf[i] = uint8_t(v);
  }
  for (int i = 0; i < kCameraCount; ++i) {
    std::vector<uint8_t> raw;
    m.m_byDeinterlace[i] = 0;
    // The 1-byte limit refuses a DWORD (4 bytes) and any non-empty string. Only a one-byte binary,
    // or an empty string that reads as 0, can set the value.
    if (ReadRaw(ElementKey("Deinterlace", i + 1), Index(i + 1), 1, raw) && raw[0] <= 1) m.m_byDeinterlace[i] = raw[0];
  }
  m.m_nHourSystem = NumberOr("HourSystem", 1, 0, 1);
  m.m_nWatermark = NumberOr("Watermark", 1, 0, 0);
  m.m_nMaxAlarm = NumberOr("MaxAlarm", 1, 0, 0);
  // A value outside kMinWriteWaitSec to kMaxWriteWaitSec falls back to the default, e.g. 0 gives
  // 900 seconds.
  m.m_nFwWriteWaitSec = NumberOr("FirmwareWriteWait", kMinWriteWaitSec, kMaxWriteWaitSec, kDefaultWriteWaitSec);
  for (int i = 0; i < kCameraCount; ++i) {
    std::string name;
    // A missing or oversized name clears that camera's name rather than keeping the earlier one.
    if (!ReadText(ElementKey("CameraName", i + 1), Index(i + 1), name)) name.clear();
    m.SetCameraName(i, name);
  }
}

void SaveLocalSetup(const CLocalSetupMembers& m) {
  WriteNumber("DrawMode", m.m_nDrawMode);
  WriteNumber("DateFormat", m.m_nDateFormat);
  WriteNumber("SaveFormat", m.m_nSaveFormat);
  RegSetString(ScalarKey("Location"), "Location", m.m_strLocation);
  for (int i = 0; i < kOpacityCount; ++i)
    RegSetBinary(ElementKey("Opacity", i + 1), Index(i + 1), {m.m_byOpacity[i]});
  for (int i = 0; i < kAudioBufCount; ++i)
    RegSetBinary(ElementKey("AudioBuf", i + 1), Index(i + 1), {m.m_byAudioBuf[i]});
  for (int i = 0; i < kCameraCount; ++i)
    RegSetBinary(ElementKey("Deinterlace", i + 1), Index(i + 1), {m.m_byDeinterlace[i]});
  WriteNumber("HourSystem", m.m_nHourSystem);
  WriteNumber("Watermark", m.m_nWatermark);
  WriteNumber("MaxAlarm", m.m_nMaxAlarm);
  SaveFirmwareWriteWait(m);
  for (int i = 0; i < kCameraCount; ++i)
    RegSetString(ElementKey("CameraName", i + 1), Index(i + 1), m.m_strCameraName[i]);
}

void SaveFirmwareWriteWait(const CLocalSetupMembers& m) {
  // Plain seconds, so that the operator finds it in the settings file and
  // changes it there.
  RegSetPlainNumber(ScalarKey("FirmwareWriteWait"), "FirmwareWriteWait", uint32_t(m.m_nFwWriteWaitSec));
}

void FillLocalSetupCopy(const CLocalSetupMembers& m, bool playerMode, LocalSettings* c) {
  c->drawMode = uint8_t(m.m_nDrawMode);
  c->dateFormat = uint8_t(m.m_nDateFormat);
  c->saveFormat = uint8_t(m.m_nSaveFormat);
  c->maxAlarm = uint8_t(m.m_nMaxAlarm);
  // Zeroing the field first keeps it empty in player mode, and outside player mode it leaves no
  // old bytes after the copied folder.
  std::memset(c->location, 0, sizeof c->location);
  if (!playerMode) CopyToField(c->location, sizeof c->location, m.m_strLocation);
  std::memcpy(c->opacity, m.m_byOpacity, sizeof c->opacity);
  std::memcpy(c->audioBuf, m.m_byAudioBuf, sizeof c->audioBuf);
  c->hourSystem = uint8_t(m.m_nHourSystem);
  c->watermark = uint8_t(m.m_nWatermark);
  std::memcpy(c->deinterlace, m.m_byDeinterlace, sizeof c->deinterlace);
  for (int i = 0; i < kCameraCount; ++i) CopyToField(c->cameraName[i], kNameFieldSize, m.m_strCameraName[i]);
}

void TakeLocalSetupCopy(const LocalSettings& c, bool playerMode, CLocalSetupMembers& m) {
  // Fields with a fixed set of meanings are taken only when in range. An out-of-range value keeps
  // the member's current value, not a default.
  if (c.saveFormat <= 2) m.m_nSaveFormat = c.saveFormat;
  if (c.dateFormat <= 2) m.m_nDateFormat = c.dateFormat;
  // maxAlarm, hourSystem and watermark are taken without a check, matching loading, where any
  // number is accepted for them.
  m.m_nMaxAlarm = c.maxAlarm;
  if (!playerMode) {
    std::string loc = FieldToBytes(c.location, sizeof c.location);
    if (IsValidDataFolder(loc)) m.m_strLocation = loc;
  }
  for (int i = 0; i < kOpacityCount; ++i)
    if (InRange(c.opacity[i], kMinOpacity, kMaxOpacity)) m.m_byOpacity[i] = c.opacity[i];
  for (int i = 0; i < kAudioBufCount; ++i)
    if (InRange(c.audioBuf[i], kMinAudioBuf, kMaxAudioBuf)) m.m_byAudioBuf[i] = c.audioBuf[i];
  for (int i = 0; i < kCameraCount; ++i)
    if (c.deinterlace[i] <= 1) m.m_byDeinterlace[i] = c.deinterlace[i];
  m.m_nHourSystem = c.hourSystem;
  m.m_nWatermark = c.watermark;
  // Names always replace the members; an empty field gives an empty name.
  for (int i = 0; i < kCameraCount; ++i) m.SetCameraName(i, FieldToBytes(c.cameraName[i], kNameFieldSize));
}

}  // namespace vidarc
