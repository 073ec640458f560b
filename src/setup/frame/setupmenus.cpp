/*
 * Holds the four menus and their buttons as constant tables and turns them into button placements
 * for a menu window. The lookups read the tables directly, and ButtonsOf keeps a menu's buttons in
 * table order. PlanMenu first puts every button of a menu in the slot its id gives and shows it,
 * then applies that menu's rules: model class 1 drops the sequence button, and record version and
 * the capability gate hide others.
 */
#include "setup/frame/setupmenus.h"

namespace vidarc {
namespace {

using M = SetupMenu;
using S = SetupSlot;

// MenuDef indexes this array by int(menu), so the rows must stay in SetupMenu's order: kDisplay,
// kRec, kSystem, kEvent.
constexpr SetupMenuDef kMenus[] = {
    {M::kDisplay, "CSetupDisplayMenuDlg", 151, 430, 2020, 6},
    {M::kRec, "CSetupRecMenuDlg", 152, 431, 2021, 8},
    {M::kSystem, "CSetupSystemMenuDlg", 153, 432, 2022, 9},
    {M::kEvent, "CSetupEventMenuDlg", 154, 433, 2023, 4},
};

// PlanMenu finds a button at out[id - 450], which holds only while each menu's ids run from 450
// upward without gaps, in the order listed here.
constexpr MenuButtonDef kButtons[] = {
    {M::kDisplay, 450, 5660, S::kCameraColor, 0, {0, 0}},
    {M::kDisplay, 451, 5661, S::kCameraCovert, 0, {0, 0}},
    {M::kDisplay, 452, 5452, S::kCameraName, 0, {0, 0}},
    {M::kDisplay, 453, 5662, S::kSequence, 0, {0, 0}},
    {M::kDisplay, 454, 5663, S::kDisplayOption, 0, {0, 0}},
    {M::kDisplay, 455, 6123, S::kCameraStatus, 0, {0, 0}},
    {M::kRec, 450, 5680, S::kRecordSetup, 0, {0, 0}},
    {M::kRec, 451, 5208, S::kRecGrid0, 1, {0, 0}},
    {M::kRec, 452, 5130, S::kRecGrid1, 1, {0, 0}},
    {M::kRec, 453, 5131, S::kRecGrid2, 0, {0, 0}},
    {M::kRec, 454, 5209, S::kRecGrid3, 0, {0, 0}},
    {M::kRec, 455, 5132, S::kRecGrid4, 0, {0, 0}},
    {M::kRec, 456, 5210, S::kRecGrid5, 0, {0, 0}},
    {M::kRec, 457, 5681, S::kRecOption, 0, {0, 0}},
    {M::kSystem, 450, 5700, S::kBasicSetup, 0, {0, 0}},
    {M::kSystem, 451, 5861, S::kAccountSetup, 2, {0, 0}},
    {M::kSystem, 452, 5489, S::kSensorSetup, 0, {0, 0}},
    {M::kSystem, 453, 5702, S::kAutoDelete, 0, {0, 0}},
    {M::kSystem, 454, 5703, S::kPtzSetup, 0, {0, 0}},
    {M::kSystem, 455, 5704, S::kPtzController, 0, {0, 0}},
    {M::kSystem, 456, 5705, S::kDstSetup, 0, {0, 0}},
    {M::kSystem, 457, 5708, S::kNtpSetup, 0, {0, 0}},
    {M::kSystem, 458, 5837, S::kSmartSetup, 0, {0, 0}},
    {M::kEvent, 450, 5730, S::kMailSetup, 0, {0, 0}},
    {M::kEvent, 451, 5731, S::kEventAction1, 0, {0, 0}},
    {M::kEvent, 452, 5732, S::kEventAction2, 0, {0, 0}},
    {M::kEvent, 453, 5733, S::kEventAction3, 0, {0, 0}},
};

// Every place starts visible; slot k stands at y = 1 + 40k, so slot 3 is at y 121.
MenuButtonPlace Place(int id, int slot) {
  return {id, true, kMenuButtonX, 1 + kMenuButtonPitch * slot, kMenuButtonWidth, kMenuButtonHeight};
}

}  // namespace

std::span<const SetupMenuDef> SetupMenus() { return kMenus; }
const SetupMenuDef& MenuDef(SetupMenu menu) { return kMenus[int(menu)]; }
std::span<const MenuButtonDef> MenuButtons() { return kButtons; }

std::vector<MenuButtonDef> ButtonsOf(SetupMenu menu) {
  std::vector<MenuButtonDef> out;
  for (const MenuButtonDef& b : kButtons)
    if (b.menu == menu) out.push_back(b);
  return out;
}

std::vector<MenuButtonPlace> PlanMenu(SetupMenu menu, const SetupFacts& facts) {
  std::vector<MenuButtonPlace> out;
  // Each button's slot is its id less 450, so id 453 lands in slot 3.
  for (const MenuButtonDef& b : ButtonsOf(menu)) out.push_back(Place(b.id, b.id - kMenuFirstButton));
  auto at = [&](int id) -> MenuButtonPlace& { return out[size_t(id - kMenuFirstButton)]; };
  const RecordVersion v = facts.Version();
  switch (menu) {
    case SetupMenu::kDisplay:
      // Model class 1 has no sequence output: its button goes and the two
      // below move up into its place.
      if (facts.m_nModelClass == 1) {
        at(453).visible = false;
        // Slots 3 and 4 are those of 453 and 454, so 454 moves from y 161 to 121 and 455 from 201
        // to 161.
        at(454) = Place(454, 3);
        at(455) = Place(455, 4);
      }
      // This runs after the class 1 move, so the status button keeps its moved place but shows
      // only when the capability gate is 1.
      at(455).visible = facts.m_bCamCapFlags == 1;
      break;
    case SetupMenu::kSystem:
      // The kNtpSetup button hides only for version 0.0, where both parts are zero.
      at(457).visible = v.major != 0 || v.minor != 0;
      // The kSmartSetup button shows from version 2.7 on.
      at(458).visible = AtLeast(v, 2, 7);
      break;
    // The record and event menus show every button where it was placed.
    case SetupMenu::kRec:
    case SetupMenu::kEvent:
      break;
  }
  return out;
}

}  // namespace vidarc
