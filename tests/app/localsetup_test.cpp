// The local setup dialog offscreen over a stand-in main window: how it ends,
// the menu and its pages, the pick list, and each page's edits of the
// working copy. Set VIDARC_SCREENSHOT_DIR to keep pictures of every page and
// of a pick list.
#include "app/localsetupdlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <climits>
#include <cstring>

#include "app/localsetuppages.h"
#include "app/maindlg.h"
#include "app/mainlocal.h"
#include "app/mainskin.h"
#include "media/display/screenwnd.h"
#include "platform/registry.h"
#include "pump.h"
#include "resources/controlids.h"
#include "ui/respack.h"
#include "uitest.h"
#include "util/text.h"
#include "mainaccess.h"

namespace vidarc {
namespace {

using test::Hover;
using test::Key;
using test::Press;
using test::Release;
using test::Shot;

// Host the dialog asks about player mode, video, folder browsing and notices. Each answer comes
// from a public field, and each browse and notice is recorded so tests can check what the dialog
// asked for.
class FakeHost : public ILocalSetupHost {
 public:
  bool player = false;
  bool video = false;
  std::optional<QString> folder;  // what the browser answers
  int browses = 0;
  QString browseTitle;
  QStringList notices;

  bool PlayerMode() const override { return player; }
  bool ShowsVideo() const override { return video; }
  std::optional<QString> BrowseFolder(QWidget*, const QString& title) override {
    ++browses;
    browseTitle = title;
    return folder;
  }
  void ShowNotice(QWidget*, const QString& line) override { notices << line; }
};

// The working copy the dialog edits. It is zeroed first so padding and unused bytes compare equal
// under memcmp, then given values that are not all zero, and camera 4 is named "Gate".
LocalSettings Defaults() {
  LocalSettings s;
  std::memset(&s, 0, sizeof s);
  s.drawMode = 0;
  s.dateFormat = 1;
  s.saveFormat = 2;
  s.hourSystem = 1;
  s.watermark = 0;
  s.maxAlarm = 1;
  CopyToField(s.location, sizeof s.location, "/home/op/Vidarc");
  std::memset(s.opacity, 255, sizeof s.opacity);
  std::memset(s.audioBuf, 2, sizeof s.audioBuf);
  CopyToField(s.cameraName[4], sizeof s.cameraName[4], "Gate");
  return s;
}

// Ticks or unticks a box as the mouse would.
void Toggle(CSkinCheckBox* b) {
  // (7, 7) lies inside the 15 x 15 tick box.
  Press(b, QPoint(7, 7));
  Release(b, QPoint(7, 7));
}

// Drags a slider as the mouse would, from its thumb to the first point
// (inside it or past its ends) that gives `value`.
void DragTo(CSkinSlider* s, int value) {
  // INT_MIN means no point found yet. The scan runs from 20 pixels left of the slider to 20 pixels
  // past its right end and stops at the first x that gives value. A point outside the slider
  // counts when the nearer end already gives value, so a drag past an end reaches the minimum or
  // maximum.
  int x = INT_MIN;
  for (int px = -20; px < s->width() + 20 && x == INT_MIN; ++px)
    if (std::clamp(px, 0, s->width()) == px && s->PixelToPos(px) == value) x = px;
    else if (px > s->width() && s->PixelToPos(s->width()) == value) x = px;
    else if (px < 0 && s->PixelToPos(0) == value) x = px;
  ASSERT_NE(x, INT_MIN) << "no point gives " << value;
  // y 4 lies within the 9-pixel height of the sliders used here.
  const QPoint from(s->PosToPixel(s->GetPos()), 4);
  Press(s, from);
  test::Drag(s, QPoint(x, 4));
  Release(s, QPoint(x, 4));
  // Lets events queued by the release reach the page before the caller checks the copy.
  QCoreApplication::processEvents();
}

class LocalSetup : public ::testing::Test {
 protected:
  // Each test starts from Defaults; a test may change copy before Open, since the dialog reads it
  // while it sets itself up.
  void SetUp() override { copy = Defaults(); }
  // The dialog holds pointers to host and copy, so it is destroyed at the end of each test.
  void TearDown() override { dlg.reset(); }

