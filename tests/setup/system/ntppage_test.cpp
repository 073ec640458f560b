// The NTP page: lists by version, the SNTP kind list, the server field, the
// 32-byte domain name, the address, the city list and tab.
#include "setup/system/ntppage.h"

#include <gtest/gtest.h>

#include "systemfixtures.h"

namespace vidarc {
namespace {

using F = FieldId;
using test::BytesAt;
using test::FixtureRecord;

// Builds the page state from the facts for the record's own version, with the second member
// starting at 0.
NtpPageState StateOf(const ConfigRecord& r) { return {MakeNtpFacts(r.Version()), 0}; }

// Version 3.4 offers two resource entries in a list 100 wide. Version 3.5 swaps the second entry
// for the two protocol names and widens the list to 200. Version 1.5 offers no mode list at all.
TEST(NtpPage, ModeListByVersion) {
  ConfigRecord r34 = FixtureRecord("version-3-4");
  ConfigRecord r35 = FixtureRecord("system-3-5");
  EXPECT_EQ(NtpModeOffer(r34, MakeNtpFacts({3, 4}))->entries, (std::vector<PageText>{Res(5340), Res(5344)}));
  EXPECT_EQ(NtpModeOffer(r34, MakeNtpFacts({3, 4}))->width, 100);
  const ListOffer m35 = *NtpModeOffer(r35, MakeNtpFacts({3, 5}));
  EXPECT_EQ(m35.entries, (std::vector<PageText>{Res(5340), Lit("RFC868 (TCP)"), Lit("SNTP")}));
  EXPECT_EQ(m35.width, 200);
  // current is the stored mode 1, the same entry the value text names.
  EXPECT_EQ(m35.current, 1);
  EXPECT_EQ(NtpModeValue(r35, MakeNtpFacts({3, 5})), Lit("RFC868 (TCP)"));
  EXPECT_FALSE(NtpModeOffer(FixtureRecord("system-1-5"), MakeNtpFacts({1, 5})));
}

// Moving to SNTP (list position 2) while the kind byte is 0 writes the mode and also moves the
// kind to 1. Kind 0 has no place in the SNTP kind list, and the server field changes shape, so the
// page asks for a new layout.
TEST(NtpPage, SntpOverTheDefaultServerTakesADomainName) {
  ConfigRecord r = FixtureRecord("system-3-5");  // mode 1, kind 0
  NtpPageState s = StateOf(r);
  const NtpAnswer a = NtpListChosen(r, s, kNtpModeRow, 2);
  EXPECT_EQ(a.change.written, (std::vector<FieldRef>{{F::kNtpMode, 0}, {F::kNtpServerKind, 0}}));
  EXPECT_EQ(r.Get(F::kNtpServerKind), 1u);
  EXPECT_TRUE(a.relayout);
  EXPECT_EQ(NtpServerFieldOf(r).kind, NtpServerField::kDomainName);
  // The SNTP kind list: its first entry stores 1, its second 2.
  const ListOffer kinds = *NtpKindOffer(r, s.facts);
  EXPECT_EQ(kinds.entries, (std::vector<PageText>{Res(5496), Res(5497)}));
  EXPECT_EQ(kinds.current, 0);
  NtpListChosen(r, s, kNtpKindRow, 1);
  EXPECT_EQ(r.Get(F::kNtpServerKind), 2u);
  NtpListChosen(r, s, kNtpKindRow, 0);
  EXPECT_EQ(r.Get(F::kNtpServerKind), 1u);
  // Position 2 is past the two entries, so nothing is written.
  EXPECT_TRUE(NtpListChosen(r, s, kNtpKindRow, 2).change.Empty());
  // Mode 1 offers the three kinds as they are.
  NtpListChosen(r, s, kNtpModeRow, 1);
  // In mode 1 the list holds three entries and a position equals the stored kind, so position 0
  // writes kind 0.
  EXPECT_EQ(NtpKindOffer(r, s.facts)->entries.size(), 3u);
  NtpListChosen(r, s, kNtpKindRow, 0);
  EXPECT_EQ(r.Get(F::kNtpServerKind), 0u);
}

// The background follows the page state: 1809 for the NTP tab with a mode on, 1808 with the mode
// off, 1810 for the City tab.
TEST(NtpPage, ModeOffDisablesTheCityTab) {
  ConfigRecord r = FixtureRecord("system-3-5");
  NtpPageState s = StateOf(r);
  EXPECT_TRUE(CityTabEnabled(r, s.facts));
  EXPECT_EQ(NtpBackground(r, s), 1809);
  NtpListChosen(r, s, kNtpModeRow, 0);
  EXPECT_FALSE(CityTabEnabled(r, s.facts));
  // With the mode off, the City tab refuses selection and the SNTP kind list is not offered.
  EXPECT_FALSE(NtpSelectTab(s, r, 1));
  EXPECT_FALSE(NtpKindOffer(r, s.facts));
  EXPECT_EQ(NtpBackground(r, s), 1808);
  NtpListChosen(r, s, kNtpModeRow, 1);
  EXPECT_TRUE(NtpSelectTab(s, r, 1));
  EXPECT_EQ(NtpBackground(r, s), 1810);
  // The NTP tab's lists answer only on the NTP tab.
  EXPECT_TRUE(NtpListChosen(r, s, kNtpModeRow, 0).change.Empty());
}

TEST(NtpPage, ServerFieldByKind) {
  ConfigRecord r = FixtureRecord("system-3-5");
  NtpServerField f = NtpServerFieldOf(r);
  EXPECT_EQ(f.kind, NtpServerField::kDefaultName);
  EXPECT_EQ(f.text, "time.recorder.lan");
  // Edits only take effect for kind 1 (names) and kind 2 (addresses).
  EXPECT_TRUE(NtpServerNameEdited(r, "pool.example").Empty());
  EXPECT_TRUE(NtpServerAddressEdited(r, {1, 2, 3, 4}).Empty());
  NtpPageState s = StateOf(r);
  NtpListChosen(r, s, kNtpKindRow, 1);
  f = NtpServerFieldOf(r);
  EXPECT_EQ(f.kind, NtpServerField::kDomainName);
  // The name fills all 32 bytes, and the text is read without needing a terminating zero.
  EXPECT_EQ(f.text, "abcdefghijklmnopqrstuvwxyz012345");  // 32 characters, no zero
  NtpListChosen(r, s, kNtpKindRow, 2);
  f = NtpServerFieldOf(r);
  EXPECT_EQ(f.kind, NtpServerField::kAddress);
  EXPECT_EQ(f.address, (std::array<uint8_t, 4>{10, 1, 2, 3}));
  const PageChange a = NtpServerAddressEdited(r, {192, 168, 0, 7});
  EXPECT_EQ(a.written.size(), 4u);
  // The address octets sit at 4180 to 4183, in the order they were typed.
  EXPECT_EQ(BytesAt(r, 4180, 4), (std::vector<uint8_t>{192, 168, 0, 7}));
}

TEST(NtpPage, DomainNameWithinItsThirtyTwoBytes) {
  ConfigRecord r = FixtureRecord("system-3-5");
  NtpPageState s = StateOf(r);
  NtpListChosen(r, s, kNtpKindRow, 1);
  const std::string name32 = "0123456789abcdefghijklmnopqrstuv";
  // ApplyNameEdit with kServerNameRules cuts the typed text to the field's 32 characters.
  const std::string typed = ApplyNameEdit("", name32 + "wxyz", kServerNameRules).text;
  EXPECT_EQ(typed, name32);
  // NtpServerNameEdited itself also stops at 32 bytes, so a longer string cannot reach the word at
  // 4216.
  NtpServerNameEdited(r, typed + "overflow");
  EXPECT_EQ(NtpServerFieldOf(r).text, name32);
  EXPECT_EQ(BytesAt(r, 4216, 2), (std::vector<uint8_t>{0x11, 0x12}));  // the next word untouched
  NtpServerNameEdited(r, "short.example");
  std::vector<uint8_t> want(32, 0);
  std::copy_n("short.example", 13, want.begin());
  // A shorter name is zero-filled to the end of its 32 bytes at 4184, which clears the tail of the
  // earlier longer name.
  EXPECT_EQ(BytesAt(r, 4184, 32), want);
  EXPECT_EQ(BytesAt(r, 4216, 2), (std::vector<uint8_t>{0x11, 0x12}));
}

TEST(NtpPage, CityListAndNames) {
  ConfigRecord r = FixtureRecord("system-3-5");  // zone 14
  NtpPageState s = StateOf(r);
  const ListOffer cities = NtpCityOffer(r, s.facts);
  // cities.current is the fixture's zone 14. Positions match zone numbers because the list starts
  // at zone 0.
  EXPECT_EQ(cities.entries.size(), 24u);  // zones 0-23; 24 is never offered
  EXPECT_EQ(cities.entries[0], Res(5243));
  EXPECT_EQ(cities.entries[23], Res(5779 + 23));
  EXPECT_EQ(cities.width, 350);
  EXPECT_EQ(cities.current, 14);
  // Facts for version 2.0 name zone 0 with a different resource. Zone 24 still has a name for
  // display, while 25 and above show the placeholder.
  EXPECT_EQ(CityName(MakeNtpFacts({2, 0}), 0), Res(5340));
  EXPECT_EQ(CityName(s.facts, 24), Res(5779 + 24));
  EXPECT_EQ(CityName(s.facts, 25), Lit("-"));
  // A city is chosen on the City tab (or on the city-only page).
  EXPECT_TRUE(NtpListChosen(r, s, kNtpCityRow, 3).change.Empty());
  ASSERT_TRUE(NtpSelectTab(s, r, 1));
  const NtpAnswer a = NtpListChosen(r, s, kNtpCityRow, 3);
  EXPECT_EQ(a.change.written, (std::vector<FieldRef>{{F::kCityZone, 0}}));
  // A city choice writes the zone and asks for the clock to be started.
  EXPECT_TRUE(a.startClock);
  // Zone 24 is never offered, so choosing it is refused.
  EXPECT_TRUE(NtpListChosen(r, s, kNtpCityRow, 24).change.Empty());
  // Below 2.1 the zone lives at 4040 and the page has no tabs.
  ConfigRecord old = FixtureRecord("system-1-5");
  NtpPageState o = StateOf(old);
  EXPECT_EQ(NtpZone(old, o.facts), 24);
  // The old record reports zone 24 and its own background of 1781, and its city choice writes the
  // old zone field.
  EXPECT_EQ(NtpBackground(old, o), 1781);
  EXPECT_FALSE(NtpSelectTab(o, old, 0));
  EXPECT_EQ(NtpListChosen(old, o, kNtpCityRow, 9).change.written, (std::vector<FieldRef>{{F::kCityZoneOld, 0}}));
}

TEST(NtpPage, ValuesOutOfRangeShowThePlaceholder) {
  ConfigRecord r = FixtureRecord("system-odd");  // zone 30, mode 5, kind 4
  const NtpFacts f = MakeNtpFacts(r.Version());
  EXPECT_EQ(CityName(f, uint32_t(NtpZone(r, f))), Lit("-"));
  EXPECT_EQ(NtpModeValue(r, f), Lit("-"));
  EXPECT_EQ(NtpKindValue(r), Lit("-"));
  EXPECT_FALSE(NtpModeOn(r, f));
  EXPECT_FALSE(NtpKindOffer(r, f));
  // Kind 4 matches no server form, so the field comes back default-constructed.
  EXPECT_EQ(NtpServerFieldOf(r), NtpServerField{});
  // Mode 5 has no list entry, so nothing is marked current.
  EXPECT_EQ(NtpModeOffer(r, f)->current, -1);
  // SNTP stored on a recorder before 3.5 is outside its list too.
  ConfigRecord r34 = FixtureRecord("version-3-4");
  std::vector<uint8_t> b = r34.Store();
  // 4141 is the mode byte; 2 is the SNTP value that the 3.4 list does not offer.
  b[4141] = 2;
  r34.Load(b.data(), b.size());
  EXPECT_EQ(NtpModeValue(r34, MakeNtpFacts({3, 4})), Lit("-"));
}

// ApplyOctetEdit drops non-digits ("19a2" gives "192"), keeps the first three digits, lowers
// anything above 255 to 255, keeps leading zeros, and gives an empty string when no digit is left.
TEST(NtpPage, AddressFieldEdits) {
  EXPECT_EQ(ApplyOctetEdit("19a2"), "192");
  EXPECT_EQ(ApplyOctetEdit("1234"), "123");
  EXPECT_EQ(ApplyOctetEdit("300"), "255");
  EXPECT_EQ(ApplyOctetEdit("x"), "");
  EXPECT_EQ(ApplyOctetEdit("007"), "007");
}

}  // namespace
}  // namespace vidarc
