/*
 * Checks the five record-option rows kept at bytes 2652-2656, one byte per row. RecOptionChosen
 * maps a list index through RecOptionList(row) to a type and writes it into the row. It also sets
 * any other row that held that type to 6, which is none. RecOptionOffer and RecOptionShown turn
 * the stored bytes back into list positions and text. Each case loads a blank 3.8 record and
 * compares every changed byte.
 */
#include "setup/record/recoption.h"

#include <gtest/gtest.h>

#include "recordtestutil.h"

namespace vidarc {
namespace {

using test::BlankBytes;
using test::ChangedBytes;
using test::Loaded;

TEST(RecOption, ChoicesKeepTheRowsFreeOfRepeats) {
  struct Case {
    const char* what;
    std::array<uint8_t, 5> stored;
    int row;
    int index;
    std::map<size_t, uint8_t> want;
  };
  // Index goes through the row's list. In "row 0's type chosen in row 2", index 3 is type 3, so
  // byte 2654 becomes 3 and row 0 (2652), which held 3, becomes 6. In rows 1-4, index 5 is none.
  const Case cases[] = {
      {"row 0's type chosen in row 2", {3, 0, 1, 6, 6}, 2, 3, {{2654, 3}, {2652, 6}}},
      {"entry 5 of row 1 is none", {0, 1, 2, 6, 6}, 1, 5, {{2653, 6}}},
      {"none leaves the other rows", {0, 1, 2, 3, 4}, 4, 5, {{2656, 6}}},
      {"a held type chosen again clears its repeat", {6, 2, 0, 2, 6}, 1, 2, {{2655, 6}}},
      {"a repeat untouched by the choice stays", {6, 2, 0, 2, 6}, 0, 4, {{2652, 4}}},
      {"row 0 alone offers type 5", {0, 1, 2, 3, 4}, 0, 5, {{2652, 5}}},
      {"row 0's seventh entry is none", {0, 1, 2, 3, 4}, 0, 6, {{2652, 6}}},
      {"a byte of 9 is replaced by the choice", {9, 9, 9, 9, 9}, 3, 0, {{2655, 0}}},
      {"an index past the list changes nothing", {0, 1, 2, 3, 4}, 1, 6, {}},
      {"a row past the five changes nothing", {0, 1, 2, 3, 4}, 5, 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = BlankBytes(3, 8);
    // Row n's byte sits at 2652 + n.
    std::copy(c.stored.begin(), c.stored.end(), b.begin() + 2652);
    ConfigRecord r = Loaded(b);
    const PageChange change = RecOptionChosen(r, c.row, c.index);
    EXPECT_EQ(ChangedBytes(b, r.Store()), c.want) << c.what;
    for (const FieldRef& w : change.written) EXPECT_EQ(w.field, FieldId::kRecordOption) << c.what;
    // The chosen row is written even when it held the value already.
    if (!c.want.empty()) {
      // In "a held type chosen again", row 1 already holds 2 but is still written first; only 2655
      // changes.
      EXPECT_EQ(change.written.front().index, c.row) << c.what;
    }
  }
}

TEST(RecOption, ListsAndShownValues) {
  // Only row 0 offers type 5, so rows 1-4 list six entries, with 6 last.
  EXPECT_EQ(RecOptionList(0), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  for (int row = 1; row < 5; ++row) EXPECT_EQ(RecOptionList(row), (std::vector<int>{0, 1, 2, 3, 4, 6}));

  std::vector<uint8_t> b = BlankBytes(0, 0);
  // 7 and 255 are on neither list, so rows 2 and 3 show a placeholder.
  const uint8_t stored[5] = {5, 6, 7, 255, 0};
  std::copy(stored, stored + 5, b.begin() + 2652);
  ConfigRecord r = Loaded(b);
  EXPECT_EQ(RecOptionShown(r, 0), (ValueShown{Res(5210), false}));
  EXPECT_EQ(RecOptionShown(r, 1), (ValueShown{Res(5144), false}));
  EXPECT_TRUE(RecOptionShown(r, 2).placeholder);
  EXPECT_TRUE(RecOptionShown(r, 3).placeholder);
  EXPECT_EQ(RecOptionShown(r, 4), (ValueShown{Res(5208), false}));
  // The lists still open: row 1's none is its sixth entry, and a stored 6
  // names it; row 0 offers type 5.
  const ListOffer row1 = RecOptionOffer(r, 1);
  EXPECT_EQ(row1.entries.size(), 6u);
  EXPECT_EQ(row1.entries.back(), Res(5144));
  // current is a list position: row 1's stored 6 is entry 5.
  EXPECT_EQ(row1.current, 5);
  EXPECT_EQ(row1.width, 166);
  EXPECT_EQ(RecOptionOffer(r, 0).entries[5], Res(5210));
  EXPECT_EQ(RecOptionOffer(r, 0).current, 5);
  EXPECT_EQ(RecOptionOffer(r, 2).current, -1);

  // A record too short for the options shows none of its bytes and writes none.
  ConfigRecord shortRecord = Loaded(BlankBytes(3, 8, false, 2654));
  EXPECT_EQ(RecOptionShown(shortRecord, 1).text, Res(5208));
  EXPECT_TRUE(RecOptionChosen(shortRecord, 3, 1).written.empty());
  const PageChange some = RecOptionChosen(shortRecord, 0, 1);
  EXPECT_EQ(some.written, (std::vector<FieldRef>{{FieldId::kRecordOption, 0}}));
}

}  // namespace
}  // namespace vidarc
