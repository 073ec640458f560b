/*
 * Checks the setup menu tables: which buttons PlanMenu shows for a record version and model class,
 * where the visible buttons land, which page and arguments each button opens, and the order of the
 * setup page slots. The helper Shown builds facts from a version alone, sets the model class
 * itself, and keeps only the ids of visible places in their order. This lets each case compare one
 * whole list.
 */
#include "setup/frame/setupmenus.h"

#include <gtest/gtest.h>

#include <set>

namespace vidarc {
namespace {

std::vector<int> Shown(SetupMenu menu, RecordVersion v, int modelClass) {
  // The model class is written after MakeSetupFacts, so each case picks it regardless of what the
  // second argument would have set.
  SetupFacts f = MakeSetupFacts(v, std::nullopt);
  f.m_nModelClass = modelClass;
  std::vector<int> ids;
  for (const MenuButtonPlace& p : PlanMenu(menu, f))
    if (p.visible) ids.push_back(p.id);
  return ids;
}

TEST(SetupMenus, VisibilityByVersionAndModelClass) {
  struct Case {
    SetupMenu menu;
    RecordVersion v;
    int modelClass;
    std::vector<int> shown;
  };
  // Read across the cases: kDisplay gains 455 only from 3.14 (3.8 and 3.13 lack it), and class 1
  // drops 453; kSystem gains 457 at 0.1 and 458 at 2.7; kRec and kEvent show every button.
  const Case cases[] = {
      {SetupMenu::kDisplay, {3, 13}, 0, {450, 451, 452, 453, 454}},
      {SetupMenu::kDisplay, {3, 14}, 0, {450, 451, 452, 453, 454, 455}},
      {SetupMenu::kDisplay, {3, 8}, 0, {450, 451, 452, 453, 454}},
      {SetupMenu::kDisplay, {3, 14}, 1, {450, 451, 452, 454, 455}},
      {SetupMenu::kDisplay, {3, 13}, 1, {450, 451, 452, 454}},
      {SetupMenu::kSystem, {0, 0}, 0, {450, 451, 452, 453, 454, 455, 456}},
      {SetupMenu::kSystem, {0, 1}, 0, {450, 451, 452, 453, 454, 455, 456, 457}},
      {SetupMenu::kSystem, {2, 6}, 0, {450, 451, 452, 453, 454, 455, 456, 457}},
      {SetupMenu::kSystem, {2, 7}, 0, {450, 451, 452, 453, 454, 455, 456, 457, 458}},
      {SetupMenu::kSystem, {3, 0}, 0, {450, 451, 452, 453, 454, 455, 456, 457, 458}},
      {SetupMenu::kRec, {0, 0}, 1, {450, 451, 452, 453, 454, 455, 456, 457}},
      {SetupMenu::kEvent, {0, 0}, 1, {450, 451, 452, 453}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Shown(c.menu, c.v, c.modelClass), c.shown)
        << MenuDef(c.menu).className << " " << int(c.v.major) << "." << int(c.v.minor) << " class " << c.modelClass;
}

TEST(SetupMenus, ModelClassOneClosesTheGapOfTheSequenceButton) {
  // Passing 8 as the second argument yields model class 1 here, which the assert pins before the
  // places are checked.
  SetupFacts f = MakeSetupFacts({3, 14}, uint8_t(8));
  ASSERT_EQ(f.m_nModelClass, 1);
  const std::vector<MenuButtonPlace> p = PlanMenu(SetupMenu::kDisplay, f);
  // Visible buttons stack 40 pixels apart from y 1. Under class 1 the hidden 453 takes no room, so
  // 454 sits at 121 and 455 at 161 instead of 201 (1 + 5 × 40).
  EXPECT_EQ(p[0], (MenuButtonPlace{450, true, 2, 1, 170, 35}));
  EXPECT_EQ(p[2], (MenuButtonPlace{452, true, 2, 81, 170, 35}));
  EXPECT_FALSE(p[3].visible);
  EXPECT_EQ(p[4], (MenuButtonPlace{454, true, 2, 121, 170, 35}));
  EXPECT_EQ(p[5], (MenuButtonPlace{455, true, 2, 161, 170, 35}));
  f.m_nModelClass = 0;
  EXPECT_EQ(PlanMenu(SetupMenu::kDisplay, f)[5], (MenuButtonPlace{455, true, 2, 201, 170, 35}));
  // kSystem's ninth button lands at 1 + 8 × 40 = 321.
  EXPECT_EQ(PlanMenu(SetupMenu::kSystem, f)[8], (MenuButtonPlace{458, true, 2, 321, 170, 35}));
}

TEST(SetupMenus, ButtonsOpenTheirPagesWithTheirArguments) {
  struct Case {
    SetupMenu menu;
    int id;
    int textId;
    SetupSlot opens;
    int argCount;
  };
  const Case cases[] = {
      {SetupMenu::kDisplay, 450, 5660, SetupSlot::kCameraColor, 0},
      {SetupMenu::kDisplay, 455, 6123, SetupSlot::kCameraStatus, 0},
      {SetupMenu::kRec, 451, 5208, SetupSlot::kRecGrid0, 1},
      {SetupMenu::kRec, 452, 5130, SetupSlot::kRecGrid1, 1},
      {SetupMenu::kRec, 457, 5681, SetupSlot::kRecOption, 0},
      {SetupMenu::kSystem, 451, 5861, SetupSlot::kAccountSetup, 2},
      {SetupMenu::kSystem, 458, 5837, SetupSlot::kSmartSetup, 0},
      {SetupMenu::kEvent, 453, 5733, SetupSlot::kEventAction3, 0},
  };
  for (const Case& c : cases) {
    const std::vector<MenuButtonDef> buttons = ButtonsOf(c.menu);
    // The index is the id minus kMenuFirstButton, which holds only because ids run without a gap,
    // as the loop below checks.
    const MenuButtonDef& b = buttons[size_t(c.id - kMenuFirstButton)];
    EXPECT_EQ(b.id, c.id);
    EXPECT_EQ(b.textId, c.textId);
    EXPECT_EQ(b.opens, c.opens) << c.id;
    EXPECT_EQ(b.argCount, c.argCount) << c.id;
    // Both argument slots stay zero even where argCount is 1 or 2.
    EXPECT_EQ(b.args[0], 0);
    EXPECT_EQ(b.args[1], 0);
  }
  // Each menu's buttons run from 450 without a gap, and every button opens a page.
  for (const SetupMenuDef& m : SetupMenus()) {
    const std::vector<MenuButtonDef> buttons = ButtonsOf(m.menu);
    ASSERT_EQ(int(buttons.size()), m.buttonCount) << m.className;
    for (size_t k = 0; k < buttons.size(); ++k) {
      EXPECT_EQ(buttons[k].id, kMenuFirstButton + int(k));
      // Every opened slot must lie inside the page slot table.
      EXPECT_LT(int(buttons[k].opens), kSetupPageSlots);
    }
  }
}

TEST(SetupSlots, SlotOrderTemplatesAndOpeners) {
  const int order[] = {155, 156, 157, 159, 1060, 160, 1027, 162, 163, 164, 165, 166, 167, 168,
                       169, 170, 171, 998, 1056, 172, 175,  1002, 177, 1061, 178, 180, 182, 181,
                       183, 982, 999, 185, 1003, 186, 1004, 187, 188, 189, 190, 1025};
  ASSERT_EQ(SetupSlots().size(), std::size(order));
  std::set<std::string> classes;
  for (size_t i = 0; i < SetupSlots().size(); ++i) {
    // Each slot's enum value equals its index, so SetupSlots() can be indexed by the enum
    // directly.
    EXPECT_EQ(int(SetupSlots()[i].slot), int(i));
    EXPECT_EQ(SetupSlots()[i].templateId, order[i]) << i;
    classes.insert(SetupSlots()[i].className);
  }
  // The set drops duplicates, so equal sizes prove every class name is distinct.
  EXPECT_EQ(classes.size(), SetupSlots().size());
  EXPECT_FALSE(IsPopupSlot(SetupSlot::kEventAction3));
  EXPECT_TRUE(IsPopupSlot(SetupSlot::kPickList));
  EXPECT_TRUE(IsPopupSlot(SetupSlot::kNumberEntry));
  // kNoPage is no popup and has an empty class name.
  EXPECT_FALSE(IsPopupSlot(SetupSlot::kNoPage));
  EXPECT_STREQ(SlotDef(SetupSlot::kNoPage).className, "");
  EXPECT_STREQ(SlotDef(SetupSlot::kMailChange).opener, "ShowMailChangePage");
}

}  // namespace
}  // namespace vidarc