  CLocalSetupDlg& Open() {
    // Replaces any dialog opened earlier in the same test; the new one uses the fake host and
    // edits copy in place.
    dlg = std::make_unique<CLocalSetupDlg>(nullptr, &host, &copy, 230);
    dlg->OnInitDialog();
    dlg->show();
    // Lets show and layout events run, so geometry and visibility are settled before the checks.
    QCoreApplication::processEvents();
    return *dlg;
  }
  // Menu button i, counted from 0 at the top.
  CSkinTextButton* Menu(int i) { return dlg->m_pMenu->Button(i); }
  // Clicks a value label of the Global page at a point inside it.
  void ClickValue(int code, QPoint at = QPoint(40, 7)) {
    // Fails the test if the Global page has no value label for code; callers pass codes 0 to 6.
    CSkinLabel* l = dlg->m_pGlobal->Value(code);
    ASSERT_NE(l, nullptr);
    Press(l, at);
    Release(l, at);
  }
  FakeHost host;
  LocalSettings copy;
  std::unique_ptr<CLocalSetupDlg> dlg;
};

// Checks the frame and menu geometry, and that the Global page shows first while only menu button
// 0 is selected.
TEST_F(LocalSetup, FrameMenuAndFirstPage) {
  CLocalSetupDlg& d = Open();
  EXPECT_EQ(d.size(), QSize(618, 546));
  EXPECT_EQ(d.m_btnSet.geometry(), QRect(22, 1, 71, 65));
  EXPECT_EQ(d.m_btnSet.GetState(), 1);
  EXPECT_EQ(d.m_btnOK.geometry(), QRect(400, 516, 97, 22));
  EXPECT_EQ(d.m_btnCancel.geometry(), QRect(501, 516, 97, 22));
  EXPECT_EQ(d.m_btnClose.geometry(), QRect(580, 12, 26, 26));
  EXPECT_EQ(d.m_btnOK.Text(), ResText(5541));
  ASSERT_TRUE(d.m_pMenu);
  EXPECT_EQ(d.m_pMenu->geometry(), QRect(14, 74, 174, 430));
  // Each menu button shows the resource text at its place in this list, and that text must not be
  // empty.
  const uint32_t texts[5] = {5680, 5750, 5751, 5452, 5832};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Menu(i)->geometry(), QRect(2, 40 * i + 1, 170, 35));
    EXPECT_EQ(Menu(i)->Text(), ResText(texts[i]));
    EXPECT_FALSE(Menu(i)->Text().isEmpty()) << "the pack has text " << texts[i];
    // State 1 marks the button of the page on show.
    EXPECT_EQ(Menu(i)->GetState(), i == 0 ? 1 : 0);
  }
  ASSERT_TRUE(d.m_pGlobal);
  EXPECT_TRUE(d.m_pGlobal->isVisible());
  EXPECT_EQ(d.m_pGlobal->geometry(), QRect(197, 83, 403, 417));
  Shot(&d, "localsetup-global.png");
  // Set again shows the same menu.
  CLocalSetupMenuDlg* menu = d.m_pMenu;
  d.m_btnSet.click();
  EXPECT_EQ(d.m_pMenu.data(), menu);
}

// Return, Enter, Escape and Alt+F4 sent to the frame, the menu, a page, an edit and a menu button
// must not close the dialog or set a result.
TEST_F(LocalSetup, EnterEscapeAndAltF4EndNothing) {
  CLocalSetupDlg& d = Open();
  d.ShowCameraNamePage();
  QWidget* targets[] = {&d, d.m_pMenu, d.m_pCameraName, d.m_pCameraName->m_pEdits[0], Menu(1)};
  for (QWidget* t : targets) {
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) Key(t, key);
    Key(t, Qt::Key_F4, Qt::AltModifier);
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(d.isVisible());
  // 0 is QDialog's result while done has never been called.
  EXPECT_EQ(d.result(), 0);
}

