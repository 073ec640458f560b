// The remote setup frame offscreen: its layout, tabs and menus, the opener
// protocol, the popups and their finish step, how it ends (only OK yields
// bytes), and an edit made in it kept by the simulated recorder for the next
// session. Set VIDARC_SCREENSHOT_DIR to keep pictures of the frame, its
// menus and popups.
#include "setup/frame/remotesetup.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>

#include "config_sim.h"
#include "configfixtures.h"
#include "frametest.h"
#include "pump.h"
#include "rawclient.h"
#include "recorder_sim.h"
#include "setup/frame/setupwindows.h"
#include "ui/respack.h"
#include "ui/skincheck.h"
#include "ui/skinedit.h"
#include "ui/skinlabel.h"
#include "uitest.h"
#include "util/bytes.h"

namespace vidarc {
namespace {

using test::Bytes;
using test::Key;
using test::Press;
using test::Release;
using test::Shot;

using test::Click;
using test::FakeOwner;

// A page for the tests: an On/Off row, a number row and a slider-box row,
// each on one of the covert bytes of cameras 0-2 (legal values 0 and 1), so
// that every write is easy to see in the record.
class ProbePage final : public IRowPage {
 public:
  // Every OnNumberChosen call is logged here as (line, a, b, c). The log is static, so it outlives
  // a frame and SetUp must clear it before each test.
  static inline std::vector<std::tuple<int, int, int, int>> sliderResults;
  // Every OnValueChosen call is logged here as (line, value), which lets a test see whether a
  // popup's value was delivered or dropped.
  static inline std::vector<std::pair<int, int>> numberResults;
  int Background() const override { return 1721; }
  // Rows sit one kRowPitch apart from kRowTop. Each row reads one covert byte (indices 0, 1 and
  // 2), so its shown state always follows the record.
  std::vector<RowLine> Describe(const ConfigRecord& record) const override {
    RowLine onOff;
    onOff.kind = RowKind::kOnOff;
    onOff.label = Lit("Probe");
    onOff.y = kRowTop;
    onOff.looks = LooksFor(record.Get(FieldId::kCovert, 0));
    RowLine number;
    number.kind = RowKind::kNumber;
    number.label = Lit("Number");
    number.y = kRowTop + kRowPitch;
    number.position = int(record.Get(FieldId::kCovert, 1));
    number.lo = 0;
    number.hi = 1;
    // The box row is copied from the number row, so it keeps lo 0 and hi 1. Only kind, label, y
    // and position are replaced.
    RowLine box = number;
    box.kind = RowKind::kSliderBox;
    box.label = Lit("Box");
    box.y = kRowTop + 2 * kRowPitch;
    box.position = int(record.Get(FieldId::kCovert, 2));
    return {onOff, number, box};
  }
  // The probe has no ticks, so tick, all-check and return-all do nothing, and every edit reaches
  // only the row it was made on.
  bool HasTicks() const override { return false; }
  bool Ticked(int) const override { return false; }
  void SetTick(int, bool) override {}
  void AllCheck() override {}
  void ReturnAll() override {}
  // Writes 1 or 0 to covert byte 0 and returns an empty change, so the frame does nothing beyond
  // storing the byte.
  PageChange OnOnOff(ConfigRecord& record, int, bool on) override {
    record.Set(FieldId::kCovert, 0, on ? 1 : 0);
    return {};
  }
  // Lists and plain sliders are not offered, so only the three handlers that write bytes can
  // change the record.
  ListOffer Offer(const ConfigRecord&, int) const override { return {}; }
  PageChange OnListChosen(ConfigRecord&, int, int) override { return {}; }
  PageChange OnSlider(ConfigRecord&, int, int) override { return {}; }
  PageChange OnValueChosen(ConfigRecord& record, int line, int value) override {
    numberResults.push_back({line, value});
    record.Set(FieldId::kCovert, 1, uint32_t(value));
    return {};
  }
  // Only the first number is stored, in covert byte 2. The other two reach the log and nothing
  // else.
  PageChange OnNumberChosen(ConfigRecord& record, int line, int a, int b, int c) override {
    sliderResults.push_back({line, a, b, c});
    record.Set(FieldId::kCovert, 2, uint32_t(a));
    return {};
  }
};

// The real pages, with the probe as the camera colour page (the Display
// menu's first).
std::unique_ptr<IRowPage> ProbeFactory(SetupSlot slot, const PageContext& context, const ConfigRecord& record) {
  // Only the camera colour slot is replaced. Every other slot gets the real page, so menu switches
  // still build real pages.
  if (slot == SetupSlot::kCameraColor) return std::make_unique<ProbePage>();
  return MakeRowPage(slot, context, record);
}

class RemoteSetup : public ::testing::Test {
 protected:
  // Both logs are static members and would otherwise carry calls over from an earlier test.
  void SetUp() override {
    ProbePage::sliderResults.clear();
    ProbePage::numberResults.clear();
  }
  // Destroys the frame at the end of each test, while the owner it is linked to still exists.
  void TearDown() override { dlg.reset(); }

