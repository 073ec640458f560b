#pragma once
// The recorder's configuration record: the whole configuration as one block
// of bytes, received in DB_INFO_ACK and sent back in DB_UPDATE_REQ.
//
// The record is kept exactly as it travels: every field wider than a byte
// stays big-endian in the buffer and is read and written through the
// explicit byte-order helpers, field by field, so there is never a moment in
// which the bytes are in host order. Loading a record (what a conversion to
// host order used to be) keeps the bytes; storing it (the conversion back)
// returns them, so a record that nobody edits goes back byte for byte.
//
// Every field the pages read or write is a row of one table (`ConfigFields`):
// offset, type, element count and stride, the version gate from which the
// recorder has it, the values a page may write, the page that owns it and
// whether it is a secret. A field element is present when its gate passes for
// the record's version and it lies inside the received length. An absent
// element reads 0 (or an empty text) and is never written.
//
// Secrets (account and mail passwords) never leave the record through traces,
// logs or dumps: the only dump is `RedactedHex`, which masks them. Every copy
// of the record wipes its bytes when it is destroyed, and `Wipe` does so at
// once; an assignment wipes what the record held before, and a record moved
// from is left empty (its bytes went with the move, none were copied). The
// bytes `Store` returns are a copy the caller wipes (`WipeBytes`).
//
// Not thread-safe: one record belongs to one thread at a time (the
// user-interface thread while the setup frame edits it).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/setupslots.h"