TEST_F(LocalSetup, OnlyOkCancelAndCloseEndIt) {
  struct Case {
    const char* what;
    CSkinButton* (*button)(CLocalSetupDlg&);
    int result;
  };
  const Case cases[] = {
      {"OK", [](CLocalSetupDlg& d) -> CSkinButton* { return &d.m_btnOK; }, IDOK},
      {"Cancel", [](CLocalSetupDlg& d) -> CSkinButton* { return &d.m_btnCancel; }, IDCANCEL},
      {"Close", [](CLocalSetupDlg& d) -> CSkinButton* { return &d.m_btnClose; }, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CLocalSetupDlg& d = Open();
    // exec blocks in its own event loop, so the click is queued to run once that loop has started.
    QTimer::singleShot(0, [&] { c.button(d)->click(); });
    // Close gives IDCANCEL, the same as Cancel.
    EXPECT_EQ(d.exec(), c.result);
    EXPECT_FALSE(d.isVisible());
  }
}

// With video on screen, menu button 2 is disabled in state 3 and opens nothing, and the Global
// page stays. Without video the same button opens the Audio Buffer page and the Global page goes.
TEST_F(LocalSetup, TheAudioBufferPageWaitsForNoVideo) {
  host.video = true;
  CLocalSetupDlg& d = Open();
  EXPECT_FALSE(Menu(2)->isEnabled());
  EXPECT_EQ(Menu(2)->GetState(), 3);
  // Calling the handler directly goes around the disabled button, so the refusal must come from
  // the dialog itself.
  d.m_pMenu->OnMenuButton(2);
  EXPECT_FALSE(d.m_pAudioBuffer);
  EXPECT_TRUE(d.m_pGlobal);
  EXPECT_EQ(Menu(0)->GetState(), 1);
  EXPECT_EQ(Menu(2)->GetState(), 3);
  // The drawing mode cannot change either; the other rows still can.
  EXPECT_FALSE(d.m_pGlobal->Value(0)->isEnabled());
  EXPECT_TRUE(d.m_pGlobal->Value(1)->isEnabled());
  ClickValue(1);
  EXPECT_TRUE(d.m_pPickList);

  host.video = false;
  // Open makes a new dialog and destroys d, so only e is used from here on.
  CLocalSetupDlg& e = Open();
  Menu(2)->click();
  ASSERT_TRUE(e.m_pAudioBuffer);
  EXPECT_FALSE(e.m_pGlobal);
  EXPECT_EQ(Menu(2)->GetState(), 1);
  EXPECT_EQ(Menu(0)->GetState(), 0);
}

// The list's left edge is at the click x minus half the list width plus 1, its top at the click y
// plus 1, and its height is 21 for each shown choice plus 10.
TEST_F(LocalSetup, APickListHangsFromTheClickedPoint) {
  CLocalSetupDlg& d = Open();
  CSkinLabel* date = d.m_pGlobal->Value(1);
  EXPECT_EQ(date->geometry(), QRect(198, 31, 150, 14));
  EXPECT_EQ(date->Text(), ResText(5382));
  ClickValue(1, QPoint(140, 9));
  ASSERT_TRUE(d.m_pPickList);
  CLocalSetupPickListDlg* pick = d.m_pPickList;
  const QPoint tl = date->mapToGlobal(QPoint(0, 0));
  // Three choices, 180 wide: (x + 140 - 90 + 1, y + 9 + 1), 180 x (63 + 10),
  // partly right of the page if need be.
  EXPECT_EQ(pick->geometry(), QRect(tl.x() + 51, tl.y() + 10, 180, 73));
  // The list has 31 labels and hides those past the count; 31 is also where larger counts are cut
  // off below.
  for (int i = 0; i < 31; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pick->Label(i)->isVisible(), i < 3);
  }
  EXPECT_EQ(pick->Label(0)->geometry(), QRect(45, 9, 112, 14));
  EXPECT_EQ(pick->Label(2)->geometry(), QRect(45, 51, 112, 14));
  EXPECT_EQ(pick->Label(2)->Text(), ResText(5383));
  Shot(&d, "localsetup-global-picking.png");
  Shot(pick, "localsetup-picklist.png");

  // A choice: the label and the copy change, the list goes.
  Press(pick->Label(2), QPoint(5, 5));
  QCoreApplication::processEvents();
  EXPECT_FALSE(d.m_pPickList);
  EXPECT_EQ(copy.dateFormat, 2);
  EXPECT_EQ(date->Text(), ResText(5383));
}

// Choice 5 lies in the second row, since six choices lay out as four and then two; that row's top
// is 9 + 21 = 30.
TEST_F(LocalSetup, FourColumnPickList) {
  CLocalSetupDlg& d = Open();
  LocalPickListRequest req;
  req.count = 6;
  req.width = 213;
  req.anchor = {300, 200, 400, 214};
  req.clickX = 10;
  req.clickY = 4;
  for (int i = 0; i < 6; ++i) CopyToField(req.texts[i], sizeof req.texts[i], "c" + std::to_string(i));
  d.OpenPickList(d.m_pGlobal, 9, req, true);
  ASSERT_TRUE(d.m_pPickList);
  // H = (6 / 4 + 1) x 21; g = 50.
  EXPECT_EQ(d.m_pPickList->geometry(), QRect(300 + 10 - 106 + 1, 205, 213, 52));
  EXPECT_EQ(d.m_pPickList->Label(5)->geometry(), QRect(64, 30, 34, 14));
  EXPECT_EQ(d.m_pPickList->Label(5)->Text(), "c5");
  Shot(d.m_pPickList, "localsetup-picklist-grid.png");
  // A larger count than the labels is cut to them.
  req.count = 77;
  d.OpenPickList(d.m_pGlobal, 9, req, false);
  // With false the list is a single column, so 77 choices cut to 31 give 31 x 21 + 10 = 661
  // pixels.
  EXPECT_EQ(d.m_pPickList->height(), 31 * 21 + 10);
  // isVisibleTo checks the label against the list, so the result does not depend on the list
  // window being on screen.
  EXPECT_TRUE(d.m_pPickList->Label(30)->isVisibleTo(d.m_pPickList));
}