  // Any earlier frame is replaced. The factory is installed before OnInitDialog, because opening
  // builds the Display menu's first page at once. The final processEvents lets the shown frame
  // settle before the test clicks anything.
  CRemoteSetupDlg& Open(const Bytes& record, bool probe = true) {
    dlg = std::make_unique<CRemoteSetupDlg>(CRemoteSetupDlg::Links{&owner}, test::RecordOf(record), 230);
    if (probe) dlg->SetPageFactory(&ProbeFactory);
    dlg->OnInitDialog();
    dlg->show();
    QCoreApplication::processEvents();
    return *dlg;
  }
  // Returns null both when the slot is empty and when it holds a dialog other than a row page,
  // such as a popup.
  CSetupRowPageDlg* Page(SetupSlot s) { return dynamic_cast<CSetupRowPageDlg*>(dlg->Slot(s)); }
  CSkinTextButton* MenuButton(SetupMenu m, int id) {
    CSetupMenuDlg* menu = dlg->Menu(m);
    // A menu exists only while its tab is current, so this gives null for a button on any other
    // tab.
    return menu ? menu->Button(id) : nullptr;
  }
  // A failed ASSERT here returns from this helper only; the calling test goes on.
  void Menu(SetupMenu m, int id) {
    CSkinTextButton* b = MenuButton(m, id);
    ASSERT_NE(b, nullptr);
    Click(b);
  }
  // Hands testutil::Pump the condition that the frame is hidden, which is how OK, Cancel and close
  // end it. It then runs any events queued by the hiding.
  void Finished() {
    testutil::Pump([&] { return !dlg->isVisible(); });
    QCoreApplication::processEvents();
  }

