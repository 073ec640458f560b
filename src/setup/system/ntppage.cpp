/*
 * Holds the NTP page's logic apart from its widgets. The zone table gives each city its UTC offset
 * and map strip; CityTime and FormatCityTime turn a UTC value into the clock's text; CityClock
 * advances that time once per elapsed second of the tick. NtpFacts, derived once from the record
 * version, decides which lists and rows exist. Each offer, value and edit handler reads the mode
 * and kind from the record, so a change to them alters what later calls offer. NtpListChosen
 * reports through NtpAnswer whether the view must lay out again or restart the clock.
 */
#include "setup/system/ntppage.h"

#include <cstdio>

#include "setup/system/dstpage.h"
#include "util/calendar.h"

namespace vidarc {

namespace {

using F = FieldId;

// One zone's offset to UTC and the x span of its map highlight. The table is indexed by zone - 1,
// so zone 1 is entry 0.
struct ZoneDef {
  int offsetSeconds;
  int x1, x2;  // 0, 0: no strip
};
// Zones 1-24.
constexpr ZoneDef kZones[24] = {
    {0, 23, 43},           {3600, 31, 70},         {7200, 50, 84},         {10800, 61, 97},
    {14400, 73, 106},      {18000, 86, 118},       {21600, 102, 135},      {25200, 117, 160},
    {28800, 117, 179},     {32400, 150, 190},      {36000, 171, 203},      {39600, 188, 205},
    {43200, 201, 233},     {-39600, 234, 244},     {-36000, 245, 264},     {-32400, 265, 281},
    {-28800, 272, 296},    {-25200, 289, 309},     {-21600, 303, 326},     {-18000, 320, 349},
    {-14400, 339, 362},    {-10800, 342, 381},     {-7200, 382, 391},      {34200, 0, 0},
};

constexpr int kTextKindFirst = 5495;  // 5495 default, 5496 domain, 5497 address

uint32_t Mode(const ConfigRecord& r) { return r.Get(F::kNtpMode); }
uint32_t Kind(const ConfigRecord& r) { return r.Get(F::kNtpServerKind); }
// Without SNTP only modes 0 and 1 are known; with it, modes 0-2. Example: mode 2 on a 2.1 record
// is unknown and shows the placeholder.
bool ModeKnown(const NtpFacts& f, uint32_t mode) { return mode <= (f.sntp ? 2u : 1u); }

// Records from 2.1 keep the zone in a different field, so every zone read and write goes through
// here.
F ZoneField(const NtpFacts& f) { return f.ntp ? F::kCityZone : F::kCityZoneOld; }

}  // namespace

// ---- City zones ---------------------------------------------------------------------

std::optional<int> CityZoneOffset(int zone) {
  // Zone 0 has no offset, so no clock is started for it.
  if (zone < 1 || zone > 24) return std::nullopt;
  return kZones[zone - 1].offsetSeconds;
}

std::optional<CityStrip> CityZoneStrip(int zone) {
  // An x2 of 0 marks a zone with no strip; in the table only zone 24 has that.
  if (zone < 1 || zone > 24 || kZones[zone - 1].x2 == 0) return std::nullopt;
  return CityStrip{kZones[zone - 1].x1, kZones[zone - 1].x2};
}

std::optional<int64_t> CityTime(const ConfigRecord& record, const DstInfoTable& presets, int zone, int64_t utcNow) {
  const std::optional<int> offset = CityZoneOffset(zone);
  if (!offset) return std::nullopt;
  // Example: zone 2 (offset 3600) with utcNow 1000 gives 4600. If DST is in force, its offset is
  // added on top.
  const int64_t t = utcNow + *offset;
  if (record.Get(F::kDstMode) == kDstOff) return t;
  DstPeriod period;
  // The DST period is looked up for the year of the zone-shifted time, not of UTC. If no period
  // can be derived, the time is shown without DST.
  if (!DstPeriodOfYear(record, presets, WallFields(t).year, period)) return t;
  return DstInForce(period, t) ? t + period.offsetSeconds : t;
}

std::string FormatCityTime(int64_t wallValue, uint32_t dateOrder) {
  const DateTimeFields f = WallFields(wallValue);
  char text[64];
  // WallFields counts month and day from 0, so both are shifted by one before printing; month
  // field 0 prints as 01.
  const int month = f.month + 1, day = f.day + 1;
  if (dateOrder == 1) {
    std::snprintf(text, sizeof text, "%02d-%02d-%04d  %02d:%02d:%02d", month, day, f.year, f.hour, f.minute, f.second);
  } else if (dateOrder == 2) {
    std::snprintf(text, sizeof text, "%02d-%02d-%04d  %02d:%02d:%02d", day, month, f.year, f.hour, f.minute, f.second);
  } else {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d  %02d:%02d:%02d", f.year, month, day, f.hour, f.minute, f.second);
  }
  return text;
}

void CityClock::Start(int64_t cityTime, uint64_t tickMs) {
  m_running = true;
  m_tCityBase = m_tCityTime = cityTime;
  // Only whole seconds of the tick count. The second in which Start runs is the base, and the
  // shown time is the start time plus the seconds elapsed since then.
  m_nBaseSecond = int64_t(tickMs / 1000);
  m_nShownSeconds = 0;
}

std::optional<int64_t> CityClock::OnTimer(uint64_t tickMs) {
  if (!m_running) return std::nullopt;
  // Example: started at tick 12,345 ms (base 12), a tick of 13,010 gives s = 1 and shows base + 1.
  // A later tick of 13,210 still gives 1 and returns nullopt. The first step can therefore come
  // less than a second after Start.
  const int64_t s = int64_t(tickMs / 1000) - m_nBaseSecond;
  if (s <= m_nShownSeconds) return std::nullopt;
  m_nShownSeconds = s;
  m_tCityTime = m_tCityBase + s;
  return m_tCityTime;
}

// ---- The page --------------------------------------------------------------------------

NtpFacts MakeNtpFacts(RecordVersion v) { return {AtLeast(v, 2, 1), AtLeast(v, 3, 5)}; }

// Returns the raw stored zone. Values above 24 pass through and are handled by CityName and
// CityZoneOffset.
int NtpZone(const ConfigRecord& record, const NtpFacts& facts) { return int(record.Get(ZoneField(facts))); }

PageText CityName(const NtpFacts& facts, uint32_t zone) {
  // Zone 0 reads "none" on a page with the NTP tab and "off" on the city-only page.
  if (zone == 0) return Res(facts.ntp ? kTextNone : kTextOff);
  if (zone < uint32_t(kCityZones)) return Res(kTextCityFirst + int(zone));
  return Lit(kPlaceholderText);
}

ListOffer NtpCityOffer(const ConfigRecord& record, const NtpFacts& facts) {
  std::vector<PageText> entries;
  // Only zones 0-23 are listed. A stored 24 still gets its name through CityName but cannot be
  // chosen here.
  for (int z = 0; z < kCityListZones; ++z) entries.push_back(CityName(facts, uint32_t(z)));
  return OfferList(kNtpCityRow, std::move(entries), 350, record.Get(ZoneField(facts)));
}

PageText NtpModeValue(const ConfigRecord& record, const NtpFacts& facts) {
  const uint32_t mode = Mode(record);
  if (!ModeKnown(facts, mode)) return Lit(kPlaceholderText);
  if (mode == 0) return Res(kTextOff);
  // Mode 1 is RFC 868 once SNTP exists, and plain "on" before that.
  if (mode == 1) return facts.sntp ? Lit("RFC868 (TCP)") : Res(kTextOn);
  return Lit("SNTP");
}

PageText NtpKindValue(const ConfigRecord& record) {
  const uint32_t kind = Kind(record);
  // Kinds 0-2 show their texts; any other value shows the placeholder.
  return kind <= 2 ? Res(kTextKindFirst + int(kind)) : Lit(kPlaceholderText);
}

std::optional<ListOffer> NtpModeOffer(const ConfigRecord& record, const NtpFacts& facts) {
  // Below 2.1 the mode row does not exist, so no list opens.
  if (!facts.ntp) return std::nullopt;
  if (facts.sntp) return OfferList(kNtpModeRow, {Res(kTextOff), Lit("RFC868 (TCP)"), Lit("SNTP")}, 200, Mode(record));
  return OfferList(kNtpModeRow, {Res(kTextOff), Res(kTextOn)}, 100, Mode(record));
}

bool NtpModeOn(const ConfigRecord& record, const NtpFacts& facts) {
  const uint32_t mode = Mode(record);
  // An unknown mode counts as off, so the kind row and the City tab stay closed for it.
  return facts.ntp && mode != 0 && ModeKnown(facts, mode);
}

bool CityTabEnabled(const ConfigRecord& record, const NtpFacts& facts) { return NtpModeOn(record, facts); }

std::optional<ListOffer> NtpKindOffer(const ConfigRecord& record, const NtpFacts& facts) {
  if (!NtpModeOn(record, facts)) return std::nullopt;
  // The SNTP list has no default entry: index 0 is the domain name and index 1 the address. A
  // stored kind 0 therefore marks no entry (current -1).
  if (facts.sntp && Mode(record) == 2) {
    const uint32_t kind = Kind(record);
    ListOffer o = OfferList(kNtpKindRow, {Res(kTextKindFirst + 1), Res(kTextKindFirst + 2)}, 130, 0);
    o.current = kind == 1 || kind == 2 ? int(kind) - 1 : -1;
    return o;
  }
  return OfferList(kNtpKindRow, {Res(kTextKindFirst), Res(kTextKindFirst + 1), Res(kTextKindFirst + 2)}, 130,
                   Kind(record));
}

NtpServerField NtpServerFieldOf(const ConfigRecord& record) {
  NtpServerField f;
  // A kind above 2 leaves kNone, with empty text and a zero address.
  switch (Kind(record)) {
    case 0:
      f.kind = NtpServerField::kDefaultName;
      f.text = ShownText(record, F::kNtpDefaultServer, 0);
      break;
    case 1:
      f.kind = NtpServerField::kDomainName;
      f.text = ShownText(record, F::kNtpServerName, 0);
      break;
    case 2:
      f.kind = NtpServerField::kAddress;
      // Each octet is one element of the address field, truncated to 8 bits.
      for (int i = 0; i < 4; ++i) f.address[size_t(i)] = uint8_t(record.Get(F::kNtpServerAddress, i));
      break;
    default:
      break;
  }
  return f;
}

NtpAnswer NtpListChosen(ConfigRecord& record, NtpPageState& state, int row, int index) {
  NtpAnswer a;
  const NtpFacts& facts = state.facts;
  if (index < 0) return a;
  if (row == kNtpCityRow) {
    // The city row answers only on the City tab or on the city-only page. An index of 24 or more
    // is refused, since the list offers 0-23.
    if ((facts.ntp && state.tab != 1) || index >= kCityListZones) return a;
    const F field = ZoneField(facts);
    if (record.Set(field, 0, uint32_t(index))) a.change.written.push_back({field, 0});
    // The clock restarts even when the zone was unchanged and Set wrote nothing.
    a.startClock = true;
    return a;
  }
  if (!facts.ntp || state.tab != 0) return a;
  if (row == kNtpModeRow) {
    // A mode the version does not know is refused before anything is written.
    if (!ModeKnown(facts, uint32_t(index)) || !record.Set(F::kNtpMode, 0, uint32_t(index))) return a;
    a.change.written.push_back({F::kNtpMode, 0});
    a.relayout = true;
    // SNTP's kind list has no default server, so switching to SNTP while the kind is 0 moves the
    // kind to domain name.
    if (facts.sntp && index == 2 && Kind(record) == 0 && record.Set(F::kNtpServerKind, 0, 1))
      a.change.written.push_back({F::kNtpServerKind, 0});
    return a;
  }
  if (row == kNtpKindRow) {
    if (!NtpModeOn(record, facts)) return a;
    const bool sntpList = facts.sntp && Mode(record) == 2;
    // In SNTP mode the list starts at kind 1, so index 0 stores 1 and index 1 stores 2.
    const int kind = sntpList ? index + 1 : index;
    if (kind > 2 || !record.Set(F::kNtpServerKind, 0, uint32_t(kind))) return a;
    a.change.written.push_back({F::kNtpServerKind, 0});
    a.relayout = true;
  }
  return a;
}

PageChange NtpServerNameEdited(ConfigRecord& record, std::string_view text) {
  PageChange change;
  if (Kind(record) != 1) return change;
  // Text past 32 bytes is cut before the zero-padded write.
  if (record.SetTextZeroed(F::kNtpServerName, 0, text.substr(0, 32))) change.written.push_back({F::kNtpServerName, 0});
  return change;
}

PageChange NtpServerAddressEdited(ConfigRecord& record, const std::array<uint8_t, 4>& address) {
  PageChange change;
  // The address is written only while the kind is 2, and each octet that changed is reported on
  // its own.
  if (Kind(record) != 2) return change;
  for (int i = 0; i < 4; ++i)
    if (record.Set(F::kNtpServerAddress, i, address[size_t(i)])) change.written.push_back({F::kNtpServerAddress, i});
  return change;
}

bool NtpSelectTab(NtpPageState& state, const ConfigRecord& record, int tab) {
  if (!state.facts.ntp || tab < 0 || tab > 1) return false;
  // The City tab cannot be chosen while the mode is off or unknown.
  if (tab == 1 && !CityTabEnabled(record, state.facts)) return false;
  state.tab = tab;
  return true;
}

int NtpBackground(const ConfigRecord& record, const NtpPageState& state) {
  if (!state.facts.ntp) return 1781;
  if (state.tab == 1) return 1810;
  // The background depends on the page form: one for the page without the NTP tab, one for the
  // City tab, and on the NTP tab one for mode 0 and another for any other mode.
  return Mode(record) == 0 ? 1808 : 1809;
}

std::string ApplyOctetEdit(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9' && digits.size() < 3) digits += c;
  // Empty text stays empty, so std::stoi is never called on it.
  if (digits.empty()) return digits;
  if (std::stoi(digits) > 255) return "255";
  return digits;
}

}  // namespace vidarc