TEST_F(LocalSetup, AChoiceForAPageNoLongerOpenIsDropped) {
  CLocalSetupDlg& d = Open();
  // A QPointer becomes null if the page is deleted, so the checks below accept either deletion or
  // hiding.
  QPointer<CLocalGlobalDlg> global = d.m_pGlobal;
  ClickValue(5);
  ASSERT_TRUE(d.m_pPickList);
  QPointer<CLocalSetupPickListDlg> pick = d.m_pPickList;
  // Switching pages closes the pick list without a choice.
  Menu(1)->click();
  EXPECT_FALSE(d.m_pPickList);
  EXPECT_TRUE(!pick || !pick->isVisible());
  EXPECT_TRUE(!global || !global->isVisible());
  ASSERT_TRUE(d.m_pOpacity);
  // A choice addressed to another page, or index -1, changes nothing.
  const LocalSettings before = Defaults();
  // Neither the open Opacity page nor a null page may take a choice for Global row 5.
  d.RoutePopupList(d.m_pOpacity, 5, 1);
  d.RoutePopupList(nullptr, 5, 1);
  // memcmp over the whole struct works because Defaults zeroed it first and copy has not changed
  // since SetUp.
  EXPECT_EQ(std::memcmp(&copy, &before, sizeof copy), 0);
  Menu(0)->click();
  d.RoutePopupList(d.m_pGlobal, 5, -1);
  EXPECT_EQ(std::memcmp(&copy, &before, sizeof copy), 0);
  // Index 1 on the watermark row sets the field to 1 and the label to that choice's text.
  d.RoutePopupList(d.m_pGlobal, 5, 1);
  EXPECT_EQ(copy.watermark, 1);
  EXPECT_EQ(d.m_pGlobal->Value(5)->Text(), ResText(5344));
}

// Hovering over a page keeps the list open; hovering over the frame outside the page, or pressing
// on the Global page, closes it.
TEST_F(LocalSetup, TheFramesBackgroundAndTheGlobalPageCloseThePickList) {
  CLocalSetupDlg& d = Open();
  ClickValue(4);
  ASSERT_TRUE(d.m_pPickList);
  // Moving over a page leaves it open; over the frame's own body it goes.
  Hover(d.m_pGlobal, QPoint(300, 300));
  // (297, 383) in frame coordinates lies inside the page's rectangle (197, 83, 403, 417), so this
  // too is over the page.
  Hover(&d, QPoint(197 + 100, 83 + 300));
  EXPECT_TRUE(d.m_pPickList);
  // y 40 is above both the menu (top 74) and the page (top 83), on the frame's own body.
  Hover(&d, QPoint(300, 40));
  EXPECT_FALSE(d.m_pPickList);
  ClickValue(4);
  ASSERT_TRUE(d.m_pPickList);
  Press(d.m_pGlobal, QPoint(300, 300));
  EXPECT_FALSE(d.m_pPickList);
}

