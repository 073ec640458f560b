// The basic settings page: rows by version, session and model class; the
// language list over the recorder's tables; the rates a new video standard
// gives; the K setting; Initialize.
#include "setup/system/basicpage.h"

#include <gtest/gtest.h>

#include "systemfixtures.h"

namespace vidarc {
namespace {

using test::FixtureRecord;
using test::MakeSession;

// Builds the flags the way the page would, starting from the version with nothing for the second
// argument of MakeSetupFacts, then overriding only the model class (0 unless given) before the
// session is applied.
BasicFlags FlagsOf(RecordVersion v, const Session& session, int modelClass = 0) {
  SetupFacts facts = MakeSetupFacts(v, std::nullopt);
  facts.m_nModelClass = modelClass;
  return MakeBasicFlags(facts, session);
}

// Drops the label and value places so that a case can compare only which rows appear and in what
// order.
std::vector<BasicRow> RowsShown(const BasicLayout& l) {
  std::vector<BasicRow> rows;
  for (const BasicRowPlace& p : l.rows) rows.push_back(p.row);
  return rows;
}

// From the cases: 2.1 shows five rows; 2.2 adds the setting row only with a session whose third
// argument is nonzero; from 3.12 the setting row always shows with a session; from 3.13 the K row
// joins; without a session neither the setting nor the K row shows.
TEST(BasicPage, RowsByVersionSessionAndModelClass) {
  using R = BasicRow;
  const std::vector<R> five = {R::kLanguage, R::kDateOrder, R::kStandard, R::kNumber, R::kResolution};
  std::vector<R> six = five;
  six.push_back(R::kSetting);
  const std::vector<R> four = {R::kLanguage, R::kDateOrder, R::kStandard, R::kNumber};
  // strips counts one strip per shown row plus one for the K row, e.g. 3.13 with a session gives 6
  // rows + 1 = 7, and class 1 gives 4 + 1 = 5.
  struct Case {
    RecordVersion v;
    Session session;
    int modelClass;
    std::vector<R> rows;
    bool kRow;
    int strips;
  };
  const Case cases[] = {
      {{2, 1}, MakeSession(), 0, five, false, 5},
      {{2, 2}, MakeSession(0, 16, 0), 0, five, false, 5},  // 2.2 with minor product version 0
      {{2, 2}, MakeSession(0, 16, 1), 0, six, false, 6},
      {{2, 2}, std::nullopt, 0, five, false, 5},           // no session: neither flag
      {{3, 12}, MakeSession(), 0, six, false, 6},
      {{3, 13}, MakeSession(), 0, six, true, 7},
      {{3, 13}, std::nullopt, 0, five, false, 5},
      {{3, 13}, MakeSession(), 1, four, true, 5},          // class 1: the K row moves up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.v.major) << "." << int(c.v.minor) << " class " << c.modelClass);
    // Each layout is planned from the flags alone; no record is needed to decide the rows.
    const BasicLayout l = PlanBasicPage(FlagsOf(c.v, c.session, c.modelClass));
    EXPECT_EQ(RowsShown(l), c.rows);
    EXPECT_EQ(l.kRow, c.kRow);
    EXPECT_EQ(l.strips.size(), size_t(c.strips));
  }
  // Row values step by 23 (100 to 123), so with class 1's four rows the K row moves up two steps:
  // its strip starts at 97 instead of 143 (143 - 46), and its Yes control sits at 98.
  const BasicLayout full = PlanBasicPage(FlagsOf({3, 13}, MakeSession()));
  EXPECT_EQ(full.rows[4].label, (ControlPlace{794, 10, 101, 140, 14}));
  EXPECT_EQ(full.rows[4].value, (ControlPlace{799, 190, 100, 150, 14}));
  EXPECT_EQ(full.rows[5].value, (ControlPlace{801, 190, 123, 150, 14}));
  EXPECT_EQ(full.kLabel, (ControlPlace{802, 10, 147, 140, 14}));
  EXPECT_EQ(full.kNo, (ControlPlace{570, 285, 144, 100, 17}));
  EXPECT_EQ(full.strips.back(), (RowStrip{kRowStripBitmap, 2, 143, 402, 162}));
  const BasicLayout small = PlanBasicPage(FlagsOf({3, 13}, MakeSession(), 1));
  EXPECT_EQ(small.kYes, (ControlPlace{550, 175, 98, 100, 17}));
  EXPECT_EQ(small.strips.back(), (RowStrip{kRowStripBitmap, 2, 97, 402, 116}));
  // The Initialize control's place is checked only on the full layout.
  EXPECT_EQ(full.initialize, (ControlPlace{482, 241, 396, 160, 22}));
}

// Lists grow with the version: resolution gains QCIF as its last entry at 3.29, and the setting
// list goes from 3 to 4 entries at 2.4. A row that is not shown, such as resolution under class 1,
// gives no offer at all.
TEST(BasicPage, ListsByVersion) {
  ConfigRecord r = FixtureRecord("system-3-14");
  const SysEtcSnapshot info = test::FixtureSysEtc(false);
  // Holds the record, the session and the class fixed, so each check varies only the version and
  // the row.
  const auto offer = [&](RecordVersion v, BasicRow row) {
    return BasicOffer(r, FlagsOf(v, MakeSession()), info, row);
  };
  EXPECT_EQ(offer({3, 28}, BasicRow::kResolution)->entries.size(), 3u);
  EXPECT_EQ(offer({3, 29}, BasicRow::kResolution)->entries.back(), Lit("QCIF"));
  EXPECT_EQ(offer({2, 3}, BasicRow::kSetting)->entries.size(), 3u);
  EXPECT_EQ(offer({2, 4}, BasicRow::kSetting)->entries.size(), 4u);
  EXPECT_EQ(offer({2, 4}, BasicRow::kSetting)->width, 180);
  // The number list runs 00 to 15 with two digits; current 7 is the fixture's stored value as a
  // list index.
  const ListOffer number = *offer({3, 14}, BasicRow::kNumber);
  EXPECT_EQ(number.entries.front(), Lit("00"));
  EXPECT_EQ(number.entries.back(), Lit("15"));
  EXPECT_EQ(number.current, 7);
  EXPECT_EQ(number.width, 60);
  EXPECT_EQ(offer({3, 14}, BasicRow::kDateOrder)->entries,
            (std::vector<PageText>{Res(5381), Res(5382), Res(5383)}));
  EXPECT_FALSE(BasicOffer(r, FlagsOf({3, 14}, MakeSession(), 1), info, BasicRow::kResolution));
}

TEST(BasicPage, LanguageListOverTheRecordersTables) {
  // Built-in names for table entries 1-13; an entry of 14 has no name; a
  // gap is left out.
  const SysEtcSnapshot builtIn = test::FixtureSysEtc(false);
  // The first value of each entry is the recorder's table position, which is what gets stored;
  // positions without a name leave holes, so list index and position differ.
  EXPECT_EQ(LanguageList(builtIn), (std::vector<LanguageEntry>{{0, Lit("English")}, {2, Lit("French")},
                                                                {3, Lit("Japanese")}}));
  // The recorder's own names: a known name in any case gives its text, an
  // unknown one shows as given, at most 15 characters; empty names are left
  // out.
  const SysEtcSnapshot named = test::FixtureSysEtc(true);
  // Known names map to texts counted from 5211, so position 4 gives 5211 + 13; SIXTEEN-LETTERS is
  // the 15-character limit.
  EXPECT_EQ(LanguageList(named), (std::vector<LanguageEntry>{{0, Res(5211)},
                                                              {2, Lit("Klingon")},
                                                              {3, Lit("SIXTEEN-LETTERS")},
                                                              {4, Res(5211 + 13)}}));
  // An empty snapshot gives an empty list.
  EXPECT_EQ(LanguageList(SysEtcSnapshot{}), std::vector<LanguageEntry>{});
}

TEST(BasicPage, TheLanguageStoresItsTablePosition) {
  ConfigRecord r = FixtureRecord("system-3-14");
  const SysEtcSnapshot named = test::FixtureSysEtc(true);
  const BasicFlags flags = FlagsOf({3, 14}, MakeSession());
  const PageContext ctx = test::ContextOf(r);
  // Byte 2660 holds table position 2: the list's second entry.
  EXPECT_EQ(BasicValue(r, flags, named, BasicRow::kLanguage), (ValueShown{Lit("Klingon"), false}));
  // The named list holds positions 0, 2, 3 and 4, so stored position 2 is list index 1.
  EXPECT_EQ(BasicOffer(r, flags, named, BasicRow::kLanguage)->current, 1);
  // Choosing the third entry stores position 3, not list position 2.
  const PageChange c = BasicChosen(r, flags, ctx, named, 0, 2);
  EXPECT_EQ(c.written, (std::vector<FieldRef>{{FieldId::kLanguage, 0}}));
  EXPECT_EQ(r.Get(FieldId::kLanguage), 3u);
  EXPECT_EQ(BasicValue(r, flags, named, BasicRow::kLanguage).text, Lit("SIXTEEN-LETTERS"));
  // Without the recorder's names position 3 is Japanese; position 1 has no
  // name and shows the placeholder.
  const SysEtcSnapshot builtIn = test::FixtureSysEtc(false);
  EXPECT_EQ(BasicValue(r, flags, builtIn, BasicRow::kLanguage).text, Lit("Japanese"));
  // The built-in list has no position 1, so the value shows the placeholder and nothing in the
  // list is current.
  ASSERT_TRUE(r.Set(FieldId::kLanguage, 0, 1));
  EXPECT_TRUE(BasicValue(r, flags, builtIn, BasicRow::kLanguage).placeholder);
  EXPECT_EQ(BasicOffer(r, flags, builtIn, BasicRow::kLanguage)->current, -1);
  // An index past the list writes nothing.
  EXPECT_TRUE(BasicChosen(r, flags, ctx, builtIn, 0, 3).Empty());
  // A recorder that reports no language: nothing shows, nothing to choose.
  EXPECT_EQ(BasicValue(r, flags, SysEtcSnapshot{}, BasicRow::kLanguage), (ValueShown{Lit(""), false}));
  // Unlike a hidden row, an empty language list still yields an offer, just with no entries.
  EXPECT_TRUE(BasicOffer(r, flags, SysEtcSnapshot{}, BasicRow::kLanguage)->entries.empty());
}

// Each expected rate is a budget of the standard (NTSC 480, PAL 400, halved for class 1) split by
// camera weight and then lowered to the allowed step, as traced in the case comments. preAlarm is
// empty from 3.x, meaning no pre-alarm rate is produced.
TEST(BasicPage, RatesForANewStandard) {
  struct Case {
    RecordVersion v;
    int modelClass;
    int cameras;
    bool pal;
    uint32_t preAlarmResolution;
    std::optional<uint32_t> preAlarm;
    uint32_t perCamera;
  };
  const Case cases[] = {
      {{3, 8}, 0, 16, true, 0, std::nullopt, 6},   // 400 / 64 = 6, low step 6
      {{3, 2}, 0, 16, true, 0, std::nullopt, 5},   // low step 5
      {{3, 8}, 0, 16, false, 0, std::nullopt, 5},  // 480 / 64 = 7
      {{3, 8}, 0, 4, false, 0, std::nullopt, 30},
      {{3, 8}, 1, 16, false, 0, std::nullopt, 3},  // 240 / 64 = 3
      {{3, 8}, 1, 8, true, 0, std::nullopt, 6},    // 200 / 32 = 6
      {{2, 5}, 0, 16, false, 1, 15, 5},            // 480 / 32 = 15; 480 / 64 = 7
      {{2, 5}, 0, 8, false, 0, 15, 15},
      {{2, 5}, 0, 8, true, 0, 12, 12},
      {{2, 5}, 1, 16, false, 0, 3, 3},
      {{2, 5}, 1, 16, true, 1, 5, 3},              // 200 / 32 = 6, low step 5: 5
      {{2, 5}, 1, 4, false, 0, 15, 15},            // class 1, up to 4 cameras: the budget's 15, not 30
      {{2, 5}, 1, 4, true, 0, 12, 12},
      {{2, 5}, 1, 4, true, 1, 25, 12},
      {{2, 5}, 0, 16, false, 7, 30, 5},            // another resolution code weighs 1
      {{2, 5}, 2, 16, false, 0, 5, 5},             // classes 2-4 as class 0
      {{1, 5}, 0, 4, true, 0, 25, 25},             // below 2.0 every camera takes the pre-alarm rate
      {{1, 5}, 0, 16, false, 0, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.v.major) << "." << int(c.v.minor) << " class " << c.modelClass << ", "
                                    << c.cameras << " cameras, " << (c.pal ? "PAL" : "NTSC") << ", 644 = "
                                    << c.preAlarmResolution);
    // RatesForStandard takes the facts rather than the flags, so the class is set on the facts
    // directly.
    SetupFacts facts = MakeSetupFacts(c.v, std::nullopt);
    facts.m_nModelClass = c.modelClass;
    const StandardRates rates = RatesForStandard(c.pal, facts, c.cameras, c.preAlarmResolution);
    EXPECT_EQ(rates.preAlarm, c.preAlarm);
    EXPECT_EQ(rates.perCamera, c.perCamera);
  }
}

// Row 2 is the video standard; index 0 is the stored NTSC, so choosing it again changes no byte.
TEST(BasicPage, NtscToPalOn314KeepsACameraNotInUseAtZero) {
  ConfigRecord r = FixtureRecord("system-3-14");
  const std::vector<uint8_t> before = r.Store();
  const BasicFlags flags = FlagsOf({3, 14}, MakeSession());
  const PageContext ctx = test::ContextOf(r);
  // The same standard changes nothing.
  EXPECT_TRUE(BasicChosen(r, flags, ctx, {}, 2, 0).Empty());
  EXPECT_EQ(r.Store(), before);
  const PageChange c = BasicChosen(r, flags, ctx, {}, 2, 1);
  const auto changed = test::ChangedBytes(before, r.Store());
  std::map<size_t, uint8_t> want = {{2, 1}};
  // Five blocks of 16 per-camera bytes take the PAL rate of 6 that 3.x gives for 16 cameras, while
  // camera 3 ends at 0.
  for (size_t base : {656u, 688u, 720u, 2352u, 2552u})
    for (size_t cam = 0; cam < 16; ++cam) want[base + cam] = cam == 3 ? 0 : 6;
  EXPECT_EQ(changed, want);  // byte 647 stays from 3.1 on
  EXPECT_EQ(c.written.front(), (FieldRef{FieldId::kVideoStandard, 0}));
  // The written list starts with the standard and then names all 80 per-camera fields (5 blocks
  // times 16).
  EXPECT_EQ(c.written.size(), 1u + 5 * 16);
}

// Before 2.0 the pre-alarm rate (25 for PAL) goes both to byte 647 and to each camera, but only to
// the 4 cameras the context shows.
TEST(BasicPage, OldRecordsCopyThePreAlarmRateToTheShownCameras) {
  ConfigRecord r = FixtureRecord("system-1-5");
  const std::vector<uint8_t> before = r.Store();
  PageContext ctx = test::ContextOf(r, 4);
  BasicChosen(r, FlagsOf({1, 5}, MakeSession(0, 4)), ctx, {}, 2, 1);
  std::map<size_t, uint8_t> want = {{2, 1}, {647, 25}};
  for (size_t base : {656u, 688u, 720u, 2352u, 2552u})
    for (size_t cam = 0; cam < 4; ++cam) want[base + cam] = 25;
  EXPECT_EQ(test::ChangedBytes(before, r.Store()), want);

  ConfigRecord r25 = FixtureRecord("system-2-5");
  const std::vector<uint8_t> before25 = r25.Store();
  ctx = test::ContextOf(r25, 16);
  // At 2.5, NTSC with byte 644 at 1 gives pre-alarm 15 and 5 per camera, matching the rates case
  // for 2.5, class 0 and 16 cameras.
  BasicChosen(r25, FlagsOf({2, 5}, MakeSession()), ctx, {}, 2, 0);  // PAL to NTSC, 644 = 1
  std::map<size_t, uint8_t> want25 = {{2, 0}, {647, 15}};
  for (size_t base : {656u, 688u, 720u, 2352u, 2552u})
    for (size_t cam = 0; cam < 16; ++cam) want25[base + cam] = 5;
  EXPECT_EQ(test::ChangedBytes(before25, r25.Store()), want25);
}

TEST(BasicPage, ChoicesWriteTheirByteAndRowsNotShownNothing) {
  ConfigRecord r = FixtureRecord("system-3-14");
  const BasicFlags flags = FlagsOf({3, 14}, MakeSession());
  const PageContext ctx = test::ContextOf(r);
  // Rows 1 and 3 (date order and number) each write their own single field.
  EXPECT_EQ(BasicChosen(r, flags, ctx, {}, 1, 2).written, (std::vector<FieldRef>{{FieldId::kDateOrder, 0}}));
  EXPECT_EQ(BasicChosen(r, flags, ctx, {}, 3, 15).written, (std::vector<FieldRef>{{FieldId::kBasicNumber, 0}}));
  EXPECT_TRUE(BasicChosen(r, flags, ctx, {}, 4, 1).Empty());  // the resolution already stored
  EXPECT_TRUE(BasicChosen(r, flags, ctx, {}, 4, 3).Empty());  // QCIF only from 3.29
  // Row 5, the setting, stores its index as four big-endian bytes at 4452.
  BasicChosen(r, flags, ctx, {}, 5, 3);
  EXPECT_EQ(test::BytesAt(r, 4452, 4), (std::vector<uint8_t>{0, 0, 0, 3}));
  // A row index past the rows, a negative list index, or the setting row under class 1 (where it
  // is hidden) writes nothing.
  EXPECT_TRUE(BasicChosen(r, flags, ctx, {}, 6, 0).Empty());
  EXPECT_TRUE(BasicChosen(r, flags, ctx, {}, 1, -1).Empty());
  EXPECT_TRUE(BasicChosen(r, FlagsOf({3, 14}, MakeSession(), 1), ctx, {}, 5, 1).Empty());
}

// In this fixture every stored value lies outside its list: each row shows "-" as a placeholder,
// its offer still lists entries with none current, and reading leaves the record unchanged.
TEST(BasicPage, ValuesOutsideTheirListsShowThePlaceholderAndStay) {
  ConfigRecord r = FixtureRecord("system-odd");
  const std::vector<uint8_t> before = r.Store();
  const BasicFlags flags = FlagsOf({3, 29}, MakeSession());
  const SysEtcSnapshot info = test::FixtureSysEtc(true);
  for (BasicRow row : {BasicRow::kLanguage, BasicRow::kDateOrder, BasicRow::kStandard, BasicRow::kNumber,
                       BasicRow::kResolution, BasicRow::kSetting}) {
    EXPECT_EQ(BasicValue(r, flags, info, row), (ValueShown{Lit("-"), true})) << int(row);
    const std::optional<ListOffer> o = BasicOffer(r, flags, info, row);
    ASSERT_TRUE(o) << int(row);
    EXPECT_FALSE(o->entries.empty()) << int(row);
    EXPECT_EQ(o->current, -1) << int(row);
  }
  // The K value here is also out of range, so it shows "-" with the same pair as a stored nonzero
  // value.
  EXPECT_EQ(BasicKShown(r), (KShown{{0, 1}, Lit("-")}));
  EXPECT_EQ(r.Store(), before);
}

TEST(BasicPage, KSetting) {
  ConfigRecord r = FixtureRecord("system-3-14");
  const BasicFlags flags = FlagsOf({3, 14}, MakeSession());
  // With 0 stored the pair reads {1, 0}; once a value is stored it flips to {0, 1} and the text
  // gains " K".
  EXPECT_EQ(BasicKShown(r), (KShown{{1, 0}, Lit("")}));
  // No opens the number entry on the stored value; nothing is stored yet.
  EXPECT_EQ(BasicKNo(r, flags), (NumberOffer{0, "0", 1, 99999, 100}));
  EXPECT_EQ(r.Get(FieldId::kKSetting), 0u);
  // 120 is stored big-endian at 10168.
  EXPECT_EQ(BasicKChosen(r, flags, 0, 120).written, (std::vector<FieldRef>{{FieldId::kKSetting, 0}}));
  // 120 is 0x78, so it fills only the last of the four bytes.
  EXPECT_EQ(test::BytesAt(r, 10168, 4), (std::vector<uint8_t>{0, 0, 0, 0x78}));
  EXPECT_EQ(BasicKShown(r), (KShown{{0, 1}, Lit("120 K")}));
  EXPECT_EQ(BasicKNo(r, flags)->text, "120");
  for (int bad : {0, -5, 100000}) EXPECT_TRUE(BasicKChosen(r, flags, 0, bad).Empty()) << bad;
  EXPECT_TRUE(BasicKChosen(r, flags, 1, 5).Empty());
  // Yes stores zero, clearing the value No entered.
  BasicKYes(r, flags);
  EXPECT_EQ(test::BytesAt(r, 10168, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  // Without the K row (3.12, or no session) nothing opens and nothing is written.
  ConfigRecord old = FixtureRecord("version-3-12");
  // Without the K row (before 3.13, or with no session) No opens nothing and a chosen value is
  // dropped.
  EXPECT_FALSE(BasicKNo(old, FlagsOf({3, 12}, MakeSession())));
  EXPECT_FALSE(BasicKNo(r, FlagsOf({3, 14}, std::nullopt)));
  EXPECT_TRUE(BasicKChosen(r, FlagsOf({3, 14}, std::nullopt), 0, 5).Empty());
}

TEST(BasicPage, InitializePostsKind16AndTheMainWindowDecides) {
  EXPECT_EQ(kInitializePost, (StatusPost{16, 0}));
  // The parameter carries the kind in the upper bits: 16 << 16 = 0x100000.
  EXPECT_EQ(StatusParam(kInitializePost), 0x100000u);
  struct Case {
    InitializeState state;
    bool second;
    InitializeStep step;
  };
  const Case cases[] = {
      {{false, false, false}, false, InitializeStep::kNothing},
      {{true, false, false}, false, InitializeStep::kSendInit},
      {{true, true, false}, false, InitializeStep::kRefuse},
      {{true, true, true}, false, InitializeStep::kConfirmAgain},
      {{true, true, true}, true, InitializeStep::kSendInit},
      {{false, true, true}, true, InitializeStep::kNothing},
  };
  // Not logged in does nothing, even on a second confirmation. Logged in and not recording sends
  // at once. Recording without leave to record refuses. Recording with that leave asks again, and
  // sends only on the second confirmation.
  for (const Case& c : cases)
    EXPECT_EQ(PlanInitialize(c.state, c.second), c.step)
        << c.state.loggedIn << c.state.recording << c.state.mayRecord << c.second;
}

}  // namespace
}  // namespace vidarc