  FakeOwner owner;
  std::unique_ptr<CRemoteSetupDlg> dlg;
};

// The fixed rectangles pin the frame's layout. State 1 marks the current tab and the lit menu
// button, here Display and button 450.
TEST_F(RemoteSetup, OpensOnTheDisplayMenuAndItsFirstPage) {
  CRemoteSetupDlg& d = Open(test::FixtureBytes("version-3-14"));
  EXPECT_EQ(d.size(), QSize(618, 546));
  EXPECT_EQ(d.Tab(SetupMenu::kDisplay)->geometry(), QRect(22, 1, 71, 65));
  EXPECT_EQ(d.Tab(SetupMenu::kEvent)->geometry(), QRect(235, 1, 71, 65));
  EXPECT_EQ(d.Tab(SetupMenu::kDisplay)->GetState(), 1);
  EXPECT_EQ(d.m_btnOK.geometry(), QRect(400, 516, 97, 22));
  EXPECT_EQ(d.m_btnCancel.geometry(), QRect(501, 516, 97, 22));
  EXPECT_EQ(d.m_btnClose.geometry(), QRect(580, 12, 26, 26));
  EXPECT_EQ(d.m_btnOK.Text(), ResText(5541));
  ASSERT_NE(d.Menu(SetupMenu::kDisplay), nullptr);
  EXPECT_EQ(d.Menu(SetupMenu::kDisplay)->geometry(), QRect(14, 74, 174, 430));
  EXPECT_EQ(MenuButton(SetupMenu::kDisplay, 450)->GetState(), 1);
  EXPECT_EQ(MenuButton(SetupMenu::kDisplay, 451)->Text(), ResText(5661));
  ASSERT_NE(d.Slot(SetupSlot::kCameraColor), nullptr);
  EXPECT_EQ(d.Slot(SetupSlot::kCameraColor)->geometry(), QRect(197, 83, 403, 417));
  EXPECT_EQ(d.m_nLowRateStep, 6);
  EXPECT_EQ(d.m_bCamCapFlags, 1);
  EXPECT_EQ(d.m_nModelClass, 4);  // the fake session's product number 4
  // Opening registers a sink with the owner; the close test later posts through it.
  EXPECT_NE(owner.sink, nullptr);
  Shot(&d, "remote-setup-display.png");
}

// Each case gives a fixture version, a product and a menu button, plus whether the button shows
// and at what y. With product 8, button 453 is hidden and 455 moves up from 201 to 161, so hidden
// buttons free their place.
TEST_F(RemoteSetup, MenusFollowVersionAndModelClass) {
  struct Case {
    const char* fixture;
    uint8_t product;
    SetupMenu menu;
    int id;
    bool visible;
    int y;
  } cases[] = {
      {"version-3-13", 4, SetupMenu::kDisplay, 455, false, 201},
      {"version-3-14", 4, SetupMenu::kDisplay, 455, true, 201},
      {"version-3-14", 8, SetupMenu::kDisplay, 453, false, 121},
      {"version-3-14", 8, SetupMenu::kDisplay, 455, true, 161},
      {"version-0-0", 4, SetupMenu::kSystem, 457, false, 281},
      {"version-2-7", 4, SetupMenu::kSystem, 458, true, 321},
      {"version-2-5", 4, SetupMenu::kSystem, 458, false, 321},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + std::to_string(c.id));
    // Set before Open, because the frame reads the session's product when it opens (see
    // m_nModelClass above).
    owner.session.productNumber = c.product;
    Open(test::FixtureBytes(c.fixture));
    // After Open only the Display menu exists, so any other menu needs its tab clicked first.
    if (c.menu != SetupMenu::kDisplay) Click(dlg->Tab(c.menu));
    CSkinTextButton* b = MenuButton(c.menu, c.id);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->isVisible(), c.visible);
    if (c.visible) {
      EXPECT_EQ(b->y(), c.y);
    }
    Shot(dlg.get(), "remote-setup-menu.png");
    // Every case opens a fresh frame, so no menu state leaks from one case into the next.
    dlg.reset();
  }
}