// Rows are 23 pixels apart, in the page order 0, 1, 2, 4, 5, 6, 3; the location row is wider,
// starts further left and comes last.
TEST_F(LocalSetup, GlobalRowsShowAndTakeTheirValues) {
  CLocalSetupDlg& d = Open();
  CLocalGlobalDlg* g = d.m_pGlobal;
  struct Row {
    int code, caption, captionText, value;
    QRect rect;
    QString text;
  };
  const Row rows[] = {
      {0, 790, 5384, 794, {198, 8, 150, 14}, "YUV"},
      {1, 791, 5385, 795, {198, 31, 150, 14}, ResText(5382)},
      {2, 792, 5386, 796, {198, 54, 150, 14}, "TIF"},
      {4, 798, 6072, 799, {198, 77, 150, 14}, ResText(6074)},
      {5, 800, 5461, 801, {198, 100, 150, 14}, ResText(5340)},
      {6, 802, 6172, 803, {198, 123, 150, 14}, ResText(5344)},
      {3, 793, 5387, 797, {160, 146, 230, 14}, "/home/op/Vidarc"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    EXPECT_EQ(GetDlgCtrlID(g->Caption(r.code)), r.caption);
    EXPECT_EQ(g->Caption(r.code)->Text(), ResText(uint32_t(r.captionText)));
    EXPECT_FALSE(g->Caption(r.code)->Text().isEmpty());
    EXPECT_EQ(GetDlgCtrlID(g->Value(r.code)), r.value);
    EXPECT_EQ(g->Value(r.code)->geometry(), r.rect);
    EXPECT_EQ(g->Value(r.code)->Text(), r.text);
  }
  // Each row with choices opens a list of its own count and width and
  // stores the choice in its field.
  struct Pick {
    int code, count, width, index;
    // A pointer to member lets one loop check whichever byte field a row writes.
    uint8_t LocalSettings::*field;
  };
  const Pick picks[] = {{0, 2, 100, 1, &LocalSettings::drawMode},   {1, 3, 180, 0, &LocalSettings::dateFormat},
                        {2, 3, 100, 0, &LocalSettings::saveFormat}, {4, 2, 150, 0, &LocalSettings::hourSystem},
                        {5, 2, 100, 1, &LocalSettings::watermark},  {6, 2, 100, 0, &LocalSettings::maxAlarm}};
  // All picks happen in the same dialog, one after another, and each leaves its choice in copy.
  for (const Pick& p : picks) {
    SCOPED_TRACE(p.code);
    ClickValue(p.code);
    ASSERT_TRUE(d.m_pPickList);
    EXPECT_EQ(d.m_pPickList->width(), p.width);
    EXPECT_EQ(d.m_pPickList->Plan().shown, p.count);
    Press(d.m_pPickList->Label(p.index), QPoint(3, 3));
    // The chosen index is stored unchanged, so the field's value equals the index.
    EXPECT_EQ(copy.*p.field, p.index);
  }
  // Watermark and max alarm: the same two texts.
  EXPECT_EQ(g->Value(5)->Text(), ResText(5344));
  EXPECT_EQ(g->Value(6)->Text(), ResText(5340));
}

TEST_F(LocalSetup, AValuePastItsTableShowsNothingAndOpensNothing) {
  // 7 has no entry in the watermark row's two-choice table.
  copy.watermark = 7;
  CLocalSetupDlg& d = Open();
  EXPECT_EQ(d.m_pGlobal->Value(5)->Text(), "");
  ClickValue(5);
  EXPECT_FALSE(d.m_pPickList);
}

// The host's folder is taken only if it is an absolute path of at most 259 bytes in one-byte text.
// Otherwise the copy and the label keep the old path and one notice is shown; a cancelled browse
// shows no notice.
TEST_F(LocalSetup, TheDataFolder) {
  struct Case {
    const char* what;
    std::optional<QString> chosen;
    bool taken;
    bool notice;
  };
  // 1 + 259 = 260 characters, one more than fits.
  const QString longPath = "/" + QString(259, 'a');
  const Case cases[] = {
      {"chosen", QString("/media/disk/Archive"), true, false},
      {"cancelled", std::nullopt, false, false},
      {"not a full path", QString("media/disk"), false, true},
      {"259 bytes fit", "/" + QString(258, 'a'), true, false},
      {"260 bytes do not", longPath, false, true},
      {"not one-byte text", QString::fromUtf8("/media/\xE6\x98\xA0\xE5\x83\x8F"), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    copy = Defaults();
    host.folder = c.chosen;
    host.notices.clear();
    CLocalSetupDlg& d = Open();
    // A pick list is opened first so the test can check that browsing for a folder closes it.
    ClickValue(1);
    ASSERT_TRUE(d.m_pPickList);
    ClickValue(3);
    EXPECT_FALSE(d.m_pPickList) << "the folder browser closes the pick list";
    EXPECT_EQ(host.browseTitle, ResText(5380));
    // A refused or cancelled choice leaves the location from Defaults.
    const QString want = c.taken ? *c.chosen : QString("/home/op/Vidarc");
    EXPECT_EQ(FieldToText(copy.location, sizeof copy.location), want);
    EXPECT_EQ(d.m_pGlobal->Value(3)->Text(), want);
    EXPECT_EQ(host.notices.size(), c.notice ? 1 : 0);
    if (c.notice) EXPECT_EQ(host.notices.value(0), ResText(5395));
  }
  EXPECT_FALSE(ResText(5395).isEmpty());
}

// In player mode the location row calls no browser, and an empty location stays empty.
TEST_F(LocalSetup, PlayerModeHasNoFolderToChoose) {
  host.player = true;
  host.folder = QString("/media/x");
  std::memset(copy.location, 0, sizeof copy.location);
  CLocalSetupDlg& d = Open();
  ClickValue(3);
  EXPECT_EQ(host.browses, 0);
  EXPECT_EQ(d.m_pGlobal->Value(3)->Text(), "");
  EXPECT_EQ(copy.location[0], 0);
}

// Sixteen edits 23 pixels apart with IDs 530 to 545, each labelled with the resource text plus a
// two-digit number starting at 01.
TEST_F(LocalSetup, CameraNames) {
  CLocalSetupDlg& d = Open();
  Menu(3)->click();
  ASSERT_TRUE(d.m_pCameraName);
  CLocalCameraNameDlg* p = d.m_pCameraName;
  for (int k = 0; k < 16; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(GetDlgCtrlID(p->m_pEdits[size_t(k)]), 530 + k);
    EXPECT_EQ(p->m_pEdits[size_t(k)]->geometry(), QRect(87, 6 + 23 * k, 278, 17));
    EXPECT_EQ(p->m_pLabels[size_t(k)]->geometry(), QRect(9, 9 + 23 * k, 50, 14));
    EXPECT_EQ(p->m_pLabels[size_t(k)]->Text(), ResText(5152) + QString::asprintf("%02d", k + 1));
  }
  EXPECT_EQ(p->m_pEdits[4]->text(), "Gate");
  Shot(&d, "localsetup-cameraname.png");
  // Typed as an operator types: 31 characters keep 30, the copy follows.
  CColorEdit* e = p->m_pEdits[7];
  e->setFocus();
  for (QChar ch : QString(31, 'x') + "y") test::KeyDown(e, 0, false, QString(ch));
  EXPECT_EQ(e->text(), QString(30, 'x'));
  // The field is read up to 260 bytes and holds exactly what the edit shows after each keystroke.
  EXPECT_EQ(FieldToBytes(copy.cameraName[7], 260), std::string(30, 'x'));
  // A character the one-byte texts cannot carry is refused as typed.
  e->clear();
  // This character has no one-byte form and is refused; é has one, 0xE9, and is kept.
  test::KeyDown(e, 0, false, QString::fromUtf8("\xE6\x98\xA0"));
  test::KeyDown(e, 0, false, QStringLiteral("\u00e9"));
  EXPECT_EQ(e->text(), QStringLiteral("\u00e9"));
  EXPECT_EQ(FieldToBytes(copy.cameraName[7], 260), std::string("\xE9"));
}

// Nine rows of tick box, name, slider and number, 23 pixels apart. A stored value below the
// slider's minimum shows as 100 but stays 50 in the copy until its slider moves.
TEST_F(LocalSetup, OpacityTickRows) {
  copy.opacity[2] = 50;  // below what the page offers
  CLocalSetupDlg& d = Open();
  Menu(1)->click();
  ASSERT_TRUE(d.m_pOpacity);
  CLocalOpacityDlg* p = d.m_pOpacity;
  ASSERT_EQ(p->Rows(), 9);
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(p->Tick(k)->geometry(), QRect(6, 7 + 23 * k, 15, 15));
    EXPECT_EQ(p->Name(k)->geometry(), QRect(28, 9 + 23 * k, 150, 14));
    EXPECT_EQ(p->Slider(k)->geometry(), QRect(188, 10 + 23 * k, 150, 9));
    EXPECT_EQ(p->Number(k)->geometry(), QRect(348, 8 + 23 * k, 50, 14));
    EXPECT_EQ(GetDlgCtrlID(p->Number(k)), 799 + k);
    EXPECT_FALSE(p->Name(k)->Text().isEmpty());
    EXPECT_EQ(p->Tick(k)->GetCheck(), 0);
  }
  EXPECT_EQ(p->m_btnAll.geometry(), QRect(2, 396, 97, 22));
  EXPECT_EQ(p->m_btnNone.geometry(), QRect(103, 396, 97, 22));
  // Shown at the end of the range, stored unchanged until moved.
  EXPECT_EQ(p->Slider(2)->GetPos(), 100);
  EXPECT_EQ(p->Number(2)->Text(), "100");
  EXPECT_EQ(copy.opacity[2], 50);
  Shot(&d, "localsetup-opacity.png");

  // Ticked rows move together, so a drag on any one of them sets all three.
  for (int r : {1, 3, 5}) Toggle(p->Tick(r));
  // Rows 1, 3 and 5 go to 180; row 2 keeps 50 in the copy and 100 on screen; every other row stays
  // at 255.
  DragTo(p->Slider(3), 180);
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE(k);
    const bool set = k == 1 || k == 3 || k == 5;
    EXPECT_EQ(copy.opacity[k], set ? 180 : (k == 2 ? 50 : 255));
    EXPECT_EQ(p->Slider(k)->GetPos(), set ? 180 : (k == 2 ? 100 : 255));
    EXPECT_EQ(p->Number(k)->Text(), QString::number(set ? 180 : (k == 2 ? 100 : 255)));
  }
  // An unticked row changes itself only; 100 is the lowest it offers.
  DragTo(p->Slider(2), 150);
  EXPECT_EQ(copy.opacity[2], 150);
  // The 100 reached by dragging is stored, unlike the 50 that was loaded.
  DragTo(p->Slider(2), 100);
  EXPECT_EQ(copy.opacity[2], 100);
  EXPECT_EQ(copy.opacity[1], 180);
  EXPECT_EQ(copy.opacity[0], 255);

  // The page made again shows the values, with every tick box clear.
  Menu(0)->click();
  Menu(1)->click();
  p = d.m_pOpacity;
  EXPECT_EQ(p->Slider(5)->GetPos(), 180);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(p->Tick(k)->GetCheck(), 0);
  // All ticks every row without changing any value; the drag that follows sets all nine.
  p->m_btnAll.click();
  for (int k = 0; k < 9; ++k) EXPECT_EQ(p->Tick(k)->GetCheck(), 1);
  EXPECT_EQ(copy.opacity[7], 255) << "ticking changes no value";
  DragTo(p->Slider(7), 200);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(copy.opacity[k], 200) << k;
  p->m_btnNone.click();
  for (int k = 0; k < 9; ++k) EXPECT_EQ(p->Tick(k)->GetCheck(), 0);
}

