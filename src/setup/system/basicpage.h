#pragma once
// Model of the basic settings page: the recorder's language, date order,
// video standard, a number 00-15, a resolution, one further setting and, on
// newer recorders, a Yes/No setting with a number in K. A new video standard
// also resets every shown camera's recording rates to what the frame budget
// allows all of them at once. Initialize asks the main window to confirm and
// have the recorder return to its factory configuration.
//
// Which rows show depends on the record's version, the hello's minor product
// version and the model class; a row the page does not show is never
// written.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "setup/frame/pagemodel.h"
#include "setup/frame/pages/pagetext.h"
#include "setup/system/systemblocks.h"
#include "setup/system/systempage.h"

namespace vidarc {

// The rows; the number is the row code of the row's pick list.
enum class BasicRow : int { kLanguage, kDateOrder, kStandard, kNumber, kResolution, kSetting };
constexpr int kBasicListRows = 6;

// The record element a list row shows and writes.
FieldId BasicRowField(BasicRow row);

struct BasicFlags {
  RecordVersion version;
  bool ver22 = false;   // the sixth row: above 2.2, or 2.2 with a minor product version; needs a session
  bool ver24 = false;   // the sixth row's fourth entry
  bool ver31 = false;
  bool ver313 = false;  // the K row; needs a session
  bool ver329 = false;  // QCIF
  int modelClass = 0;
};
BasicFlags MakeBasicFlags(const SetupFacts& facts, const Session& session);

// ---- Layout -----------------------------------------------------------------------

constexpr int kBasicBackground = kPlainPageBackground;
constexpr int kTextInitialize = 5090;
constexpr int kInitializeButton = 482;
constexpr int kInitializeBitmap = 2259;
constexpr int kKYesButton = 550, kKNoButton = 570;
constexpr int kTextKSetting = 6084;
constexpr int kTextKYes = 6083;

struct BasicRowPlace {
  BasicRow row;
  int labelId, labelText, valueId;
  ControlPlace label, value;
  int listWidth;
  bool operator==(const BasicRowPlace&) const = default;
};
struct BasicLayout {
  std::vector<BasicRowPlace> rows;  // the list rows shown, top to bottom
  bool kRow = false;                // the K row is shown
  ControlPlace kLabel, kYes, kNo;
  std::vector<RowStrip> strips;
  ControlPlace initialize;
};
BasicLayout PlanBasicPage(const BasicFlags& flags);
bool BasicRowShown(const BasicFlags& flags, BasicRow row);

// ---- Language ---------------------------------------------------------------------

// The language list: each position 0-63 of the recorder's table that has a
// name, in table order. Without the recorder's names, a table entry 1-13
// gives a built-in name; with them, a name that matches one of 19 known
// names (ignoring case) gives that name's text, any other its own name (at
// most 15 characters); an empty name is left out.
struct LanguageEntry {
  int position;
  PageText name;
  bool operator==(const LanguageEntry&) const = default;
};
std::vector<LanguageEntry> LanguageList(const SysEtcSnapshot& info);
// The name of table position `position` (empty text when it has none).
PageText LanguageNameAt(const SysEtcSnapshot& info, int position);

// ---- Values and choices -----------------------------------------------------------

// What a row's value label shows; a stored value outside the row's list (a
// language position without a name) shows the placeholder. Without any
// language from the recorder the language shows nothing.
ValueShown BasicValue(const ConfigRecord& record, const BasicFlags& flags, const SysEtcSnapshot& info, BasicRow row);
// The pick list of a shown row (nullopt for a row not shown). The language
// list's `current` is the entry of the stored table position.
std::optional<ListOffer> BasicOffer(const ConfigRecord& record, const BasicFlags& flags, const SysEtcSnapshot& info,
                                    BasicRow row);
// The pick list's choice `index` on row code `row`. The language stores the
// chosen name's table position. A new video standard resets the rates (below).
PageChange BasicChosen(ConfigRecord& record, const BasicFlags& flags, const PageContext& context,
                       const SysEtcSnapshot& info, int row, int index);

// The rates a new video standard gives, for `cameras` cameras (the hello's
// channel count, 16 without a session). Below 3.1 the pre-alarm rate (byte
// 647) follows the general record settings' default for the pre-alarm
// resolution in byte 644; below 2.0 every camera takes that rate, from 2.0
// the budget's rate for all cameras at the largest picture size. From 3.14
// a camera that is not in use keeps rate 0.
struct StandardRates {
  std::optional<uint32_t> preAlarm;  // byte 647, below 3.1
  uint32_t perCamera = 0;
};
StandardRates RatesForStandard(bool pal, const SetupFacts& facts, int cameras, uint32_t preAlarmResolution);
// The fields a new standard rewrites besides byte 2: the pre-alarm rate and
// the five rate arrays of the record grids.
std::span<const FieldId> StandardResetFields();

// ---- K setting --------------------------------------------------------------------

// Yes is lit for 0; otherwise No is lit and shows "%d K" (a stored value
// above 99999 shows the placeholder on No).
struct KShown {
  OnOffLooks looks;  // on = Yes, off = No
  PageText noText;   // empty when Yes is lit
  bool operator==(const KShown&) const = default;
};
KShown BasicKShown(const ConfigRecord& record);
// Yes: 0 is stored (the frame's popups close first).
PageChange BasicKYes(ConfigRecord& record, const BasicFlags& flags);
// No: the number entry opens on the stored value (1 to 99999, width 100);
// nothing is stored until it closes.
std::optional<NumberOffer> BasicKNo(const ConfigRecord& record, const BasicFlags& flags);
PageChange BasicKChosen(ConfigRecord& record, const BasicFlags& flags, int row, int value);

// ---- Initialize ------------------------------------------------------------------

// What Initialize posts to the main window (WM_STATUS_BOX with the frame as
// sender): kind 16, code 0. It changes nothing in the record.
struct StatusPost {
  int kind = 0;
  int code = 0;
  bool operator==(const StatusPost&) const = default;
};
constexpr StatusPost kInitializePost{16, 0};
inline uint32_t StatusParam(StatusPost p) { return uint32_t(p.kind) * 65536u + uint32_t(p.code); }

// The main window's answer to the confirmation's OK (and to the second
// confirmation's OK): send DB_INIT_REQ, refuse (kind 15: the recorder
// records and the account may not switch recording), ask again (kind 14),
// or nothing (no connection or not logged in).
enum class InitializeStep { kNothing, kSendInit, kRefuse, kConfirmAgain };
struct InitializeState {
  bool loggedIn = false;  // a connection object that is logged in
  bool recording = false;
  bool mayRecord = false;  // the account's right to switch recording on and off
};
InitializeStep PlanInitialize(const InitializeState& state, bool secondConfirmation);

}  // namespace vidarc
