// The configuration record's field table and gate table: every byte the
// setup pages read or write, as data.
#include <algorithm>
#include <array>

#include "config/configrecord.h"

namespace vidarc {
namespace {

using F = FieldId;
using G = FieldGate;
using S = SetupSlot;
using T = FieldType;

// ---- Gates ----------------------------------------------------------------

constexpr GateDef kGates[] = {
    {G::kAlways, {0, 0}, false, {0, 0}, "always"},
    {G::kBelow2_1, {0, 0}, true, {2, 1}, "below 2.1"},
    {G::kBelow3_0, {0, 0}, true, {3, 0}, "below 3.0"},
    {G::kFrom2_0, {2, 0}, false, {0, 0}, "2.0"},
    {G::kFrom2_1, {2, 1}, false, {0, 0}, "2.1"},
    {G::kFrom2_2, {2, 2}, false, {0, 0}, "2.2"},
    {G::kFrom2_5, {2, 5}, false, {0, 0}, "2.5"},
    {G::kFrom2_7, {2, 7}, false, {0, 0}, "2.7"},
    {G::kFrom3_0, {3, 0}, false, {0, 0}, "3.0"},
    {G::kFrom3_1, {3, 1}, false, {0, 0}, "3.1"},
    {G::kFrom3_2, {3, 2}, false, {0, 0}, "3.2"},
    {G::kFrom3_4, {3, 4}, false, {0, 0}, "3.4"},
    {G::kFrom3_7, {3, 7}, false, {0, 0}, "3.7"},
    {G::kFrom3_9, {3, 9}, false, {0, 0}, "3.9"},
    {G::kFrom3_11, {3, 11}, false, {0, 0}, "3.11"},
    {G::kFrom3_12, {3, 12}, false, {0, 0}, "3.12"},
    {G::kFrom3_13, {3, 13}, false, {0, 0}, "3.13"},
    {G::kFrom3_14, {3, 14}, false, {0, 0}, "3.14"},
    {G::kFrom3_17, {3, 17}, false, {0, 0}, "3.17"},
    {G::kFrom3_19, {3, 19}, false, {0, 0}, "3.19"},
    {G::kFrom3_21, {3, 21}, false, {0, 0}, "3.21"},
    {G::kFrom3_23, {3, 23}, false, {0, 0}, "3.23"},
    {G::kFrom3_24, {3, 24}, false, {0, 0}, "3.24"},
};

// ---- Legal values ----------------------------------------------------------

constexpr LegalValues Any() { return {}; }
// A range keeps only low, high and step, with a null list pointer and a list length of 0. Days 5,
// for one, uses Range(5, 90, 5), while most fields keep the default step of 1.
constexpr LegalValues Range(uint32_t lo, uint32_t hi, uint32_t step = 1) {
  return {LegalValues::kRange, lo, hi, step, nullptr, 0};
}
// A list refers to the caller's array rather than copying it: only values.data() and N are kept,
// so the array must outlive every LegalValues made from it. Each call here passes a
// namespace-scope constexpr array, such as kDwells or kEventDurations, which lasts for the whole
// run.
template <size_t N>
constexpr LegalValues List(const std::array<uint32_t, N>& values) {
  // Low and high stay 0 and the step 1; the list's entries carry the values, so
  // List(kPreAlarmDurations) gives exactly five: 0, 5, 10, 15 and 20.
  return {LegalValues::kList, 0, 0, 1, values.data(), N};
}

// Shared by every switch-like byte in the table, from covert and audio to rights, level and each
// event action byte: the value is 0 or 1.
constexpr LegalValues kOnOff = Range(0, 1);
// A recording rate: the budget's steps on models of class 0 and 1, any whole
// rate of the slider on the others.
constexpr LegalValues kRate = Range(0, 30);
// Codes 0 to 2, used by the pre-alarm and non-alarmed resolutions and by the six per-grid
// resolution arrays; the basic setup's own resolution byte at 2668 takes Range(0, 3) instead.
constexpr LegalValues kResolutionCode = Range(0, 2);
// The general record settings' rates: the steps of both standards' lists
// (the low PAL step is 5 or 6).
constexpr std::array<uint32_t, 10> kRateSteps = {0, 1, 3, 5, 6, 10, 12, 15, 25, 30};
// Non-alarmed fps offers only the five lowest steps of kRateSteps, so a rate such as 10 or 30 that
// pre-alarm fps accepts is not in this list.
constexpr std::array<uint32_t, 5> kNonAlarmRates = {0, 1, 3, 5, 6};
// Zones 0 to 23, shared by the old city zone byte at 4040 (gate below 2.1) and the newer one at
// 4140 (gate from 2.1).
constexpr LegalValues kCityZoneChoice = Range(0, 23);

// Dwell times: 0 to 5 seconds, then multiples of 5 up to 240.
constexpr std::array<uint32_t, 53> MakeDwells() {
  // Evaluated at compile time to fill kDwells: 6 values from 0 to 5, then 47 from 10 to 240 in
  // steps of 5, which together fill all 53 slots.
  std::array<uint32_t, 53> d{};
  // n counts the slots written so far and ends at exactly 53; during constant evaluation, a write
  // past the array's end is a compile error.
  size_t n = 0;
  // Slots 0 to 5 hold the seconds 0 to 5, one by one.
  for (uint32_t v = 0; v <= 5; ++v) d[n++] = v;
  // Slots 6 to 52 hold 10, 15 and on up to 240; this run starts at 10, so 5 is not written twice.
  for (uint32_t v = 10; v <= 240; v += 5) d[n++] = v;
  return d;
}
// Used by the sequence page's 16 dwell bytes at 604; the largest value, 240, still fits in one
// byte.
constexpr std::array<uint32_t, 53> kDwells = MakeDwells();
// Pre-alarm duration is a 16-bit field at 648, yet its largest value is only 20.
constexpr std::array<uint32_t, 5> kPreAlarmDurations = {0, 5, 10, 15, 20};
// Used by event durations 2 and 3, 32-bit fields gated from 2.5; unlike the pre-alarm durations,
// the lowest value is 5, so 0 is not in the list.
constexpr std::array<uint32_t, 10> kEventDurations = {5, 10, 30, 60, 90, 120, 150, 180, 210, 240};

// ---- The table ----------------------------------------------------------------

constexpr FieldDef Num(F id, const char* name, uint16_t offset, T type, uint16_t count, uint16_t stride, G gate,
                       LegalValues legal, S owner, bool secret = false) {
  // The width is the byte size of one element: 4 for kU32, 2 for kU16 and 1 for any other type.
  // Stride is passed separately, so an element may start several bytes after the one before it.
  const uint16_t width = type == T::kU32 ? 4 : type == T::kU16 ? 2 : 1;
  // Every numeric row is built through here, U8 and Bytes included, so a numeric row's width
  // always agrees with its type; Text builds its rows itself.
  return {id, name, offset, type, count, stride, width, gate, legal, owner, secret};
}
// One byte at offset, with count 1 and stride 1. It is never secret, since U8 passes no secret
// flag and Num's default is false.
constexpr FieldDef U8(F id, const char* name, uint16_t offset, G gate, LegalValues legal, S owner) {
  return Num(id, name, offset, T::kU8, 1, 1, gate, legal, owner);
}
// `count` bytes in a row, one per camera, user or cell.
constexpr FieldDef Bytes(F id, const char* name, uint16_t offset, uint16_t count, G gate, LegalValues legal,
                         S owner) {
  // Consecutive one-byte elements: hue, for one, runs over the 16 bytes 8 to 23, and saturation
  // starts at 24, right after it.
  return Num(id, name, offset, T::kU8, count, 1, gate, legal, owner);
}
// count texts of width bytes each, packed with stride equal to width: camera title's 16 texts of
// 32 bytes run from 88 to 599, which leaves 600 for the sequence mode byte. Texts take Any(), so
// the table gives them no value range.
constexpr FieldDef Text(F id, const char* name, uint16_t offset, uint16_t width, uint16_t count, G gate, S owner,
                        bool secret = false, T type = T::kText) {
  // The type defaults to kText; the two NTP server texts and the archive password pass kTextFull,
  // and secret is set on the password and mail texts.
  return {id, name, offset, type, count, width, width, gate, Any(), owner, secret};
}

// Rows are listed in rising offset order, and many end where the next begins: the motion region,
// 16 x 99 = 1584 bytes from 768, ends just before rate 3 at 2352, and the 50 user ids of 32 bytes
// from 5874 end at 7474, where the second password block starts. Rows with kNoPage belong to no
// setup page. The DST and mail-time rows use a stride above one byte to interleave several fields:
// dst month to dst minute, count 2 and stride 6 each, cover 3206 to 3217, before the offset hour
// at 3218.
constexpr FieldDef kFields[] = {
    U8(F::kVersionMajor, "version major", 0, G::kAlways, Any(), S::kNoPage),
    U8(F::kVersionMinor, "version minor", 1, G::kAlways, Any(), S::kNoPage),
    U8(F::kVideoStandard, "video standard", 2, G::kAlways, Range(0, 1), S::kBasicSetup),
    U8(F::kBasicNumber, "basic number", 3, G::kAlways, Range(0, 15), S::kBasicSetup),
    Num(F::kRecorderClock, "recorder clock", 4, T::kU32, 1, 4, G::kAlways, Any(), S::kNoPage),

    Bytes(F::kHue, "hue", 8, 16, G::kAlways, Range(0, 100), S::kCameraColor),
    Bytes(F::kSaturation, "saturation", 24, 16, G::kAlways, Range(0, 100), S::kCameraColor),
    Bytes(F::kContrast, "contrast", 40, 16, G::kAlways, Range(0, 100), S::kCameraColor),
    Bytes(F::kBrightness, "brightness", 56, 16, G::kAlways, Range(0, 100), S::kCameraColor),
    Bytes(F::kCovert, "covert", 72, 16, G::kAlways, kOnOff, S::kCameraCovert),
    Text(F::kCameraTitle, "camera title", 88, 32, 16, G::kAlways, S::kCameraName),
    U8(F::kSequenceMode, "sequence mode", 600, G::kAlways, Range(0, 6), S::kSequence),
    Bytes(F::kDwell, "dwell", 604, 16, G::kAlways, List(kDwells), S::kSequence),
    Bytes(F::kEventSequence, "event sequence", 620, 16, G::kAlways, kOnOff, S::kSequence),
    U8(F::kDisplayList636, "display list 636", 636, G::kAlways, Range(0, 3), S::kDisplayOption),
    U8(F::kDisplayOnOff637, "display on/off 637", 637, G::kAlways, kOnOff, S::kDisplayOption),
    U8(F::kDisplayOnOff638, "display on/off 638", 638, G::kAlways, kOnOff, S::kDisplayOption),
    U8(F::kDisplayList639, "display list 639", 639, G::kAlways, Range(0, 6), S::kDisplayOption),

    U8(F::kPreAlarmResolution, "pre-alarm resolution", 644, G::kAlways, kResolutionCode, S::kRecordSetup),
    U8(F::kWatermark, "watermark", 645, G::kAlways, kOnOff, S::kRecordSetup),
    U8(F::kHdd, "hdd", 646, G::kAlways, kOnOff, S::kRecordSetup),
    U8(F::kPreAlarmFps, "pre-alarm fps", 647, G::kAlways, List(kRateSteps), S::kRecordSetup),
    Num(F::kPreAlarmDuration, "pre-alarm duration", 648, T::kU16, 1, 2, G::kAlways, List(kPreAlarmDurations),
        S::kRecordSetup),
    Num(F::kPostAlarmDuration, "post-alarm duration", 650, T::kU16, 1, 2, G::kAlways, Range(1, 240),
        S::kRecordSetup),
    U8(F::kQuality, "quality", 652, G::kAlways, Range(0, 2), S::kRecordSetup),

    Bytes(F::kRate0, "rate 0", 656, 16, G::kAlways, kRate, S::kRecGrid0),
    Bytes(F::kAudio0, "audio 0", 672, 16, G::kAlways, kOnOff, S::kRecGrid0),
    Bytes(F::kRate1, "rate 1", 688, 16, G::kAlways, kRate, S::kRecGrid1),
    Bytes(F::kAudio1, "audio 1", 704, 16, G::kAlways, kOnOff, S::kRecGrid1),
    Bytes(F::kRate2, "rate 2", 720, 16, G::kAlways, kRate, S::kRecGrid2),
    Bytes(F::kAudio2, "audio 2", 736, 16, G::kAlways, kOnOff, S::kRecGrid2),
    Bytes(F::kSensitivity2, "sensitivity 2", 752, 16, G::kAlways, Range(0, 2), S::kRecGrid2),
    Bytes(F::kMotionRegion, "motion region", 768, 16 * 99, G::kAlways, kOnOff, S::kMotionRegion),
    Bytes(F::kRate3, "rate 3", 2352, 16, G::kAlways, kRate, S::kRecGrid3),
    Bytes(F::kAudio3, "audio 3", 2368, 16, G::kAlways, kOnOff, S::kRecGrid3),
    Bytes(F::kSchedule, "schedule", 2384, 7 * 24, G::kAlways, kOnOff, S::kRecSchedule),
    Bytes(F::kRate4, "rate 4", 2552, 16, G::kAlways, kRate, S::kRecGrid4),
    Bytes(F::kAudio4, "audio 4", 2568, 16, G::kAlways, kOnOff, S::kRecGrid4),
    Bytes(F::kSensitivity4, "sensitivity 4", 2584, 16, G::kAlways, Range(0, 2), S::kRecGrid4),
    Bytes(F::kOnOff5, "on/off 5", 2616, 16, G::kAlways, kOnOff, S::kRecGrid5),
    Bytes(F::kAudio5, "audio 5", 2632, 16, G::kAlways, kOnOff, S::kRecGrid5),
    U8(F::kDays5, "days 5", 2648, G::kAlways, Range(5, 90, 5), S::kRecGrid5),
    Bytes(F::kRecordOption, "record option", 2652, 5, G::kAlways, Range(0, 6), S::kRecOption),

    U8(F::kLanguage, "language", 2660, G::kAlways, Range(0, 63), S::kBasicSetup),
    U8(F::kDateOrder, "date order", 2661, G::kAlways, Range(0, 2), S::kBasicSetup),
    U8(F::kResolution, "resolution", 2668, G::kAlways, Range(0, 3), S::kBasicSetup),

    Text(F::kOldUserId, "old user id", 2768, 32, 5, G::kBelow3_0, S::kAccountSetup),
    Text(F::kOldPassword, "old password", 2928, 32, 5, G::kBelow3_0, S::kAccountSetup, true),

    Bytes(F::kSensorType, "sensor type", 3088, 16, G::kAlways, Range(0, 2), S::kSensorSetup),
    U8(F::kAutoDelete, "auto delete", 3104, G::kAlways, Range(0, 99), S::kAutoDelete),
    Bytes(F::kPtzId, "ptz id", 3108, 16, G::kAlways, Range(0, 255), S::kPtzSetup),
    Bytes(F::kPtzProtocol, "ptz protocol", 3124, 16, G::kAlways, Range(0, 63), S::kPtzSetup),
    Bytes(F::kPtzBaud, "ptz baud", 3140, 16, G::kAlways, Range(0, 5), S::kPtzSetup),
    U8(F::kKbdId, "controller id", 3156, G::kAlways, Range(0, 255), S::kPtzController),
    U8(F::kKbdProtocol, "controller protocol", 3172, G::kAlways, Range(0, 63), S::kPtzController),
    U8(F::kKbdBaud, "controller baud", 3188, G::kAlways, Range(0, 5), S::kPtzController),

    U8(F::kDstMode, "dst mode", 3204, G::kAlways, Range(0, 29), S::kDstSetup),
    U8(F::kDstForm, "dst form", 3205, G::kAlways, Range(0, 1), S::kDstSetup),
    Num(F::kDstMonth, "dst month", 3206, T::kU8, 2, 6, G::kAlways, Range(0, 11), S::kDstSetup),
    Num(F::kDstWeek, "dst week", 3207, T::kU8, 2, 6, G::kAlways, Range(0, 4), S::kDstSetup),
    Num(F::kDstWeekday, "dst weekday", 3208, T::kU8, 2, 6, G::kAlways, Range(0, 6), S::kDstSetup),
    Num(F::kDstDay, "dst day", 3209, T::kU8, 2, 6, G::kAlways, Range(0, 30), S::kDstSetup),
    Num(F::kDstHour, "dst hour", 3210, T::kU8, 2, 6, G::kAlways, Range(0, 23), S::kDstSetup),
    Num(F::kDstMinute, "dst minute", 3211, T::kU8, 2, 6, G::kAlways, Range(0, 59), S::kDstSetup),
    U8(F::kDstOffsetHour, "dst offset hour", 3218, G::kAlways, Range(0, 23), S::kDstSetup),
    U8(F::kDstOffsetMinute, "dst offset minute", 3219, G::kAlways, Range(0, 59), S::kDstSetup),
    U8(F::kDstConfirm, "dst confirm", 3220, G::kAlways, kOnOff, S::kDstSetup),

    Num(F::kWide3504, "wide 3504", 3504, T::kU32, 1, 4, G::kAlways, Any(), S::kNoPage),
    Num(F::kWide3508, "wide 3508", 3508, T::kU32, 1, 4, G::kAlways, Any(), S::kNoPage),

    // The mail block holds the mail account's credentials among its four
    // texts; all four stay out of traces.
    Text(F::kMailText, "mail text", 3512, 128, 4, G::kAlways, S::kMailSetup, true),
    U8(F::kMailOption, "mail option", 4024, G::kAlways, Range(0, 2), S::kMailSetup),
    Bytes(F::kMailSpare, "mail spare", 4025, 3, G::kAlways, Any(), S::kNoPage),

    Bytes(F::kEventActions1, "event actions 1", 4028, 4, G::kAlways, kOnOff, S::kEventAction1),
    Bytes(F::kEventActions2, "event actions 2", 4032, 4, G::kAlways, kOnOff, S::kEventAction2),
    Bytes(F::kEventActions3, "event actions 3", 4036, 4, G::kAlways, kOnOff, S::kEventAction3),
    // The city list offers zones 0-23; zone 24 (+9:30) is shown and kept when
    // the record holds it, but never chosen.
    U8(F::kCityZoneOld, "city zone (old)", 4040, G::kBelow2_1, kCityZoneChoice, S::kNtpSetup),
    Bytes(F::kResolution0, "resolution 0", 4044, 16, G::kFrom2_0, kResolutionCode, S::kRecGrid0),
    Bytes(F::kResolution1, "resolution 1", 4060, 16, G::kFrom2_0, kResolutionCode, S::kRecGrid1),
    Bytes(F::kResolution2, "resolution 2", 4076, 16, G::kFrom2_0, kResolutionCode, S::kRecGrid2),
    Bytes(F::kResolution3, "resolution 3", 4092, 16, G::kFrom2_0, kResolutionCode, S::kRecGrid3),
    Bytes(F::kResolution4, "resolution 4", 4108, 16, G::kFrom2_0, kResolutionCode, S::kRecGrid4),
    Bytes(F::kResolution5, "resolution 5", 4124, 16, G::kFrom2_0, kResolutionCode, S::kRecGrid5),

    U8(F::kCityZone, "city zone", 4140, G::kFrom2_1, kCityZoneChoice, S::kNtpSetup),
    U8(F::kNtpMode, "ntp mode", 4141, G::kFrom2_1, Range(0, 2), S::kNtpSetup),
    U8(F::kNtpServerKind, "ntp server kind", 4144, G::kFrom2_1, Range(0, 2), S::kNtpSetup),
    Text(F::kNtpDefaultServer, "ntp default server", 4148, 32, 1, G::kFrom2_1, S::kNoPage, false, T::kTextFull),
    Bytes(F::kNtpServerAddress, "ntp server address", 4180, 4, G::kFrom2_1, Range(0, 255), S::kNtpSetup),
    Text(F::kNtpServerName, "ntp server name", 4184, 32, 1, G::kFrom2_1, S::kNtpSetup, false, T::kTextFull),
    Num(F::kWide4216, "wide 4216", 4216, T::kU16, 1, 2, G::kAlways, Any(), S::kNoPage),
    Num(F::kWide4218, "wide 4218", 4218, T::kU16, 1, 2, G::kAlways, Any(), S::kNoPage),

    Num(F::kPanLowSpeed, "pan low speed", 4320, T::kU16, 16, 2, G::kAlways, Range(0, 9), S::kPtzSpeed),
    Num(F::kPanHighSpeed, "pan high speed", 4352, T::kU16, 16, 2, G::kAlways, Range(0, 9), S::kPtzSpeed),
    Num(F::kTiltLowSpeed, "tilt low speed", 4384, T::kU16, 16, 2, G::kAlways, Range(0, 9), S::kPtzSpeed),
    Num(F::kTiltHighSpeed, "tilt high speed", 4416, T::kU16, 16, 2, G::kAlways, Range(0, 9), S::kPtzSpeed),
    Num(F::kWide4448, "wide 4448", 4448, T::kU32, 1, 4, G::kAlways, Any(), S::kNoPage),
    Num(F::kBasicSetting4452, "basic setting 4452", 4452, T::kU32, 1, 4, G::kFrom2_2, Range(0, 3),
        S::kBasicSetup),
    Num(F::kAlarmMode, "alarm mode", 4456, T::kU32, 1, 4, G::kAlways, kOnOff, S::kRecordSetup),
    Num(F::kEventDuration2, "event duration 2", 4460, T::kU32, 1, 4, G::kFrom2_5, List(kEventDurations),
        S::kEventAction2),
    Num(F::kEventDuration3, "event duration 3", 4464, T::kU32, 1, 4, G::kFrom2_5, List(kEventDurations),
        S::kEventAction3),
    U8(F::kSmartFirst, "smart first", 4516, G::kFrom2_7, kOnOff, S::kSmartSetup),
    U8(F::kSmartNumber, "smart number", 4517, G::kFrom2_7, Range(0, 99), S::kSmartSetup),
    U8(F::kSmartThird, "smart third", 4518, G::kFrom2_7, kOnOff, S::kSmartSetup),
    U8(F::kEventRow4First, "event row 4, first type", 4519, G::kFrom2_7, kOnOff, S::kEventAction1),
    U8(F::kEventRow4Second, "event row 4, second type", 4520, G::kFrom2_7, kOnOff, S::kEventAction2),
    U8(F::kEventRow4Third, "event row 4, third type", 4521, G::kFrom2_7, kOnOff, S::kEventAction3),

    Bytes(F::kRights, "rights", 4524, 8 * 8, G::kFrom3_0, kOnOff, S::kAccountSetup),
    Bytes(F::kLevel, "level", 4588, 8, G::kFrom3_0, kOnOff, S::kAccountSetup),
    Text(F::kUserId, "user id", 4596, 32, 8, G::kFrom3_0, S::kAccountSetup),
    Text(F::kPassword, "password", 4852, 32, 8, G::kFrom3_0, S::kAccountSetup, true),
    Bytes(F::kAutoLogoutFirst, "auto log-out first", 5108, 8, G::kFrom3_1, Range(0, 3), S::kAccountSetup),
    Bytes(F::kAutoLogoutSecond, "auto log-out second", 5116, 8, G::kFrom3_1, Range(0, 3), S::kAccountSetup),
    U8(F::kDisplayList5124, "display list 5124", 5124, G::kFrom3_1, Range(0, 3), S::kDisplayOption),
    U8(F::kDisplayList5125, "display list 5125", 5125, G::kFrom3_1, Range(0, 1), S::kDisplayOption),
    U8(F::kDisplayList5126, "display list 5126", 5126, G::kFrom3_1, Range(0, 1), S::kDisplayOption),
    U8(F::kNonAlarmResolution, "non-alarmed resolution", 5128, G::kFrom3_1, kResolutionCode, S::kRecordSetup),
    U8(F::kNonAlarmFps, "non-alarmed fps", 5129, G::kFrom3_1, List(kNonAlarmRates), S::kRecordSetup),

    Bytes(F::kMoreCamera, "more camera", 5132, 16 * 4, G::kFrom3_2, Range(0, 16), S::kRecMore),
    Bytes(F::kMoreTwoWay, "more two-way", 5196, 16 * 4, G::kFrom3_2, kOnOff, S::kRecMore),
    Num(F::kMoreNumber, "more number", 5260, T::kU16, 16 * 4, 2, G::kFrom3_2, Range(1, 999), S::kRecMore),
    Text(F::kArchivePassword, "archive password", 5388, 32, 1, G::kFrom3_1, S::kAccountSetup, true, T::kTextFull),
    U8(F::kEventRow5Third, "event row 5, third type", 5420, G::kFrom3_4, kOnOff, S::kEventAction3),
    U8(F::kDisplayList5421, "display list 5421", 5421, G::kFrom3_21, Range(0, 4), S::kDisplayOption),
    U8(F::kDisplayList5422, "display list 5422", 5422, G::kFrom3_21, Range(0, 3), S::kDisplayOption),
    U8(F::kEventOptionThird, "event option, third type", 5423, G::kFrom3_17, Range(0, 2), S::kEventAction3),

    // Users 6 to 26: the table the recorder's second rights notice carries,
    // here from 5424 on (slots 0 to 49; the page uses the first 21).
    Bytes(F::kRights2, "rights (users 6-26)", 5424, 8 * 50, G::kFrom3_9, kOnOff, S::kAccountSetup),
    Bytes(F::kLevel2, "level (users 6-26)", 5824, 50, G::kFrom3_9, kOnOff, S::kAccountSetup),
    Text(F::kUserId2, "user id (users 6-26)", 5874, 32, 50, G::kFrom3_9, S::kAccountSetup),
    Text(F::kPassword2, "password (users 6-26)", 7474, 32, 50, G::kFrom3_9, S::kAccountSetup, true),
    Bytes(F::kAutoLogoutFirst2, "auto log-out first (users 6-26)", 9074, 50, G::kFrom3_9, Range(0, 3),
          S::kAccountSetup),
    Bytes(F::kAutoLogoutSecond2, "auto log-out second (users 6-26)", 9124, 50, G::kFrom3_9, Range(0, 3),
          S::kAccountSetup),
    Bytes(F::kLiveChannel, "live channel", 9176, 27 * 16, G::kFrom3_7, kOnOff, S::kLiveChannelAuth),
    U8(F::kEventLateFirst, "event late row, first type", 10104, G::kFrom3_11, kOnOff, S::kEventAction1),
    U8(F::kEventLateSecond, "event late row, second type", 10105, G::kFrom3_11, kOnOff, S::kEventAction2),
    U8(F::kEventLateThird, "event late row, third type", 10106, G::kFrom3_11, kOnOff, S::kEventAction3),
    Bytes(F::kNinthRight, "ninth right", 10108, 27, G::kFrom3_12, kOnOff, S::kAccountSetup),
    Num(F::kKSetting, "K setting", 10168, T::kU32, 1, 4, G::kFrom3_13, Range(0, 99999), S::kBasicSetup),
    Bytes(F::kCameraState, "camera state", 10172, 16, G::kFrom3_14, kOnOff, S::kCameraStatus),
    Num(F::kWide10188, "wide 10188", 10188, T::kU32, 1, 4, G::kAlways, Any(), S::kNoPage),

    Num(F::kMailTimeHour, "mail time hour", 10192, T::kU8, 3, 3, G::kFrom3_19, Range(0, 23), S::kMailChange),
    Num(F::kMailTimeMinute, "mail time minute", 10193, T::kU8, 3, 3, G::kFrom3_19, Range(0, 59), S::kMailChange),
    Num(F::kMailTimeSecond, "mail time second", 10194, T::kU8, 3, 3, G::kFrom3_19, Range(0, 59), S::kMailChange),
    U8(F::kMailWeekEntry, "mail week entry", 10201, G::kFrom3_19, Range(0, 6), S::kMailChange),
    U8(F::kMailTime4Hour, "mail time 4 hour", 10202, G::kFrom3_19, Range(0, 23), S::kMailChange),
    U8(F::kMailTime4Minute, "mail time 4 minute", 10203, G::kFrom3_19, Range(0, 59), S::kMailChange),
    U8(F::kMailTime4Second, "mail time 4 second", 10204, G::kFrom3_19, Range(0, 59), S::kMailChange),
    Bytes(F::kAttachImage, "attach image", 10208, 16, G::kFrom3_19, kOnOff, S::kAttachImage),
    U8(F::kDisplayList10224, "display list 10224", 10224, G::kFrom3_21, Range(0, 2), S::kDisplayOption),
    U8(F::kDisplayList10228, "display list 10228", 10228, G::kFrom3_21, Range(0, 3), S::kDisplayOption),
    U8(F::kDisplayOnOff10229, "display on/off 10229", 10229, G::kFrom3_21, kOnOff, S::kDisplayOption),
    U8(F::kDisplayOnOff10230, "display on/off 10230", 10230, G::kFrom3_21, kOnOff, S::kDisplayOption),
    U8(F::kEtcFirst, "etc first", 10232, G::kFrom3_23, kOnOff, S::kDisplayEtc),
    U8(F::kEtcSecond, "etc second", 10233, G::kFrom3_23, Range(0, 3), S::kDisplayEtc),
    U8(F::kAlarmTimerMode, "alarm timer mode", 10236, G::kFrom3_24, Range(0, 2), S::kSensorEtc),
    // 0 only as the value a record may hold before the time was ever set:
    // the page puts the value it found back when the mode changes.
    Num(F::kAlarmTimerTime, "alarm timer time", 10240, T::kU32, 1, 4, G::kFrom3_24, Range(0, 999), S::kSensorEtc),
    U8(F::kKeySwitch, "key switch", 10248, G::kFrom3_24, kOnOff, S::kSensorEtc),
    U8(F::kKeySwitchInput, "key switch input", 10249, G::kFrom3_24, Range(0, 15), S::kSensorEtc),
    Bytes(F::kSensorSecond, "sensor second", 10268, 16, G::kFrom3_24, Range(0, 2), S::kSensorSetup),
};
// Requires one row per FieldId value up to kCount, so adding an id without a row, or a row without
// an id, stops the build. Only the count is checked, not whether each row's id matches its
// position.
static_assert(std::size(kFields) == size_t(F::kCount));

// The record's 16- and 32-bit fields, one row per field or array.
constexpr ConvertedRow kConverted[] = {
    {4, 4, 1},    {648, 2, 1},  {650, 2, 1},  {3504, 4, 1},  {3508, 4, 1},  {4216, 2, 1},
    {4218, 2, 1}, {4320, 2, 64}, {4448, 4, 1}, {4452, 4, 1},  {4456, 4, 1},  {4460, 4, 1},
    {4464, 4, 1}, {5260, 2, 64}, {10168, 4, 1}, {10188, 4, 1}, {10240, 4, 1},
};

}  // namespace

// Each gate row names a version and a text label. The from-gates hold their version first, then
// false; the two below-gates hold zeros first, then true and their version; kAlways holds zeros
// and false throughout.
std::span<const GateDef> Gates() { return kGates; }
// A view over the static table, valid for the whole run, with the rows in the order they are
// listed above.
std::span<const FieldDef> ConfigFields() { return kFields; }
// Each converted row gives an offset, an element size and a count that match the 16- and 32-bit
// fields in kFields. The four speed arrays, 16 two-byte values each, lie back to back from 4320 to
// 4447, so they share the single row {4320, 2, 64}; the 64 more numbers at 5260 take one row of
// their own.
std::span<const ConvertedRow> ConvertedRows() { return kConverted; }

// The shortest record that still holds every field a setup page edits with no version gate; fields
// on no page, and fields gated by a version, do not count.
size_t MinimumEditableLength() {
  // A function-local static, computed once on the first call; the language makes that first
  // initialisation happen only once, even when several threads call at the same time.
  static const size_t length = [] {
    // Stays 0 if no field qualifies; every field in kFields has a count of at least 1, so count -
    // 1 below never wraps.
    size_t end = 0;
    // For each qualifying field, the end is the offset of its last element plus one element's
    // width. Alarm mode, one 4-byte element at 4456, ends at 4460, and no other always-gated page
    // field ends later, so the result is 4460.
    for (const FieldDef& f : kFields)
      if (f.gate == G::kAlways && f.owner != S::kNoPage)
        end = std::max(end, ElementOffset(f, f.count - 1) + f.width);
    return end;
  }();
  return length;
}

}  // namespace vidarc
