#pragma once
// The setup frame's four menus as data: each menu's tab, template and
// buttons, what each button opens, and the rules that hide or move buttons
// by record version and model class. A menu window lays itself out from
// PlanMenu and runs the opener of the button pressed.
#include <cstdint>
#include <span>
#include <vector>

#include "setup/frame/setupfacts.h"
#include "config/setupslots.h"

namespace vidarc {

enum class SetupMenu : int { kDisplay, kRec, kSystem, kEvent };

struct SetupMenuDef {
  SetupMenu menu;
  const char* className;
  int templateId;
  int tabId;      // the frame's tab button that shows the menu
  int tabBitmap;  // its state strip
  int buttonCount;
};

struct MenuButtonDef {
  SetupMenu menu;
  int id;
  int textId;
  SetupSlot opens;
  int argCount;  // arguments the opener is called with
  int args[2];
};

// Menu window and button geometry (frame pixels for the window, menu pixels
// for the buttons).
constexpr int kMenuX = 14, kMenuY = 74, kMenuWidth = 174, kMenuHeight = 430;
constexpr int kMenuBackgroundBitmap = 1652;
constexpr int kMenuButtonBitmap = 2030;
constexpr int kMenuButtonX = 2, kMenuButtonWidth = 170, kMenuButtonHeight = 35;
constexpr int kMenuButtonPitch = 40;  // button k at y 1 + 40k
constexpr int kMenuButtonIndent = 34;
constexpr int kMenuFirstButton = 450;
// Text colours by look (normal, lit, hover, disabled), 0x00BBGGRR.
constexpr uint32_t kMenuTextColours[4] = {0xFBF1D8, 0xF1EB62, 0xF1EB62, 0xFBF1D8};

std::span<const SetupMenuDef> SetupMenus();
const SetupMenuDef& MenuDef(SetupMenu menu);
// Every button of every menu, by menu and then id.
std::span<const MenuButtonDef> MenuButtons();
// The buttons of one menu, by id.
std::vector<MenuButtonDef> ButtonsOf(SetupMenu menu);

struct MenuButtonPlace {
  int id;
  bool visible;
  int x, y, width, height;
  bool operator==(const MenuButtonPlace&) const = default;
};

// Where each button of the menu stands and whether it is shown, by the
// visibility rules applied when the menu opens.
std::vector<MenuButtonPlace> PlanMenu(SetupMenu menu, const SetupFacts& facts);

}  // namespace vidarc