// Three rows. A drag asking for 0 stops at 2, and rows 0 and 2, both ticked, move together while
// row 1 keeps 9.
TEST_F(LocalSetup, AudioBuffersNeverGoBelowTwo) {
  copy.audioBuf[1] = 9;
  CLocalSetupDlg& d = Open();
  Menu(2)->click();
  CLocalAudioBufferDlg* p = d.m_pAudioBuffer;
  ASSERT_TRUE(p);
  ASSERT_EQ(p->Rows(), 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(p->Slider(k)->geometry(), QRect(178, 10 + 23 * k, 150, 9));
    EXPECT_EQ(p->Number(k)->geometry(), QRect(338, 8 + 23 * k, 50, 14));
    EXPECT_EQ(p->Name(k)->width(), 130);
    EXPECT_EQ(GetDlgCtrlID(p->Number(k)), 793 + k);
  }
  Shot(&d, "localsetup-audiobuffer.png");
  Toggle(p->Tick(0));
  Toggle(p->Tick(2));
  // Asks for 0; the slider and the copy end at 2.
  DragTo(p->Slider(0), 0);
  EXPECT_EQ(p->Slider(0)->GetPos(), 2);
  EXPECT_EQ(p->Number(0)->Text(), "2");
  EXPECT_EQ(copy.audioBuf[0], 2);
  EXPECT_EQ(copy.audioBuf[2], 2);
  EXPECT_EQ(copy.audioBuf[1], 9);
  // 64 dragged on row 2 also sets row 0, since both are ticked.
  DragTo(p->Slider(2), 64);
  EXPECT_EQ(copy.audioBuf[0], 64);
  EXPECT_EQ(copy.audioBuf[2], 64);
  EXPECT_EQ(p->Number(0)->Text(), "64");
}