// Leaving a tab destroys its menu and its page. Coming back to Display lights button 450 again and
// reopens its first page.
TEST_F(RemoteSetup, TabsSwitchMenusAndEndOnTheFirstPage) {
  CRemoteSetupDlg& d = Open(test::FixtureBytes("version-3-14"));
  Click(d.Tab(SetupMenu::kRec));
  EXPECT_EQ(d.Tab(SetupMenu::kRec)->GetState(), 1);
  EXPECT_EQ(d.Tab(SetupMenu::kDisplay)->GetState(), 0);
  EXPECT_EQ(d.Menu(SetupMenu::kDisplay), nullptr);
  ASSERT_NE(d.Menu(SetupMenu::kRec), nullptr);
  EXPECT_NE(d.Slot(SetupSlot::kRecordSetup), nullptr);
  EXPECT_EQ(d.Slot(SetupSlot::kCameraColor), nullptr);
  Menu(SetupMenu::kRec, 457);
  EXPECT_NE(d.Slot(SetupSlot::kRecOption), nullptr);
  Shot(&d, "remote-setup-rec.png");
  // The current tab again changes nothing.
  Click(d.Tab(SetupMenu::kRec));
  EXPECT_NE(d.Slot(SetupSlot::kRecOption), nullptr);
  Click(d.Tab(SetupMenu::kDisplay));
  EXPECT_EQ(MenuButton(SetupMenu::kDisplay, 450)->GetState(), 1);
  EXPECT_NE(d.Slot(SetupSlot::kCameraColor), nullptr);
  EXPECT_EQ(d.Slot(SetupSlot::kRecOption), nullptr);
  // Counts every filled slot. After all the switches, exactly one page may be left.
  int pages = 0;
  for (int s = 0; s < kSetupSlotCount; ++s) pages += d.Slot(SetupSlot(s)) != nullptr;
  EXPECT_EQ(pages, 1);
}

// Clicking the current menu button again keeps the same page object and its ticks. Going to page
// 452 and back builds a new covert page with every tick cleared.
TEST_F(RemoteSetup, TheSamePageKeepsItsTicksAndAnotherVisitClearsThem) {
  Open(test::FixtureBytes("version-3-14"));
  Menu(SetupMenu::kDisplay, 451);
  CSetupRowPageDlg* covert = Page(SetupSlot::kCameraCovert);
  ASSERT_NE(covert, nullptr);
  Click(covert->Check(3));
  EXPECT_EQ(covert->Check(3)->GetCheck(), 1);
  Menu(SetupMenu::kDisplay, 451);
  EXPECT_EQ(Page(SetupSlot::kCameraCovert), covert);
  EXPECT_EQ(covert->Check(3)->GetCheck(), 1);
  Menu(SetupMenu::kDisplay, 452);
  // Lets the events queued by the page switch run before the test goes back to the covert page.
  QCoreApplication::processEvents();
  Menu(SetupMenu::kDisplay, 451);
  ASSERT_NE(Page(SetupSlot::kCameraCovert), nullptr);
  EXPECT_EQ(Page(SetupSlot::kCameraCovert)->Check(3)->GetCheck(), 0);
}

// With 4 channels the covert page shows four rows. All four are ticked, then row 1 is unticked. On
// for row 1 writes only its own byte, 73. On for ticked row 3 writes rows 0, 2 and 3, so bytes 72
// to 75 end up 1 and no byte past the four rows changes.
TEST_F(RemoteSetup, CovertRowsFollowTheGroupRuleAndTheChannelCount) {
  owner.session.channelCount = 4;
  const Bytes original = test::FixtureBytes("version-3-14");
  CRemoteSetupDlg& d = Open(original);
  Menu(SetupMenu::kDisplay, 451);
  CSetupRowPageDlg* p = Page(SetupSlot::kCameraCovert);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Lines().size(), 4u);
  Click(p->AllCheckButton());
  for (int r = 0; r < 4; ++r) EXPECT_EQ(p->Check(r)->GetCheck(), 1);
  Click(p->Check(1));  // row 1 leaves the group
  Click(p->OnButton(1));
  Click(p->OnButton(3));
  EXPECT_EQ(p->OnButton(3)->GetState(), 1);
  EXPECT_EQ(p->OffButton(3)->GetState(), 0);
  Shot(&d, "remote-setup-covert.png");
  Click(&d.m_btnOK);
  Finished();
  EXPECT_EQ(d.result(), IDOK);
  // Only the bytes in which the outgoing record differs from the opened one are compared.
  const auto changed = test::ChangedBytes(original, d.Exchange().RecordToSend());
  EXPECT_EQ(changed, (std::map<size_t, uint8_t>{{72, 1}, {73, 1}, {74, 1}, {75, 1}}))
      << "every byte of a row outside the four shown stays";
}