namespace vidarc {

// The pages see and edit at most this many bytes of a record; what the
// recorder sends beyond it travels back untouched.
constexpr size_t kConfigRecordMax = 0xFC00;

// ---- Versions -----------------------------------------------------------

// Record bytes 0 and 1. Both are whole numbers, so 3.14 is later than 3.8.
struct RecordVersion {
  uint8_t major = 0;
  uint8_t minor = 0;
};
constexpr int VersionKey(RecordVersion v) { return v.major * 256 + v.minor; }
// Version X.Y or later: major above X, or major X and minor at least Y.
constexpr bool AtLeast(RecordVersion v, uint8_t major, uint8_t minor) {
  return VersionKey(v) >= VersionKey({major, minor});
}

// ---- Gates: the versions from which the recorder has a field --------------

enum class FieldGate : uint8_t {
  kAlways,
  kBelow2_1,  // the city zone of recorders without NTP
  kBelow3_0,  // the two older account layouts
  kFrom2_0,
  kFrom2_1,
  kFrom2_2,
  kFrom2_5,
  kFrom2_7,
  kFrom3_0,
  kFrom3_1,
  kFrom3_2,
  kFrom3_4,
  kFrom3_7,
  kFrom3_9,
  kFrom3_11,
  kFrom3_12,
  kFrom3_13,
  kFrom3_14,
  kFrom3_17,
  kFrom3_19,
  kFrom3_21,
  kFrom3_23,
  kFrom3_24,
};

struct GateDef {
  FieldGate gate;
  RecordVersion from;   // first version that has it
  bool bounded;         // the field is gone again from `until` on
  RecordVersion until;
  const char* name;
};

// Every gate, in enum order.
std::span<const GateDef> Gates();
bool GatePasses(FieldGate gate, RecordVersion v);

// ---- Fields --------------------------------------------------------------

enum class FieldType : uint8_t {
  kU8,
  kU16,       // big-endian in the record
  kU32,       // big-endian in the record
  kText,      // 8-bit characters, zero-terminated inside the width
  kTextFull,  // 8-bit characters, zero-padded; may fill the whole width
};

// What a page may write into a numeric field.
struct LegalValues {
  enum Kind : uint8_t { kAny, kRange, kList };
  Kind kind = kAny;
  uint32_t lo = 0;
  uint32_t hi = 0;
  uint32_t step = 1;               // kRange: lo, lo + step, ... up to hi
  const uint32_t* list = nullptr;  // kList
  size_t listSize = 0;
};

enum class FieldId : uint16_t {
  // Fixed fields at the start.
  kVersionMajor,
  kVersionMinor,
  kVideoStandard,
  kBasicNumber,
  kRecorderClock,
  // Display pages.
  kHue,
  kSaturation,
  kContrast,
  kBrightness,
  kCovert,
  kCameraTitle,
  kSequenceMode,
  kDwell,
  kEventSequence,
  kDisplayList636,
  kDisplayOnOff637,
  kDisplayOnOff638,
  kDisplayList639,
  // General record settings.
  kPreAlarmResolution,
  kWatermark,
  kHdd,
  kPreAlarmFps,
  kPreAlarmDuration,
  kPostAlarmDuration,
  kQuality,
  // Record grids.
  kRate0,
  kAudio0,
  kRate1,
  kAudio1,
  kRate2,
  kAudio2,
  kSensitivity2,
  kMotionRegion,
  kRate3,
  kAudio3,
  kSchedule,
  kRate4,
  kAudio4,
  kSensitivity4,
  kOnOff5,
  kAudio5,
  kDays5,
  kRecordOption,
  // Basic settings.
  kLanguage,
  kDateOrder,
  kResolution,
  // Older account layouts.
  kOldUserId,
  kOldPassword,
  // Sensors, auto delete, PTZ.
  kSensorType,
  kAutoDelete,
  kPtzId,
  kPtzProtocol,
  kPtzBaud,
  kKbdId,
  kKbdProtocol,
  kKbdBaud,
  // Daylight saving time; the element index is 0 for the start rule, 1 for the end rule.
  kDstMode,
  kDstForm,
  kDstMonth,
  kDstWeek,
  kDstWeekday,
  kDstDay,
  kDstHour,
  kDstMinute,
  kDstOffsetHour,
  kDstOffsetMinute,
  kDstConfirm,
  // Wide fields no page reads or writes.
  kWide3504,
  kWide3508,
  // Mail.
  kMailText,
  kMailOption,
  kMailSpare,
  // Event actions.
  kEventActions1,
  kEventActions2,
  kEventActions3,
  kCityZoneOld,
  kResolution0,
  kResolution1,
  kResolution2,
  kResolution3,
  kResolution4,
  kResolution5,
  // NTP.
  kCityZone,
  kNtpMode,
  kNtpServerKind,
  kNtpDefaultServer,
  kNtpServerAddress,
  kNtpServerName,
  kWide4216,
  kWide4218,
  // PTZ speeds, stored as speed minus 1.
  kPanLowSpeed,
  kPanHighSpeed,
  kTiltLowSpeed,
  kTiltHighSpeed,
  kWide4448,
  kBasicSetting4452,
  kAlarmMode,
  kEventDuration2,
  kEventDuration3,
  kSmartFirst,
  kSmartNumber,
  kSmartThird,
  kEventRow4First,
  kEventRow4Second,
  kEventRow4Third,
  // Accounts of the newer layout, users 0-5 (eight slots).
  kRights,  // element 8 x row + slot
  kLevel,
  kUserId,
  kPassword,
  kAutoLogoutFirst,
  kAutoLogoutSecond,
  kDisplayList5124,
  kDisplayList5125,
  kDisplayList5126,
  kNonAlarmResolution,
  kNonAlarmFps,
  // Record More block, four rows per camera (element 4 x camera + row).
  kMoreCamera,
  kMoreTwoWay,
  kMoreNumber,
  kArchivePassword,
  kEventRow5Third,
  kDisplayList5421,
  kDisplayList5422,
  kEventOptionThird,
  // Accounts of users 6-26 (fifty slots).
  kRights2,  // element 50 x row + slot
  kLevel2,
  kUserId2,
  kPassword2,
  kAutoLogoutFirst2,
  kAutoLogoutSecond2,
  kLiveChannel,  // element 16 x user + camera
  kEventLateFirst,
  kEventLateSecond,
  kEventLateThird,
  kNinthRight,
  kKSetting,
  kCameraState,
  kWide10188,
  // Mail times: times 1 to 3 (element 0-2), then the list entry and time 4.
  kMailTimeHour,
  kMailTimeMinute,
  kMailTimeSecond,
  kMailWeekEntry,
  kMailTime4Hour,
  kMailTime4Minute,
  kMailTime4Second,
  kAttachImage,
  kDisplayList10224,
  kDisplayList10228,
  kDisplayOnOff10229,
  kDisplayOnOff10230,
  kEtcFirst,
  kEtcSecond,
  kAlarmTimerMode,
  kAlarmTimerTime,
  kKeySwitch,
  kKeySwitchInput,
  kSensorSecond,
  kCount,
};

struct FieldDef {
  FieldId id;
  const char* name;
  uint16_t offset;
  FieldType type;
  uint16_t count;   // elements
  uint16_t stride;  // bytes from one element to the next
  uint16_t width;   // bytes of one element (1, 2, 4, or a text's width)
  FieldGate gate;
  LegalValues legal;
  SetupSlot owner;  // kNoPage: read-only, no page writes it
  bool secret;
};

// Every field, in FieldId order, by ascending offset.
std::span<const FieldDef> ConfigFields();
const FieldDef& Field(FieldId id);
// Byte offset of one element.
inline size_t ElementOffset(const FieldDef& f, int index) { return f.offset + size_t(index) * f.stride; }
// The shortest record the setup frame opens: one that reaches the end of
// every field that records of all versions have and a page shows. A
// shorter record (empty, or ending among the first pages' fields) leaves
// the pages nothing to show or edit.
size_t MinimumEditableLength();
// The field element that holds byte `offset`, if one does.
bool FieldAt(size_t offset, FieldId& id, int& index);
// A value a page may write into the field (numeric fields only).
bool IsLegal(FieldId id, uint32_t value);

// The record's fields wider than one byte: one row per field or array, in the
// order the record lists them. The field table's 16- and 32-bit fields are
// exactly these bytes.
struct ConvertedRow {
  uint16_t offset;
  uint8_t width;  // 2 or 4
  uint8_t count;
};
std::span<const ConvertedRow> ConvertedRows();

struct FieldRef {
  FieldId field;
  int index = 0;
  bool operator==(const FieldRef&) const = default;
};

// ---- The record ----------------------------------------------------------

class ConfigRecord {
 public:
  ConfigRecord() = default;
  ConfigRecord(const ConfigRecord& other);
  ConfigRecord& operator=(const ConfigRecord& other);
  ConfigRecord(ConfigRecord&& other) noexcept;
  ConfigRecord& operator=(ConfigRecord&& other) noexcept;
  ~ConfigRecord();

