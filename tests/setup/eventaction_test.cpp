/*
 * Tests the event action pages, whose layout and writes depend on page number and record version.
 * PlanEventActionLines lists the lines a page shows, and every other call (the On/Off press, the
 * duration and option lists, the attached image rows) writes only when that line is in the plan,
 * returning Empty with the record unchanged otherwise. Each write test takes a fixture, stores it
 * before and after, and compares the changed offsets. Attached images add a tick state whose
 * ticked rows switch together, bounded by the context's camera count.
 */
#include "setup/frame/pages/eventactionpages.h"

#include <gtest/gtest.h>

#include "configfixtures.h"

namespace vidarc {
namespace {

using test::ChangedBytes;
using test::FixtureRecord;
using Bytes = std::map<size_t, uint8_t>;
using L = EventLine;

// The lines as the page tables write them: digits for action rows, L, D, O.
std::string LineString(const std::vector<EventLinePlace>& lines) {
  std::string s;
  for (const EventLinePlace& p : lines) {
    switch (p.line) {
      case L::kLate: s += 'L'; break;
      case L::kDuration: s += 'D'; break;
      case L::kOption: s += 'O'; break;
      // Action rows write their enum value as a digit, so the table strings match only while each
      // kRowN has value N.
      default: s += char('0' + int(p.line));
    }
  }
  return s;
}

TEST(EventActionPages, LinesByPageAndVersion) {
  struct Case {
    RecordVersion v;
    const char* pages[3];
  };
  // Thresholds read from the table: the duration D on pages 2 and 3 from 2.5, row 4 from 2.7, row
  // 5 on page 3 from 3.4, the late line after row 2 from 3.11, and the option from 3.17; page 1
  // never has D.
  const Case cases[] = {
      {{0, 0}, {"0123", "0123", "0123"}},          {{2, 4}, {"0123", "0123", "0123"}},
      {{2, 5}, {"0123", "0123D", "0123D"}},        {{2, 6}, {"0123", "0123D", "0123D"}},
      {{2, 7}, {"01234", "01234D", "01234D"}},     {{3, 3}, {"01234", "01234D", "01234D"}},
      {{3, 4}, {"01234", "01234D", "01234D5"}},    {{3, 10}, {"01234", "01234D", "01234D5"}},
      {{3, 11}, {"012L34", "012L34D", "012L34D5"}}, {{3, 16}, {"012L34", "012L34D", "012L34D5"}},
      {{3, 17}, {"012L34", "012L34D", "012L34D5O"}}, {{3, 19}, {"012L34", "012L34D", "012L34D5O"}},
      {{4, 0}, {"012L34", "012L34D", "012L34D5O"}},
  };
  for (const Case& c : cases) {
    for (int page = 1; page <= 3; ++page) {
      const std::vector<EventLinePlace> lines = PlanEventActionLines(page, c.v);
      EXPECT_EQ(LineString(lines), c.pages[page - 1]) << "page " << page << " at " << int(c.v.major) << "."
                                                      << int(c.v.minor);
      for (size_t j = 0; j < lines.size(); ++j) {
        // Lines stand 23 apart from y 6, so the ninth line, j = 8, sits at 6 + 184 = 190.
        EXPECT_EQ(lines[j].y, 6 + 23 * int(j));
        // Every line shown is a field the version has.
        FieldId f;
        int index;
        // Every planned line must map to a field, and that field's gate must pass at the version
        // that shows it.
        ASSERT_TRUE(EventLineField(page, lines[j].line, f, index));
        EXPECT_TRUE(GatePasses(Field(f).gate, c.v)) << Field(f).name;
      }
    }
  }
  // Only pages 1 to 3 have lines.
  EXPECT_TRUE(PlanEventActionLines(0, {3, 19}).empty());
  EXPECT_TRUE(PlanEventActionLines(4, {3, 19}).empty());
}

TEST(EventActionPages, ControlsOfTheLines) {
  // Third page at 3.17: nine lines from y 6 to 190.
  const std::vector<EventLinePlace> third = PlanEventActionLines(3, {3, 17});
  ASSERT_EQ(third.size(), 9u);
  // The duration and option lines carry -1 where On/Off lines carry a button row.
  EXPECT_EQ(third[3], (EventLinePlace{L::kLate, 75, 6, 799, 5030}));
  EXPECT_EQ(third[6], (EventLinePlace{L::kDuration, 144, -1, 794, 5669}));
  EXPECT_EQ(third[7], (EventLinePlace{L::kRow5, 167, 5, 798, 6080}));
  EXPECT_EQ(third[8], (EventLinePlace{L::kOption, 190, -1, 800, 6081}));
  // Third page at 3.4: row 5 last at 144.
  EXPECT_EQ(PlanEventActionLines(3, {3, 4}).back(), (EventLinePlace{L::kRow5, 144, 5, 798, 6080}));
  // Second page at 2.5: the duration at 98.
  EXPECT_EQ(PlanEventActionLines(2, {2, 5}).back(), (EventLinePlace{L::kDuration, 98, -1, 794, 5669}));
  // First page: row 4 captioned by 794, the late row by 795 on button row 5.
  const std::vector<EventLinePlace> first = PlanEventActionLines(1, {3, 18});
  // The same late line takes caption 795 and button row 5 on page 1, but 799 and row 6 on page 3.
  EXPECT_EQ(first[3], (EventLinePlace{L::kLate, 75, 5, 795, 5030}));
  EXPECT_EQ(first[5], (EventLinePlace{L::kRow4, 121, 4, 794, 5837}));
  EXPECT_EQ(PlanEventActionLines(2, {3, 18})[5], (EventLinePlace{L::kRow4, 121, 4, 797, 5837}));
  // Only page 1 offers attached images, and only from 3.19.
  EXPECT_FALSE(AttachImageShown(1, {3, 18}));
  EXPECT_TRUE(AttachImageShown(1, {3, 19}));
  EXPECT_FALSE(AttachImageShown(2, {3, 19}));
  EXPECT_EQ(EventOnOffTextsOf(1).on, 5344);
  EXPECT_EQ(EventOnOffTextsOf(3).off, 5736);
}

TEST(EventActionPages, OnOffWritesItsOwnRowOnly) {
  struct Case {
    const char* fixture;
    int page;
    EventLine line;
    bool on;
    Bytes changed;
    bool closePopups;
  };
  // On/Off writes one byte: the late bytes of pages 2 and 3 are 10105 and 10106. Pages 2 and 3
  // close their popups after a write; page 1 and any refused press do not.
  const Case cases[] = {
      {"event-3-19", 1, L::kRow2, true, {{4030, 1}}, false},    // a 2 shows Off; On stores 1
      {"event-3-19", 2, L::kRow0, false, {{4032, 0}}, true},
      {"event-3-19", 3, L::kRow5, true, {{5420, 1}}, true},
      {"event-3-19", 2, L::kLate, true, {{10105, 1}}, true},
      {"event-3-19", 3, L::kLate, true, {{10106, 1}}, true},
      {"event-3-19", 1, L::kRow4, false, {{4519, 0}}, false},
      {"event-3-4", 3, L::kLate, true, {}, false},              // not shown at 3.4
      {"event-2-5", 1, L::kRow4, true, {}, false},              // not shown at 2.5
      {"event-3-19", 1, L::kRow5, true, {}, false},             // no row 5 on the first page
      {"event-3-19", 3, L::kDuration, true, {}, false},
  };
  for (const Case& c : cases) {
    ConfigRecord r = FixtureRecord(c.fixture);
    const std::vector<uint8_t> before = r.Store();
    const EventOnOffAnswer a = EventSetOnOff(r, c.page, c.line, c.on);
    EXPECT_EQ(ChangedBytes(before, r.Store()), c.changed) << c.fixture << " page " << c.page << " " << int(c.line);
    EXPECT_EQ(a.closePopups, c.closePopups) << c.fixture << " page " << c.page;
  }
  const ConfigRecord r = FixtureRecord("event-3-19");
  // EventLooks reads the same bytes: row 2 of page 1 holds 2 and looks like Off.
  EXPECT_EQ(EventLooks(r, 1, L::kRow2), (OnOffLooks{0, 1}));
  EXPECT_EQ(EventLooks(r, 1, L::kRow0), (OnOffLooks{1, 0}));
  EXPECT_EQ(EventLooks(r, 3, L::kLate), (OnOffLooks{0, 1}));
}

TEST(EventActionPages, Durations) {
  // Indexes outside 0 to 9 fall back to 5 seconds, the same as index 0.
  const std::pair<int, uint32_t> seconds[] = {{0, 5},    {1, 10},   {2, 30},   {3, 60},   {4, 90},  {5, 120},
                                              {6, 150},  {7, 180},  {8, 210},  {9, 240},  {-1, 5},  {10, 5}};
  for (const auto& [index, want] : seconds) EXPECT_EQ(IndexToSeconds(index), want) << index;
  ConfigRecord r = FixtureRecord("event-3-19");
  EXPECT_EQ(EventDurationText(r, 2), "90");
  // Page 1 has no duration, so its text is empty.
  EXPECT_EQ(EventDurationText(r, 3), "3000000000");  // 2^31 and above shows unsigned
  EXPECT_EQ(EventDurationText(r, 1), "");
  const ListOffer offer = EventDurationOffer(r, 2);
  EXPECT_EQ(offer.row, 0);
  EXPECT_EQ(offer.width, 70);
  ASSERT_EQ(offer.entries.size(), 10u);
  EXPECT_EQ(offer.entries[9], Lit("240"));
  // 90 seconds is entry 4, while 3000000000 matches no entry and gives -1.
  EXPECT_EQ(offer.current, 4);
  EXPECT_EQ(EventDurationOffer(r, 3).current, -1);
  std::vector<uint8_t> before = r.Store();
  EventListChosen(r, 3, 0, 4);  // "90" on the third page
  // The duration is a big-endian 32-bit value; page 3's sits at 4464 to 4467, and all four bytes
  // change when 3000000000 becomes 90.
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{4464, 0x00}, {4465, 0x00}, {4466, 0x00}, {4467, 0x5A}}));
  before = r.Store();
  EventListChosen(r, 2, 0, 0);  // the first entry stores 5
  // Page 2's duration sits at 4460 to 4463; from 90 to 5 only the low byte changes.
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{4463, 0x05}}));
  before = r.Store();
  // Refused: page 1 has no duration, entry 10 is past the tenth entry, and list row 5 does not
  // exist.
  EXPECT_TRUE(EventListChosen(r, 1, 0, 3).Empty());
  EXPECT_TRUE(EventListChosen(r, 2, 0, 10).Empty());
  EXPECT_TRUE(EventListChosen(r, 2, 5, 1).Empty());
  EXPECT_EQ(r.Store(), before);
  // Before 2.5 there is no duration.
  ConfigRecord old = FixtureRecord("event-2-4");
  before = old.Store();
  EXPECT_TRUE(EventListChosen(old, 2, 0, 4).Empty());
  EXPECT_EQ(old.Store(), before);
}