TEST_F(RemoteSetup, CovertAndDisplayOptionPlaceTheirControlsOnThePageGrid) {
  // Covert row 2 (y 55): a narrow camera label, On/Off at 135 and 236.
  Open(test::FixtureBytes("display-3-21"));
  Menu(SetupMenu::kDisplay, 451);
  CSetupRowPageDlg* covert = Page(SetupSlot::kCameraCovert);
  ASSERT_NE(covert, nullptr);
  // The check box stands 2 px above the row's label (53 against 55) and the On/Off buttons 3 px
  // above it (52).
  EXPECT_EQ(covert->Check(2)->pos(), QPoint(6, 53));
  EXPECT_EQ(covert->NameLabel(2)->geometry(), QRect(26, 55, 60, 14));
  EXPECT_EQ(covert->OnButton(2)->geometry(), QRect(135, 52, 100, 17));
  EXPECT_EQ(covert->OffButton(2)->geometry(), QRect(236, 52, 100, 17));

  // Display option of a 3.21 record: lines 0-2 are bytes 636 (y 9),
  // 10228 (y 32) and 10229 (y 55, On/Off with box 492).
  Menu(SetupMenu::kDisplay, 454);
  CSetupRowPageDlg* p = Page(SetupSlot::kDisplayOption);
  ASSERT_NE(p, nullptr);
  ASSERT_GE(p->Lines().size(), 3u);
  EXPECT_EQ(p->NameLabel(0)->geometry(), QRect(26, 9, 134, 14));
  EXPECT_EQ(p->ValueLabel(0)->geometry(), QRect(185, 8, 155, 14));
  EXPECT_EQ(p->NameLabel(1)->geometry(), QRect(26, 32, 124, 14));
  EXPECT_EQ(p->ValueLabel(1)->geometry(), QRect(185, 31, 155, 14));
  EXPECT_EQ(p->NameLabel(2)->geometry(), QRect(26, 55, 124, 14));
  EXPECT_EQ(p->Check(2)->pos(), QPoint(6, 53));
  EXPECT_EQ(p->OnButton(2)->geometry(), QRect(175, 52, 100, 17));
  EXPECT_EQ(p->OffButton(2)->geometry(), QRect(276, 52, 100, 17));
}

// Four records go through a visit of every page and an untouched OK: a fixture, 5000 bytes of
// 0xA5, an empty one, and 70000 bytes that run past the client's whole size.
TEST_F(RemoteSetup, UntouchedOkGivesBackTheRecordByteForByte) {
  Bytes longer(70000);
  // i*7+3 taken mod 256 makes neighbouring bytes differ, so a shifted or truncated copy cannot
  // match.
  for (size_t i = 0; i < longer.size(); ++i) longer[i] = uint8_t(i * 7 + 3);
  // Bytes 0 and 1 are the major and minor version, here 3.14, the same places BlankBytes writes.
  longer[0] = 3, longer[1] = 14;
  for (const Bytes& record : {test::FixtureBytes("poison"), Bytes(5000, 0xA5), Bytes{}, longer}) {
    SCOPED_TRACE(record.size());
    CRemoteSetupDlg& d = Open(record);
    // Every menu and page visited, nothing changed.
    for (int t = 0; t < 4; ++t) {
      Click(d.Tab(SetupMenu(t)));
      // Only visible buttons are clicked, because a hidden button stands for a page this version
      // or product does not offer.
      for (const MenuButtonDef& b : ButtonsOf(SetupMenu(t)))
        if (MenuButton(SetupMenu(t), b.id)->isVisible()) Menu(SetupMenu(t), b.id);
    }
    Click(&d.m_btnOK);
    Finished();
    ASSERT_EQ(d.result(), IDOK);
    // The whole record, the bytes past what the pages edit too, is handed
    // back, and the frame keeps nothing of it.
    EXPECT_EQ(d.TakeEditedRecord().Store(), record);
    // An OK with nothing changed leaves nothing to send, even though the edited record is handed
    // back.
    EXPECT_EQ(0u, d.Exchange().RecordToSend().Length());
    dlg.reset();
  }
}