  // Takes the record as received (any length, 0 included): the first
  // kConfigRecordMax bytes to edit, the rest as the tail that goes back as it
  // came.
  void Load(const uint8_t* data, size_t length);
  // The DB_INFO_ACK payload: the big-endian CRC-32 of the record, then the
  // record. False, and nothing loaded, when it is shorter than the CRC or the
  // CRC does not match.
  bool LoadPayload(const uint8_t* payload, size_t length);
  // The record to send back: exactly Length() bytes, the edited head and the
  // untouched tail. A record loaded and stored without edits is the same.
  std::vector<uint8_t> Store() const;
  // The DB_UPDATE_REQ payload: a fresh CRC-32, then Store().
  std::vector<uint8_t> StorePayload() const;

  size_t Length() const { return m_length; }
  RecordVersion Version() const;

  bool Present(FieldId id, int index = 0) const;
  // A numeric element; 0 when it is absent.
  uint32_t Get(FieldId id, int index = 0) const;
  // Writes a numeric element. Refused (false, nothing written) when the
  // element is absent, the field is read-only or the value is not legal.
  bool Set(FieldId id, int index, uint32_t value);
  // Puts back a value the element held before, as it was: like Set, but
  // without the legal values, so a value the recorder stored outside them
  // returns unchanged. Refused when the element is absent or read-only.
  bool Restore(FieldId id, int index, uint32_t value);
  // A text element up to its terminating zero and never past its width;
  // empty when absent.
  std::string GetText(FieldId id, int index = 0) const;
  // Writes a text element: cut to what fits (width - 1 characters and a zero,
  // or the whole width for zero-padded texts). Secrets and zero-padded texts
  // get the rest of their width zeroed; other texts keep the bytes after the
  // zero as they were. Refused like Set.
  bool SetText(FieldId id, int index, std::string_view text);
  // The same, with every byte of the element zeroed first: nothing of what
  // it held stays behind the new text (account names, where a shorter name
  // must leave no trace of the longer one). An empty text clears the field.
  bool SetTextZeroed(FieldId id, int index, std::string_view text);

  // Copies bytes [offset, offset + out.size()) of what the client keeps, as
  // they stand; bytes past the received length (or past kConfigRecordMax)
  // read 0. For messages built from a stretch of the record.
  void ReadBytes(size_t offset, std::span<uint8_t> out) const;

  // Zeroes every secret in the record.
  void WipeSecrets();
  // Zeroes every byte and forgets the record (length 0).
  void Wipe();

  // Bytes [offset, offset + count) of the record as hex pairs separated by
  // spaces, with every byte of a secret shown as "**". The only way record
  // bytes go into a trace or a test message.
  std::string RedactedHex(size_t offset, size_t count) const;

 private:
  // The element's bytes when it is present, else null.
  const uint8_t* ElementBytes(const FieldDef& f, int index) const;
  uint8_t* ElementBytes(const FieldDef& f, int index) {
    return const_cast<uint8_t*>(std::as_const(*this).ElementBytes(f, index));
  }
  // A text element a page may write, or null.
  uint8_t* WritableText(FieldId id, int index);

  std::vector<uint8_t> m_head;  // min(length, kConfigRecordMax) bytes
  std::vector<uint8_t> m_tail;  // the bytes past kConfigRecordMax
  size_t m_length = 0;
};

// Zeroes a byte buffer in a way the compiler keeps (copies of a record that
// held secrets: a payload after it was sent).
void WipeBytes(std::vector<uint8_t>& bytes);

}  // namespace vidarc