// Each row has On and Off buttons, and state 1 marks the active one. A stored 1 makes Off active,
// and On stores 0.
TEST_F(LocalSetup, DeinterlaceRows) {
  copy.deinterlace[3] = 1;
  CLocalSetupDlg& d = Open();
  Menu(4)->click();
  CLocalDeinterlaceDlg* p = d.m_pDeinterlace;
  ASSERT_TRUE(p);
  ASSERT_EQ(p->Rows(), 16);
  for (int k = 0; k < 16; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(p->OnButton(k)->geometry(), QRect(135, 6 + 23 * k, 100, 17));
    EXPECT_EQ(p->OffButton(k)->geometry(), QRect(236, 6 + 23 * k, 100, 17));
    EXPECT_EQ(p->Name(k)->Text(), ResText(5152) + QString::asprintf("%02d", k + 1));
    EXPECT_EQ(p->OnButton(k)->GetState(), k == 3 ? 0 : 1);
    EXPECT_EQ(p->OffButton(k)->GetState(), k == 3 ? 1 : 0);
  }
  Shot(&d, "localsetup-deinterlace.png");
  // Unticked: a row changes itself only.
  p->OffButton(9)->click();
  EXPECT_EQ(copy.deinterlace[9], 1);
  EXPECT_EQ(copy.deinterlace[8], 0);
  EXPECT_EQ(p->OffButton(9)->GetState(), 1);
  EXPECT_EQ(p->OnButton(9)->GetState(), 0);
  // All Check, then On anywhere: deinterlacing on for every channel.
  p->m_btnAll.click();
  p->OnButton(12)->click();
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(copy.deinterlace[k], 0) << k;
    EXPECT_EQ(p->OnButton(k)->GetState(), 1) << k;
  }
}