// All three paths (Cancel, the close button, and a close posted by the connection) run with a page
// change made and the number entry open. Each must end with IDCANCEL, nothing to send, nothing
// handed back, and the entry's value never delivered.
TEST_F(RemoteSetup, ClosePathsWithAPopupOpenSendNothing) {
  const Bytes original = test::FixtureBytes("version-3-14");
  for (int path = 0; path < 3; ++path) {
    SCOPED_TRACE(path);
    CRemoteSetupDlg& d = Open(original);
    CSetupRowPageDlg* p = Page(SetupSlot::kCameraColor);
    ASSERT_NE(p, nullptr);
    // On for probe row 0 writes covert byte 0, so the record differs from the opened one before
    // the frame is closed.
    Click(p->OnButton(0));  // a change on the page
    Click(p->ValueLabel(1));  // the number entry open
    ASSERT_NE(d.Slot(SetupSlot::kNumberEntry), nullptr);
    if (path == 0) Click(&d.m_btnCancel);
    if (path == 1) Click(&d.m_btnClose);
    if (path == 2) owner.sink->PostClose();  // the connection asks it to close
    Finished();
    EXPECT_EQ(d.result(), IDCANCEL);
    EXPECT_EQ(0u, d.Exchange().RecordToSend().Length());
    EXPECT_TRUE(ProbePage::numberResults.empty()) << "a cancelled frame delivers nothing";
    EXPECT_EQ(0u, d.TakeEditedRecord().Length()) << "a cancelled frame hands nothing back";
    dlg.reset();
  }
}

