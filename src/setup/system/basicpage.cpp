/*
 * Builds the basic settings page model: which rows show for a version and model class, where their
 * controls sit, what each value label and pick list holds, and how a pick, the K Yes/No row or
 * Initialize changes the record. MakeBasicFlags turns the facts and session into flags that
 * PlanBasicPage, BasicRowShown, EntriesOf and the choice handlers all consult, so a hidden row is
 * neither offered nor written. The language row differs from the others: its list comes from the
 * recorder's table snapshot, and it stores a table position rather than a list index. Choosing a
 * new video standard writes the standard and then recomputes every camera's rates through
 * RatesForStandard and ResetRates.
 */
#include "setup/system/basicpage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "setup/record/ratebudget.h"

namespace vidarc {

namespace {

using F = FieldId;

// The built-in languages, by table entry 1-13.
constexpr std::array<const char*, 13> kBuiltInLanguages = {
    "English", "Chinese", "French", "German", "Italian", "Dutch", "Russian",
    "Polish",  "Spanish", "Hungarian", "Slovak", "Portuguese", "Japanese"};
// The recorder's names the page knows, in order: name j shows text 5211 + j.
constexpr std::array<const char*, 19> kKnownLanguages = {
    "english", "french", "german",  "italian",   "dutch",         "russian", "polish",
    "spanish", "hungarian", "slovak", "portuguese", "korean",     "japanese", "s.chinese",
    "chinese(big5)", "turkish", "danish", "czech", "persian"};
// Known name j maps to text 5211 + j; for example, "s.chinese" at j = 13 gives 5224.
constexpr int kKnownLanguageText = 5211;
// A recorder name that matches no known name is cut to this many characters.
constexpr size_t kLanguageShown = 15;

constexpr std::array<int, 3> kDateOrderTexts = {5381, 5382, 5383};
constexpr std::array<int, 4> kSettingTexts = {5204, 5205, 5206, 5207};
constexpr int kTextCif2 = 5689, kTextCif = 5690;

// kRows is indexed by int(BasicRow) in BasicOffer and PlanBasicPage, so its order must follow the
// enum.
struct RowDef {
  BasicRow row;
  int labelId, labelText, valueId, listWidth;
};
constexpr RowDef kRows[kBasicListRows] = {
    {BasicRow::kLanguage, 790, 5480, 795, 160},  {BasicRow::kDateOrder, 791, 5385, 796, 166},
    {BasicRow::kStandard, 792, 5481, 797, 100},  {BasicRow::kNumber, 793, 6130, 798, 60},
    {BasicRow::kResolution, 794, 5483, 799, 140}, {BasicRow::kSetting, 800, 5484, 801, 180},
};

std::string Lower(std::string s) {
  // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An entry's index is the value stored. Number gives 16 entries, "00" to "15". Resolution gains
// QCIF from 3.29, and Setting has a fourth entry from 2.4. Language returns nothing here because
// its entries come from the recorder's table.
std::vector<PageText> EntriesOf(const BasicFlags& flags, BasicRow row) {
  std::vector<PageText> e;
  switch (row) {
    case BasicRow::kDateOrder:
      for (int id : kDateOrderTexts) e.push_back(Res(id));
      break;
    case BasicRow::kStandard:
      e = {Lit("NTSC"), Lit("PAL")};
      break;
    case BasicRow::kNumber:
      for (int i = 0; i <= 15; ++i) {
        char t[8];
        std::snprintf(t, sizeof t, "%02d", i);
        e.push_back(Lit(t));
      }
      break;
    case BasicRow::kResolution:
      e = {Lit("D1"), Res(kTextCif2), Res(kTextCif)};
      if (flags.ver329) e.push_back(Lit("QCIF"));
      break;
    case BasicRow::kSetting:
      for (size_t i = 0; i < (flags.ver24 ? 4u : 3u); ++i) e.push_back(Res(kSettingTexts[i]));
      break;
    case BasicRow::kLanguage:
      break;
  }
  return e;
}


// The rate arrays of the record grids that a new standard rewrites, in the
// order the rates are copied.
constexpr F kRateArrays[] = {F::kRate0, F::kRate4, F::kRate3, F::kRate2, F::kRate1};

// The fields ResetRates can write: the pre-alarm rate and the five rate arrays.
// StandardResetFields exposes them.
constexpr F kResetFields[] = {F::kPreAlarmFps, F::kRate0, F::kRate1, F::kRate2, F::kRate3, F::kRate4};

// Writes the pre-alarm rate when RatesForStandard gives one. It then writes one per-camera rate
// into all five rate arrays for each camera up to `cameras` and kMaxPageRows. From 3.14, a camera
// whose state element is present and 0 gets rate 0 instead. Only writes that Set accepts are
// listed.
PageChange ResetRates(ConfigRecord& record, const SetupFacts& facts, int cameras, bool pal) {
  PageChange change;
  const RecordVersion v = record.Version();
  const StandardRates rates = RatesForStandard(pal, facts, cameras, record.Get(F::kPreAlarmResolution));
  if (rates.preAlarm && record.Set(F::kPreAlarmFps, 0, *rates.preAlarm)) change.written.push_back({F::kPreAlarmFps, 0});
  const bool states = AtLeast(v, 3, 14);
  for (int c = 0; c < cameras && c < kMaxPageRows; ++c) {
    const bool idle = states && record.Present(F::kCameraState, c) && record.Get(F::kCameraState, c) == 0;
    const uint32_t rate = idle ? 0 : rates.perCamera;
    for (F f : kRateArrays)
      if (record.Set(f, c, rate)) change.written.push_back({f, c});
  }
  return change;
}

}  // namespace

FieldId BasicRowField(BasicRow row) {
  switch (row) {
    case BasicRow::kLanguage: return F::kLanguage;
    case BasicRow::kDateOrder: return F::kDateOrder;
    case BasicRow::kStandard: return F::kVideoStandard;
    case BasicRow::kNumber: return F::kBasicNumber;
    case BasicRow::kResolution: return F::kResolution;
    case BasicRow::kSetting: return F::kBasicSetting4452;
  }
  // Reached only for a value outside the enum.
  return F::kLanguage;
}

BasicFlags MakeBasicFlags(const SetupFacts& facts, const Session& session) {
  BasicFlags f;
  const RecordVersion v = facts.Version();
  f.version = v;
  f.modelClass = facts.m_nModelClass;
  if (session) {
    // Without a session, ver22 and ver313 stay false. Exactly 2.2 also needs a nonzero minor
    // product version from the session.
    f.ver22 = AtLeast(v, 2, 3) || (v.major == 2 && v.minor == 2 && session->productMinorVer != 0);
    f.ver313 = AtLeast(v, 3, 13);
  }
  f.ver24 = AtLeast(v, 2, 4);
  f.ver31 = AtLeast(v, 3, 1);
  f.ver329 = AtLeast(v, 3, 29);
  return f;
}

bool BasicRowShown(const BasicFlags& flags, BasicRow row) {
  // Model class 1 hides Resolution and Setting whatever the version. Otherwise Setting needs
  // ver22, and every other row value from 0 to 5 shows.
  if (flags.modelClass == 1 && (row == BasicRow::kResolution || row == BasicRow::kSetting)) return false;
  if (row == BasicRow::kSetting) return flags.ver22;
  return int(row) >= 0 && int(row) < kBasicListRows;
}

BasicLayout PlanBasicPage(const BasicFlags& flags) {
  BasicLayout l;
  // Rows 0-4 step 23 pixels down from y 9 (label) and y 8 (value), so row 3 sits at 78/77. A
  // hidden row leaves its slot empty instead of moving later rows up.
  for (int r = 0; r < 5; ++r) {
    const RowDef& d = kRows[r];
    if (!BasicRowShown(flags, d.row)) continue;
    l.rows.push_back({d.row, d.labelId, d.labelText, d.valueId, {d.labelId, 10, 9 + 23 * r, 140, 14},
                      {d.valueId, 190, 8 + 23 * r, 150, 14}, d.listWidth});
  }
  if (BasicRowShown(flags, BasicRow::kSetting)) {
    const RowDef& d = kRows[5];
    l.rows.push_back({d.row, d.labelId, d.labelText, d.valueId, {d.labelId, 10, 124, 140, 14},
                      {d.valueId, 190, 123, 150, 14}, d.listWidth});
  }
  const bool small = flags.modelClass == 1;
  // Four strips always appear. Model class 1 drops the fifth and sixth, and its K row moves up
  // into the fifth strip's place (top 97 instead of 143).
  for (int top : {5, 28, 51, 74}) l.strips.push_back({kRowStripBitmap, 2, top, 402, top + 19});
  if (!small) l.strips.push_back({kRowStripBitmap, 2, 97, 402, 116});
  if (!small && flags.ver22) l.strips.push_back({kRowStripBitmap, 2, 120, 402, 139});
  l.kRow = flags.ver313;
  if (l.kRow) {
    const int labelY = small ? 101 : 147;
    const int buttonY = small ? 98 : 144;
    l.kLabel = {802, 10, labelY, 140, 14};
    l.kYes = {kKYesButton, 175, buttonY, 100, 17};
    l.kNo = {kKNoButton, 285, buttonY, 100, 17};
    const int top = small ? 97 : 143;
    l.strips.push_back({kRowStripBitmap, 2, top, 402, top + 19});
  }
  l.initialize = {kInitializeButton, 241, 396, 160, 22};
  return l;
}

// ---- Language ---------------------------------------------------------------------

PageText LanguageNameAt(const SysEtcSnapshot& info, int position) {
  // Out-of-range and unnamed positions give empty text, which LanguageList uses to drop them.
  if (position < 0 || position >= kSysEtcEntries) return Lit("");
  if (!info.exValid) {
    const uint8_t entry = LanguageTableEntry(info, position);
    // Table entries count from 1, so entry 1 shows kBuiltInLanguages[0]. Entry 0 or anything above
    // 13 gives no name.
    if (entry >= 1 && entry <= kBuiltInLanguages.size()) return Lit(kBuiltInLanguages[entry - 1]);
    return Lit("");
  }
  const std::string name = RecorderLanguageName(info, position);
  if (name.empty()) return Lit("");
  // Comparing in lower case lets "English" or "ENGLISH" match "english" and show the page's own
  // text.
  const std::string lower = Lower(name);
  for (size_t j = 0; j < kKnownLanguages.size(); ++j)
    if (lower == kKnownLanguages[j]) return Res(kKnownLanguageText + int(j));
  return Lit(name.substr(0, kLanguageShown));
}

std::vector<LanguageEntry> LanguageList(const SysEtcSnapshot& info) {
  std::vector<LanguageEntry> list;
  for (int p = 0; p < kSysEtcEntries; ++p) {
    PageText name = LanguageNameAt(info, p);
    // Because unnamed positions are skipped, a list index can differ from its table position. If
    // only positions 0, 2 and 5 are named, they get indices 0, 1 and 2.
    if (name == Lit("")) continue;
    list.push_back({p, std::move(name)});
  }
  return list;
}

// ---- Values and choices -----------------------------------------------------------

ValueShown BasicValue(const ConfigRecord& record, const BasicFlags& flags, const SysEtcSnapshot& info, BasicRow row) {
  const uint32_t stored = record.Get(BasicRowField(row));
  if (row == BasicRow::kLanguage) {
    // A recorder that reports no language has nothing to choose from: the
    // label stays empty, and so opens nothing.
    if (LanguageList(info).empty()) return {Lit(""), false};
    // A stored position beyond the table, or one without a name, shows the placeholder.
    PageText name = stored < uint32_t(kSysEtcEntries) ? LanguageNameAt(info, int(stored)) : Lit("");
    if (name == Lit("")) return {Lit(kPlaceholderText), true};
    return {std::move(name), false};
  }
  // Other rows use the stored value directly as the list index.
  return ShowListValue(stored, EntriesOf(flags, row));
}

std::optional<ListOffer> BasicOffer(const ConfigRecord& record, const BasicFlags& flags, const SysEtcSnapshot& info,
                                    BasicRow row) {
  if (!BasicRowShown(flags, row)) return std::nullopt;
  const RowDef& d = kRows[int(row)];
  const uint32_t stored = record.Get(BasicRowField(row));
  if (row != BasicRow::kLanguage) return OfferList(int(row), EntriesOf(flags, row), d.listWidth, stored);
  ListOffer offer;
  offer.row = int(row);
  offer.width = d.listWidth;
  for (const LanguageEntry& e : LanguageList(info)) {
    // `current` becomes the list index of the stored table position. If no entry matches, it keeps
    // ListOffer's default.
    if (uint32_t(e.position) == stored) offer.current = int(offer.entries.size());
    offer.entries.push_back(e.name);
  }
  return offer;
}

StandardRates RatesForStandard(bool pal, const SetupFacts& facts, int cameras, uint32_t preAlarmResolution) {
  BudgetContext budget;
  budget.pal = pal;
  budget.modelClass = facts.m_nModelClass;
  budget.version = facts.Version();
  budget.lowRateStep = facts.m_nLowRateStep;
  const int total = TotalRate(budget);
  // Clamping to at least 1 keeps a zero or negative camera count from dividing by zero. With 6
  // cameras below 3.1, the band is 8 and resolution code 1 weighs 2, so the pre-alarm rate is the
  // budget step at most total / 16. From 2.0, each of the 6 cameras gets the step at most total /
  // 24.
  const int n = std::max(cameras, 1);
  StandardRates rates;
  if (!AtLeast(budget.version, 3, 1)) {
    // The general record settings' default for the pre-alarm resolution:
    // the budget's step for all cameras of the camera-count band at that
    // resolution's weight (4, 2 and 1 for codes 0, 1 and 2 and above).
    const int band = n <= 4 ? 4 : n <= 8 ? 8 : 16;
    const int weight = preAlarmResolution == 0 ? 4 : preAlarmResolution == 1 ? 2 : 1;
    rates.preAlarm = uint32_t(RateStepAtMost(budget, total / (weight * band)));
  }
  if (!AtLeast(budget.version, 2, 0)) {
    rates.perCamera = rates.preAlarm.value_or(0);
  } else {
    rates.perCamera = uint32_t(RateStepAtMost(budget, total / (4 * n)));
  }
  return rates;
}

std::span<const FieldId> StandardResetFields() { return kResetFields; }

PageChange BasicChosen(ConfigRecord& record, const BasicFlags& flags, const PageContext& context,
                       const SysEtcSnapshot& info, int row, int index) {
  PageChange change;
  // Out-of-range rows, negative indices, hidden rows and indices past the list all return an empty
  // change.
  if (row < 0 || row >= kBasicListRows || index < 0) return change;
  const BasicRow r = BasicRow(row);
  if (!BasicRowShown(flags, r)) return change;
  const F field = BasicRowField(r);
  uint32_t value = uint32_t(index);
  if (r == BasicRow::kLanguage) {
    const std::vector<LanguageEntry> list = LanguageList(info);
    if (size_t(index) >= list.size()) return change;
    // The language stores the chosen entry's table position, not its list index.
    value = uint32_t(list[size_t(index)].position);
  } else if (size_t(index) >= EntriesOf(flags, r).size()) {
    return change;
  }
  if (r == BasicRow::kStandard) {
    // Picking the current standard, or a record without the standard element, changes nothing, so
    // rates reset only on a real switch. Index 1 (PAL) counts as PAL, and index 0 (NTSC) does not.
    if (record.Get(field) == value || !record.Present(field)) return change;
    if (!record.Set(field, 0, value)) return change;
    change.written.push_back({field, 0});
    // context.rows is the camera count whose rates are rewritten.
    const PageChange rates = ResetRates(record, context.facts, context.rows, value != 0);
    change.written.insert(change.written.end(), rates.written.begin(), rates.written.end());
    return change;
  }
  // Resolution and Setting skip an unchanged value. The other rows rely on Set's result alone.
  if ((r == BasicRow::kResolution || r == BasicRow::kSetting) && record.Get(field) == value) return change;
  if (record.Set(field, 0, value)) change.written.push_back({field, 0});
  return change;
}

// ---- K setting --------------------------------------------------------------------

KShown BasicKShown(const ConfigRecord& record) {
  const uint32_t v = record.Get(F::kKSetting);
  // 0 lights Yes with an empty No text. A value that IsLegal rejects lights No with the
  // placeholder.
  if (v == 0) return {{1, 0}, Lit("")};
  if (!IsLegal(F::kKSetting, v)) return {{0, 1}, Lit(kPlaceholderText)};
  return {{0, 1}, Lit(std::to_string(v) + " K")};
}

PageChange BasicKYes(ConfigRecord& record, const BasicFlags& flags) {
  PageChange change;
  // Yes stores 0, but only when the K row exists (ver313).
  if (flags.ver313 && record.Set(F::kKSetting, 0, 0)) change.written.push_back({F::kKSetting, 0});
  return change;
}

std::optional<NumberOffer> BasicKNo(const ConfigRecord& record, const BasicFlags& flags) {
  if (!flags.ver313 || !record.Present(F::kKSetting)) return std::nullopt;
  // BasicKChosen accepts only row 0 and 1-99999, matching this offer.
  return NumberOffer{0, std::to_string(record.Get(F::kKSetting)), 1, 99999, 100};
}

PageChange BasicKChosen(ConfigRecord& record, const BasicFlags& flags, int row, int value) {
  PageChange change;
  if (!flags.ver313 || row != 0 || value < 1 || value > 99999) return change;
  if (record.Set(F::kKSetting, 0, uint32_t(value))) change.written.push_back({F::kKSetting, 0});
  return change;
}

// ---- Initialize ------------------------------------------------------------------

InitializeStep PlanInitialize(const InitializeState& state, bool secondConfirmation) {
  // Not logged in does nothing. A second confirmation, or a recorder that is not recording, sends
  // the init. Otherwise, an account allowed to switch recording is asked again, and any other
  // account is refused.
  if (!state.loggedIn) return InitializeStep::kNothing;
  if (secondConfirmation || !state.recording) return InitializeStep::kSendInit;
  return state.mayRecord ? InitializeStep::kConfirmAgain : InitializeStep::kRefuse;
}

}  // namespace vidarc