TEST(EventActionPages, OptionOfTheThirdPage) {
  ConfigRecord r = FixtureRecord("event-3-19");  // option byte 5
  // Byte 5 lies outside the three option entries, so the placeholder shows and no entry is
  // current.
  EXPECT_EQ(EventOptionValue(r), (ValueShown{Lit("-"), true}));
  const ListOffer offer = EventOptionOffer(r);
  EXPECT_EQ(offer.row, 1);
  EXPECT_EQ(offer.width, 140);
  EXPECT_EQ(offer.entries, (std::vector<PageText>{Res(5692), Res(5340), Res(5344)}));
  EXPECT_EQ(offer.current, -1);
  std::vector<uint8_t> before = r.Store();
  EXPECT_TRUE(EventListChosen(r, 2, 1, 1).Empty());  // the second page has no option
  // Entry 3 is past the three entries.
  EXPECT_TRUE(EventListChosen(r, 3, 1, 3).Empty());
  EventListChosen(r, 3, 1, 1);
  // The option stores the entry index at 5423.
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{5423, 1}}));
  EXPECT_EQ(EventOptionValue(r), (ValueShown{Res(5340), false}));
  // Not shown before 3.17.
  ConfigRecord old = FixtureRecord("event-3-11");
  before = old.Store();
  EXPECT_TRUE(EventListChosen(old, 3, 1, 1).Empty());
  EXPECT_EQ(old.Store(), before);
}