// Return, Escape and Alt+F4 go both to the frame and to its page. The frame must stay open with
// nothing to send, so only its own buttons and the sink can end it.
TEST_F(RemoteSetup, ReturnEscapeAndAltF4EndNothing) {
  CRemoteSetupDlg& d = Open(test::FixtureBytes("version-3-14"));
  CSetupRowPageDlg* p = Page(SetupSlot::kCameraColor);
  for (QWidget* w : std::initializer_list<QWidget*>{&d, p}) {
    Key(w, Qt::Key_Return);
    Key(w, Qt::Key_Escape);
    Key(w, Qt::Key_F4, Qt::AltModifier);
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(0u, d.Exchange().RecordToSend().Length());
}

TEST_F(RemoteSetup, OpenPopupsDeliverBeforeOkPageAndTabChanges) {
  const Bytes original = test::FixtureBytes("version-3-14");
  // OK with a number entry open: its value goes out.
  {
    CRemoteSetupDlg& d = Open(original);
    Click(Page(SetupSlot::kCameraColor)->ValueLabel(1));
    // qobject_cast gives null if the slot is empty or holds another kind of popup, so the ASSERT
    // also checks that the popup is of the right kind.
    auto* n = qobject_cast<CSetupNumberDlg*>(d.Slot(SetupSlot::kNumberEntry));
    ASSERT_NE(n, nullptr);
    Shot(n, "remote-setup-number.png");
    n->Edit()->setText("1");
    Click(&d.m_btnOK);
    Finished();
    EXPECT_EQ(ProbePage::numberResults, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(d.Exchange().RecordToSend().Store()[73], 1);
    dlg.reset();
  }
  // A page change with the slider box open: moved, delivered, then the page goes.
  {
    CRemoteSetupDlg& d = Open(original);
    Click(Page(SetupSlot::kCameraColor)->ValueLabel(2));
    auto* s = qobject_cast<CSetupSliderDlg*>(d.Slot(SetupSlot::kSlider));
    ASSERT_NE(s, nullptr);
    Shot(s, "remote-setup-slider.png");
    // If the fixture's byte 74 is 0, the first press reaches hi 1 and the second press keeps it at
    // 1.
    s->OnPlus();
    s->OnPlus();  // stops at the maximum
    EXPECT_EQ(s->ValueLabel(0)->Text(), "1");
    Menu(SetupMenu::kDisplay, 451);
    EXPECT_EQ(d.Slot(SetupSlot::kSlider), nullptr);
    ASSERT_EQ(ProbePage::sliderResults.size(), 1u);
    EXPECT_EQ(ProbePage::sliderResults[0], std::make_tuple(2, 1, 0, 1));
    dlg.reset();
  }
}

TEST_F(RemoteSetup, NumberEntryKeepsItsRangeAndTheBareSurfaceClosesIt) {
  CRemoteSetupDlg& d = Open(test::FixtureBytes("version-3-14"));
  CSetupRowPageDlg* p = Page(SetupSlot::kCameraColor);
  CRemoteSetupDlg::PickListRequest req;
  req.texts = {"0"};
  req.width = 100;
  // The request's text is "0", yet the edit starts at "1", the low end of the range 1..999 passed
  // here.
  d.OpenNumberEntry(p, 1, req, 1, 999);
  auto* n = qobject_cast<CSetupNumberDlg*>(d.Slot(SetupSlot::kNumberEntry));
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->Edit()->text(), "1");
  n->Edit()->setText("55");
  // 1000 is above 999 and the 20-digit text does not fit any int, so both are refused and "55"
  // stays.
  n->Edit()->setText("1000");
  EXPECT_EQ(n->Edit()->text(), "55");
  n->Edit()->setText("99999999999999999999");
  EXPECT_EQ(n->Edit()->text(), "55");
  test::Hover(&d, QPoint(450, 40));  // bare surface beside the tabs
  QCoreApplication::processEvents();
  EXPECT_EQ(d.Slot(SetupSlot::kNumberEntry), nullptr);
  EXPECT_EQ(ProbePage::numberResults, (std::vector<std::pair<int, int>>{{1, 55}}));
}

TEST_F(RemoteSetup, PickListWritesTheChoiceAndALongListScrolls) {
  CRemoteSetupDlg& d = Open(test::FixtureBytes("display-3-21"));
  Menu(SetupMenu::kDisplay, 454);
  CSetupRowPageDlg* p = Page(SetupSlot::kDisplayOption);
  ASSERT_NE(p, nullptr);
  // The first line of kind kList on the display option page is found; the ASSERT fails if the page
  // has none.
  int list = -1;
  for (size_t i = 0; i < p->Lines().size() && list < 0; ++i)
    if (p->Lines()[i].kind == RowKind::kList) list = int(i);
  ASSERT_GE(list, 0);
  Click(p->ValueLabel(list), QPoint(20, 7));
  auto* pick = qobject_cast<CSetupPickListDlg*>(d.Slot(SetupSlot::kPickList));
  ASSERT_NE(pick, nullptr);
  Shot(&d, "remote-setup-display-option.png");
  Shot(pick, "remote-setup-picklist.png");
  const ListOffer offer = p->Model().Offer(*d.m_pRecord, list);
  ASSERT_GE(offer.entries.size(), 2u);
  // The last entry is chosen so that the choice differs from a first-entry default.
  const int choice = int(offer.entries.size()) - 1;
  Click(pick->Label(choice), QPoint(5, 5));
  EXPECT_EQ(d.Slot(SetupSlot::kPickList), nullptr);
  // Taken after the choice, so the check at the end sees only what the scrolled list might write.
  const Bytes before = d.m_pRecord->Store();
  EXPECT_EQ(p->Model().Offer(*d.m_pRecord, list).current, choice);

  // 64 texts: 31 shown, the rest scrolled to.
  CRemoteSetupDlg::PickListRequest req;
  for (int i = 0; i < 64; ++i) req.texts.push_back("P" + std::to_string(i));
  req.width = 150;
  d.OpenPickList(p, list, req, false);
  pick = qobject_cast<CSetupPickListDlg*>(d.Slot(SetupSlot::kPickList));
  ASSERT_NE(pick, nullptr);
  // 64 texts show 31 labels of 21 px plus 10 px, a height of 661.
  EXPECT_EQ(pick->VisibleLabels(), 31);
  EXPECT_EQ(pick->height(), 31 * 21 + 10);
  pick->Scroll(100);
  // Scrolling by 100 stops at 33, which is 64 − 31, so label 30 shows text 33 + 30, "P63".
  EXPECT_EQ(pick->FirstRow(), 33);
  EXPECT_EQ(pick->Label(30)->Text(), "P63");
  // Closing the popups this way gives the list's choice to nobody, so the record stays as it was.
  d.ClosePopups();
  EXPECT_EQ(d.m_pRecord->Store(), before) << "a closed pick list delivers nothing";
}

// ---- Against the simulated recorder ----

Bytes FetchPayload(uint16_t port) {
  test::RawClient c(port);
  EXPECT_TRUE(c.Ok());
  return c.FetchRecord();
}

// A record fetched from the simulated recorder is edited with the real pages and sent back as an
// update. A second fetch must then serve exactly that edit.
TEST_F(RemoteSetup, AnEditSavedWithOkIsWhatTheRecorderServesNextTime) {
  sim::Profile profile = sim::DefaultProfile();
  profile.record = test::FixtureBytes("version-3-14");
  sim::CRecorderSim s(profile);
  ASSERT_TRUE(s.Start());
  Bytes update;
  {
    const Bytes payload = FetchPayload(s.Port());
    ConfigRecord received;
    // The payload carries a 4-byte prefix before the record bytes (see the CRC check below);
    // LoadPayload takes both.
    ASSERT_TRUE(received.LoadPayload(payload.data(), payload.size()));
    const Bytes record = received.Store();
    // probe is false here, so the covert page is the real one.
    CRemoteSetupDlg& d = Open(record, false);
    Menu(SetupMenu::kDisplay, 451);
    CSetupRowPageDlg* covert = Page(SetupSlot::kCameraCovert);
    ASSERT_NE(covert, nullptr);
    // Row 6 is camera 7, whose covert byte is 72 + 6 = 78.
    Click(covert->OnButton(6));
    Click(&d.m_btnOK);
    Finished();
    ASSERT_EQ(d.result(), IDOK);
    update = d.Exchange().RecordToSend().StorePayload();
    // The first four bytes, read big-endian, must equal the zlib CRC-32 of every byte after them.
    EXPECT_EQ(GetBE32(update.data()), uint32_t(crc32(0, update.data() + 4, uInt(update.size() - 4))));
    // Wiping must leave the frame holding nothing to send.
    d.Exchange().WipeRecordToSend();
    EXPECT_EQ(0u, d.Exchange().RecordToSend().Length());
  }
  {
    test::RawClient c(s.Port());
    // Sends the update on a new connection and expects DB_UPDATE_ACK back.
    ASSERT_TRUE(c.Send(DB_UPDATE_REQ, update));
    NetHeader h;
    Bytes reply;
    ASSERT_TRUE(c.Read(h, reply));
    EXPECT_EQ(h.Command(), DB_UPDATE_ACK);
  }
  // Waits until the update connection is gone before the next fetch opens its own.
  ASSERT_TRUE(s.WaitFor([&] { return !s.ClientConnected(); }));
  const Bytes again = FetchPayload(s.Port());
  ASSERT_EQ(again.size(), update.size());
  // Index 4 + 78 skips the 4-byte prefix to reach record byte 78.
  EXPECT_EQ(again[4 + 78], 1) << "camera 7's covert byte";
  // With the prefix stripped, only byte 78 may differ from the record the recorder started with.
  const auto changed = test::ChangedBytes(profile.record, Bytes(again.begin() + 4, again.end()));
  EXPECT_EQ(changed, (std::map<size_t, uint8_t>{{78, 1}}));
}

}  // namespace
}  // namespace vidarc
