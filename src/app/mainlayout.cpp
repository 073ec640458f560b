/*
 * Builds the main window's control table once and answers lookups and tooltips from it. Build
 * appends each control in creation order and places columns and rows by arithmetic on the loop
 * index. MainControls keeps the result in a function-local static, so the vector and every pointer
 * FindMainControl returns into it stay valid for the program's life. MainToolTip picks a control's
 * tip: a few ids follow the connection or record state or add a number, and the rest take the
 * table's tip text.
 */
#include "app/mainlayout.h"

namespace vidarc {

namespace {

std::vector<MainControl> Build() {
  using K = MainControlKind;
  std::vector<MainControl> v;
  static const char* const kChannelNames[16] = {"1", "2", "3", "4", "5", "6", "7", "8",
                                               "9", "10", "11", "12", "13", "14", "15", "16"};
  // Channel buttons form a column at x 12, 37 pixels apart from y 66: the sixteenth (n 15) sits at
  // 66 + 555 = 621.
  for (int n = 0; n < 16; ++n)
    v.push_back({IDC_CHANNEL_FIRST + n, kChannelNames[n], K::Button, 1520 + n, 12, 66 + 37 * n, 35, 36, 5009});
  static const char* const kSplitNames[9] = {"1", "4", "6", "7", "8", "9", "10", "13", "16"};
  // Split buttons form the column at x 880 with the same 37-pixel step; only the first two carry a
  // tip text in the table.
  for (int n = 0; n < 9; ++n)
    v.push_back({IDC_SPLIT_FIRST + n, kSplitNames[n], K::Button, 1510 + n, 880, 66 + 37 * n, 35, 36,
                 n == 0 ? 5010 : n == 1 ? 5011 : 0});
  // Full and then Live, OSD, Arrange, Save, Load and Audio continue that column: 399 is 66 + 37 ×
  // 9, and each next one adds 37.
  v.push_back({IDC_FULL, "Full", K::Button, 1542, 880, 399, 35, 36, 5012});
  v.push_back({340, "1", K::Button, 1549, 235, 689, 75, 21, 5022});
  static const int kPlayTips[5] = {5023, 5024, 5025, 0, 5027};
  static const char* const kPlayNames[5] = {"2", "3", "4", "5", "6"};
  // The five playback buttons at 310, 372, 434, 496 and 558 exactly fill the row between button
  // 340 (235 + 75 = 310) and button 346 (558 + 62 = 620).
  for (int n = 0; n < 5; ++n)
    v.push_back({341 + n, kPlayNames[n], K::Button, 1550 + n, 310 + 62 * n, 689, 62, 21, kPlayTips[n]});
  v.push_back({346, "7", K::Button, 1555, 620, 689, 75, 21, 5028});
  v.push_back({IDC_POS_SLIDER, "PosSlider", K::Slider, 1581, 260, 670, 252, 8, 0});
  v.push_back({IDC_PAN, "Pan", K::Button, 1564, 312, 5, 53, 48, 5005});
  v.push_back({IDC_ZOOM, "Zoom", K::Button, 1565, 361, 5, 53, 48, 5006});
  v.push_back({IDC_BTN_CONNECT, "Connect", K::Button, 1624, 26, 5, 53, 48, 5000});
  v.push_back({IDC_RSEARCH, "RSearch", K::Button, 1620, 88, 5, 53, 48, 5001});
  v.push_back({IDC_RSETUP, "RSetup", K::Button, 1621, 138, 5, 53, 48, 5002});
  v.push_back({IDC_LSEARCH, "LSearch", K::Button, 1622, 200, 5, 53, 48, 5003});
  v.push_back({IDC_LSETUP, "LSetup", K::Button, 1623, 248, 5, 53, 48, 5004});
  v.push_back({IDC_SSAVE, "S-Save", K::Button, 1597, 423, 5, 53, 48, 6060});
  v.push_back({IDC_SLOAD, "S-Load", K::Button, 1598, 472, 5, 53, 48, 6061});
  v.push_back({IDC_FIRMUP, "FirmUp", K::Button, 1566, 534, 5, 53, 48, 5007});
  v.push_back({IDC_QUIT, "Quit", K::Button, 1569, 597, 5, 53, 48, 5008});
  v.push_back({IDC_VERINFO, "VerInfo", K::Button, 1596, 672, 6, 36, 36, 5410});
  v.push_back({IDC_TOGUP, "TogUp", K::Button, 2353, 3, 8, 21, 21, 0});
  v.push_back({IDC_TOGDOWN, "TogDown", K::Button, 2352, 3, 31, 21, 21, 0});
  v.push_back({IDC_SYSOFF, "SysOff", K::Button, 2351, 89, 6, 53, 48, 6020});
  v.push_back({IDC_RELAYCTRL, "RelayCtrl", K::Button, 2354, 148, 6, 53, 48, 6171});
  v.push_back({IDC_BTN_LIVE, "Live", K::Button, 1543, 880, 436, 35, 36, 5013});
  v.push_back({IDC_OSD, "OSD", K::Button, 1544, 880, 473, 35, 36, 5014});
  v.push_back({IDC_ARRANGE, "Arrange", K::Button, 1545, 880, 510, 35, 36, 5015});
  // Its tip says what it saves: the plain "Save" (5016) names the lists' Save buttons.
  v.push_back({IDC_SAVE, "Save", K::Button, 1546, 880, 547, 35, 36, 6287});
  v.push_back({IDC_LOAD, "Load", K::Button, 1547, 880, 584, 35, 36, 5017});
  v.push_back({IDC_BTN_AUDIO, "Audio", K::Button, 1548, 880, 621, 35, 36, 5030});
  v.push_back({IDC_SOUND, "Sound", K::Button, 1570, 741, 673, 28, 28, 5018});
  v.push_back({IDC_SELAUDIO, "SelAudio", K::Button, 1571, 847, 673, 28, 28, 5020});
  v.push_back({IDC_BTN_MIKE, "Mike", K::Button, 1572, 884, 673, 28, 28, 5021});
  v.push_back({IDC_VOL_SLIDER, "VolSlider", K::Slider, 1576, 773, 680, 66, 14, 5019});
  v.push_back({IDC_MIN, "Min", K::Button, 1573, 904, 1, 16, 13, 5029});
  return v;
}

}  // namespace

const std::vector<MainControl>& MainControls() {
  static const std::vector<MainControl> kControls = Build();
  return kControls;
}

const MainControl* FindMainControl(int id) {
  // The first control with that id, or null for an id not in the table.
  for (const auto& c : MainControls())
    if (c.id == id) return &c;
  return nullptr;
}

ToolTipSpec MainToolTip(int id, const ToolTipState& st) {
  ToolTipSpec t;
  // Channel ids share one text and add their number: IDC_CHANNEL_FIRST + 2 gives the suffix " 3".
  if (id >= IDC_CHANNEL_FIRST && id <= IDC_CHANNEL_LAST) {
    t.textId = 5009;
    t.suffix = " " + std::to_string(id - IDC_CHANNEL_FIRST + 1);
    return t;
  }
  // The first two split buttons fall through to their table tips; the others show only their name,
  // with no resource text.
  if (id > IDC_SPLIT_FIRST + 1 && id <= IDC_SPLIT_LAST) {
    t.suffix = FindMainControl(id)->name;  // the pane count
    return t;
  }
  if (id == IDC_PLAY_RECORD) {
    // While disconnected the text stays 0, and with no suffix that means no tooltip.
    if (st.connected) t.textId = st.recordOn ? 5882 : 5883;
    return t;
  }
  if (id == IDC_BTN_CONNECT) {
    t.textId = st.connected && st.loggedIn ? 5830 : 5000;
    return t;
  }
  // An id not in the table yields an empty spec, that is, no tooltip.
  if (const MainControl* c = FindMainControl(id)) t.textId = c->tipText;
  return t;
}

}  // namespace vidarc