// Edits on three pages survive switching away, because each page writes into copy and a page made
// again reads from it; save-format index 1 shows "BMP".
TEST_F(LocalSetup, PagesKeepTheCopyAcrossSwitches) {
  CLocalSetupDlg& d = Open();
  ClickValue(2);
  Press(d.m_pPickList->Label(1), QPoint(3, 3));
  Menu(3)->click();
  // setText rather than typing, so the copy must also follow text set in code.
  d.m_pCameraName->m_pEdits[0]->setText("Yard");
  Menu(4)->click();
  d.m_pDeinterlace->OffButton(0)->click();
  Menu(0)->click();
  EXPECT_EQ(d.m_pGlobal->Value(2)->Text(), "BMP");
  Menu(3)->click();
  EXPECT_EQ(d.m_pCameraName->m_pEdits[0]->text(), "Yard");
  Menu(4)->click();
  EXPECT_EQ(d.m_pDeinterlace->OffButton(0)->GetState(), 1);
  EXPECT_EQ(copy.saveFormat, 1);
  EXPECT_EQ(FieldToBytes(copy.cameraName[0], 260), "Yard");
  EXPECT_EQ(copy.deinterlace[0], 1);
}


// The main window's LSetup button opens the dialog on the draw mode the
// display draws in: where YUV drawing cannot be had (no OpenGL, or only a
// software renderer) the row shows RGB, and OK without a choice leaves the
// stored YUV setting alone; choosing YUV there stores it and keeps RGB.
TEST(LocalSetupOfTheMainWindow, ShowsTheDrawModeInEffect) {
  // VIDARC_HOME and the registry file both point into a temporary directory, so the window starts
  // from an empty store.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string root = TextToBytes(dir.path());
  setenv("VIDARC_HOME", root.c_str(), 1);
  SetRegistryFile(root + "/reg.conf");
  {
    CMainDlg main;
    main.SetConnectAtStart(false);
    main.OnInitDialog();
    CScreenWnd* display = main.Display();
    ASSERT_NE(display, nullptr);
    // Where YUV drawing works the case under test cannot happen, so the window is torn down and
    // the test is skipped.
    if (display->YuvAvailable()) {
      main.DestroyWindow();
      unsetenv("VIDARC_HOME");
      GTEST_SKIP() << "YUV drawing works here (" << CScreenWnd::OpenGlProbe().renderer << ")";
    }
    ASSERT_EQ(PartsOf(main).LocalSetup().Settings().m_nDrawMode, 0);  // the default asks for YUV
    struct Step {
      const char* what;
      int pick;        // the draw mode chosen from the pick list; -1 none
      bool ok;
      QString shown;   // the row when the dialog opens
      QString after;   // and after the choice
    };
    // The steps run in order on the same window, so each one opens after the choices and the OK or
    // Cancel of the steps before it.
    const Step steps[] = {
        {"OK as it opens", -1, true, "RGB", "RGB"},
        {"YUV chosen, then Cancel", 0, false, "RGB", "YUV"},
        {"YUV chosen, then OK", 0, true, "RGB", "YUV"},
        {"opened again", -1, false, "RGB", "RGB"},
    };
    for (const Step& st : steps) {
      SCOPED_TRACE(st.what);
      QString shown, after;
      bool opened = false;
      // The dialog opens modally from the button click, so this timer runs inside its loop. It
      // records the row before and after an optional choice, then ends the dialog with OK or
      // Cancel.
      QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<CLocalSetupDlg*>(QApplication::activeModalWidget());
        // If no setup dialog is the active modal one, opened stays false and the assert below
        // fails.
        if (!d) return;
        opened = true;
        CSkinLabel* row = d->m_pGlobal->Value(0);
        shown = row->Text();
        if (st.pick >= 0) {
          Press(row, QPoint(40, 7));
          Release(row, QPoint(40, 7));
          // If no pick list opened, nothing is chosen and after reads the row unchanged.
          if (d->m_pPickList) Press(d->m_pPickList->Label(st.pick), QPoint(3, 3));
          QCoreApplication::processEvents();
        }
        after = row->Text();
        (st.ok ? d->m_btnOK : d->m_btnCancel).click();
      });
      // The modal dialog runs inside this click, so by the time it returns the timer has already
      // ended it.
      PartsOf(main).Skin().Button(IDC_LSETUP)->click();
      ASSERT_TRUE(opened);
      EXPECT_EQ(shown, st.shown);
      EXPECT_EQ(after, st.after);
      // The setting stays YUV; the display stays on RGB.
      EXPECT_EQ(PartsOf(main).LocalSetup().Settings().m_nDrawMode, 0);
      EXPECT_FALSE(display->IsYuvMode());
    }
    // Torn down here, before VIDARC_HOME is unset and the temporary directory is removed.
    main.DestroyWindow();
  }
  unsetenv("VIDARC_HOME");
}

}  // namespace
}  // namespace vidarc
