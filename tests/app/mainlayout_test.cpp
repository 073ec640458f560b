/*
 * Checks the fixed table of main-window controls and the tooltip rule. MainControls() must list 61
 * controls, each with its own id and lying fully inside kMainWidth by kMainHeight. FindMainControl
 * looks single rows up by id. MainToolTip turns an id and a ToolTipState into a text id and a
 * suffix.
 */
#include "app/mainlayout.h"

#include <gtest/gtest.h>

#include <set>

namespace vidarc {
namespace {

TEST(MainLayout, EveryControlOnceInsideTheWindow) {
  std::set<int> ids;
  for (const MainControl& c : MainControls()) {
    SCOPED_TRACE(c.id);
    // insert().second is false when the id is already in the set, so any repeated control id fails
    // here.
    EXPECT_TRUE(ids.insert(c.id).second);
    EXPECT_GE(c.x, 0);
    EXPECT_GE(c.y, 0);
    EXPECT_LE(c.x + c.w, kMainWidth);
    EXPECT_LE(c.y + c.h, kMainHeight);
  }
  EXPECT_EQ(ids.size(), 61u);  // every control of the main window
}

TEST(MainLayout, Rows) {
  // Channel buttons run down from y 66 in steps of 37, so 312, the thirteenth, sits at 66 + 444 =
  // 510.
  EXPECT_EQ(FindMainControl(312)->y, 66 + 37 * 12);
  EXPECT_EQ(FindMainControl(328)->bitmap, 1518);
  EXPECT_EQ(FindMainControl(345)->x, 310 + 62 * 4);
  EXPECT_EQ(FindMainControl(346)->x, 620);
  EXPECT_EQ(FindMainControl(IDC_MIN)->x, 904);
}

TEST(MainLayout, ToolTips) {
  ToolTipState off, on, rec, logged;
  on.connected = true;
  rec.connected = rec.recordOn = true;
  logged.connected = logged.loggedIn = true;
  // A text id of 0 means the tip has no resource text, only the suffix, which may also be empty.
  // Id 344 shows that the state picks the text: no tip while disconnected, 5883 when connected,
  // 5882 when recording as well. An unknown id such as 9999 gives 0 and "".
  struct { int id; ToolTipState st; int text; const char* suffix; } cases[] = {
      {312, off, 5009, " 13"},
      {300, off, 5009, " 1"},
      {320, off, 5010, ""},
      {321, off, 5011, ""},
      {322, off, 0, "6"},
      {328, off, 0, "16"},
      {344, off, 0, ""},
      {344, on, 5883, ""},
      {344, rec, 5882, ""},
      {360, on, 5000, ""},
      {360, logged, 5830, ""},
      {365, off, 5008, ""},
      {1070, off, 0, ""},
      {420, off, 0, ""},
      {421, off, 5019, ""},
      {9999, off, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ToolTipSpec t = MainToolTip(c.id, c.st);
    EXPECT_EQ(t.textId, c.text);
    EXPECT_EQ(t.suffix, c.suffix);
  }
}

}  // namespace
}  // namespace vidarc