TEST(AttachImagePage, GroupRule) {
  ConfigRecord r = FixtureRecord("event-3-19");
  PageContext ctx;
  AttachImageState s(ctx);
  // Row k of attached images is byte 10208 + k, so ticks on rows 1 and 3 link 10209 and 10211.
  s.ticks.SetTick(1, true);
  s.ticks.SetTick(3, true);
  std::vector<uint8_t> before = r.Store();
  AttachSetOnOff(r, s, 3, true);
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{10209, 1}}));  // 10211 held 1 already
  before = r.Store();
  AttachSetOnOff(r, s, 2, true);  // not ticked; holds 2
  // Row 2 is not ticked, so only its own byte 10210 changes.
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{10210, 1}}));
  EXPECT_EQ(AttachLooks(FixtureRecord("event-3-19"), 2), (OnOffLooks{0, 1}));
  // Eight cameras: All Check ticks rows 0-7 and a group never reaches 8-15.
  ctx.rows = 8;
  // With eight cameras All Check ticks rows 0 to 7, and a group write must stay within bytes 10208
  // to 10215.
  AttachImageState eight(ctx);
  eight.ticks.AllCheck();
  before = r.Store();
  AttachSetOnOff(r, eight, 0, false);
  for (const auto& [at, value] : ChangedBytes(before, r.Store())) EXPECT_LT(at, 10216u) << at;
  // Index 8 keeps its 1, showing the group write stopped at the camera count.
  EXPECT_EQ(r.Get(FieldId::kAttachImage, 8), 1u);
  // Before 3.19 the record has no attached images.
  ConfigRecord old = FixtureRecord("event-3-18");
  before = old.Store();
  // The same tick state is refused on a 3.18 record, which has no attached image field.
  EXPECT_TRUE(AttachSetOnOff(old, s, 0, true).Empty());
  EXPECT_EQ(old.Store(), before);
}

}  // namespace
}  // namespace vidarc
