// The Display and Event menus' page windows driven through the setup frame
// offscreen, as an operator does it (clicks, slider drags, typing, pastes,
// pick lists and the slider box), each checked by the bytes of the record
// the frame gives on OK against the fixture: the expected differences are
// written by hand. Set VIDARC_SCREENSHOT_DIR to keep pictures of the pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTimer>

#include "configfixtures.h"
#include "frametest.h"
#include "pump.h"
#include "setup/frame/pages/pagewindows.h"
#include "setup/frame/setupwindows.h"
#include "ui/messagedlg.h"
#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "ui/skincheck.h"
#include "ui/skinedit.h"
#include "ui/skinlabel.h"
#include "ui/skinslider.h"

namespace vidarc {
namespace {

using Bytes = std::vector<uint8_t>;
using Diff = std::map<size_t, uint8_t>;
using test::Click;
using test::Shot;

// Holds one setup dialog per test. Open builds it from a fixture's bytes, the helpers act as the
// operator would, and Ok presses OK and returns only the offsets whose bytes differ from the
// fixture, so each test states its expected writes as a small map.
class PageWindows : public ::testing::Test {
 protected:
  // The dialog is given a pointer to owner, so it is destroyed here, before the fixture's members.
  void TearDown() override { dlg.reset(); }

  // `length`: the record as a recorder that sends only so many bytes.
  CRemoteSetupDlg& Open(const std::string& fixture, int channels = 16, uint8_t product = 4, size_t length = 0) {
    // A nonzero length cuts the fixture short, e.g. 10 keeps bytes 0 to 9, to act as a recorder
    // that sends a shorter record; 0 keeps it whole.
    original = test::FixtureBytes(fixture);
    if (length) original.resize(length);
    // These are set before the dialog is made because its pages build their rows from them; the
    // colour test expects no slider for row 4 with four channels.
    owner.session.channelCount = channels;
    owner.session.productNumber = product;
    dlg = std::make_unique<CRemoteSetupDlg>(CRemoteSetupDlg::Links{&owner}, test::RecordOf(original), 255);
    // OnInitDialog is called by hand before show, and pending events are run so the first page is
    // laid out before any click.
    dlg->OnInitDialog();
    dlg->show();
    QCoreApplication::processEvents();
    return *dlg;
  }
  void Menu(SetupMenu m, int id) {
    // A menu's buttons only exist while the menu is open, so its tab is clicked first when it is
    // closed.
    if (dlg->Menu(m) == nullptr) Click(dlg->Tab(m));
    CSkinTextButton* b = dlg->Menu(m)->Button(id);
    ASSERT_NE(b, nullptr);
    // A hidden button fails here with its id rather than taking a click that does nothing.
    ASSERT_TRUE(b->isVisible()) << id;
    Click(b);
  }
  template <class T>
  T* Page(SetupSlot s) {
    // Gives nullptr when the slot is empty or holds another page type; tests assert on that to
    // check which page is shown.
    return dynamic_cast<T*>(dlg->Slot(s));
  }
  // The control `id` of the page shown in `s`, which must exist.
  template <class T>
  T* At(SetupSlot s, int id) {
    // EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a value;
    // a null result makes the caller's ASSERT stop the case.
    auto* page = dynamic_cast<CSetupPageWnd*>(dlg->Slot(s));
    EXPECT_NE(page, nullptr);
    T* c = page ? page->Control<T>(id) : nullptr;
    EXPECT_NE(c, nullptr) << id;
    return c;
  }
  // Entry `index` of the open pick list.
  void Choose(int index) {
    auto* pick = qobject_cast<CSetupPickListDlg*>(dlg->Slot(SetupSlot::kPickList));
    ASSERT_NE(pick, nullptr);
    ASSERT_LT(index, pick->VisibleLabels());
    Click(pick->Label(index));
    // Picking an entry is expected to close the list as well.
    EXPECT_EQ(dlg->Slot(SetupSlot::kPickList), nullptr);
  }
  // Presses the slider where `value` stands and lets go.
  static void Drag(CSkinSlider* s, int value) {
    // PosToPixel turns the value into an x position; pressing and releasing there without a move
    // stands for a drag that ends at that value.
    const QPoint at(s->PosToPixel(value), s->height() / 2);
    test::Press(s, at);
    test::Release(s, at);
    QCoreApplication::processEvents();
  }
  static void Type(QWidget* w, const std::string& text) {
    for (char c : text) {
      // The key code is the upper-case letter while the text keeps the typed character, e.g. 'x'
      // sends key 'X' with text "x", as a keyboard does.
      const int key = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
      test::KeyDown(w, key, false, QString(QChar(c)));
    }
    QCoreApplication::processEvents();
  }
  static void Paste(CNameEdit* e, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    // Moving the cursor to the end without selecting makes the paste append instead of replacing
    // text.
    e->end(false);
    e->paste();
    QCoreApplication::processEvents();
  }
  // OK: the bytes that changed against the fixture.
  Diff Ok() {
    Click(&dlg->m_btnOK);
    EXPECT_EQ(dlg->result(), IDOK);
    // The record to send is taken after OK, so it holds every edit made on any page.
    return test::ChangedBytes(original, dlg->Exchange().RecordToSend());
  }
  // Answers the next skinned box with OK or Cancel.
  void AnswerBox(bool ok) {
    // The box runs its own modal loop, which blocks the click that opened it, so a timer parented
    // to the dialog polls every 10 ms for the active modal box.
    auto* t = new QTimer(dlg.get());
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, [t, ok] {
      auto* box = qobject_cast<CSkinMessageDlg*>(QApplication::activeModalWidget());
      // No box yet: keep polling.
      if (!box) return;
      ++boxesSeen;
      (ok ? box->m_btnOK : box->m_btnCancel).click();
      // Stopping after one answer keeps a later box from being answered by this timer.
      t->stop();
    });
    t->start();
  }

  test::FakeOwner owner;
  Bytes original;
  std::unique_ptr<CRemoteSetupDlg> dlg;
  // Static so the timer's lambda can count boxes without capturing the fixture; each test that
  // reads it sets it to 0 first.
  static inline int boxesSeen = 0;
};

// ---- Display menu -------------------------------------------------------------------

TEST_F(PageWindows, ColourSlidersMoveTheTickedRowsAndResetTheTickedRowsOfTheTab) {
  Open("display-3-14", 4);
  auto* page = Page<CCameraColorDlg>(SetupSlot::kCameraColor);
  ASSERT_NE(page, nullptr) << "the Display menu opens on the colour page";
  // Sliders are 510 plus the zero-based row, so 514 is row 4, the first row past four channels.
  EXPECT_EQ(page->Control<CSkinSlider>(514), nullptr) << "rows from the channel count on are not built";
  // Hue: rows 1 and 3 ticked; row 2 moves alone, row 1 takes row 3 along.
  Click(page->Control<CSkinCheckBox>(490));
  Click(page->Control<CSkinCheckBox>(492));
  // Row 1 is not ticked and moves alone, giving byte 9 = 70; row 0 then carries row 2, giving
  // bytes 8 and 10 = 30, since hue sits at byte 8 plus the row.
  Drag(page->Control<CSkinSlider>(511), 70);
  Drag(page->Control<CSkinSlider>(510), 30);
  EXPECT_EQ(page->Control<CSkinSlider>(512)->GetPos(), 30);
  EXPECT_EQ(page->Control<CSkinLabel>(808)->Text(), "30");
  Shot(dlg.get(), "page-colour-4.png");
  // Brightness: the ticks are gone; rows 2 and 4 ticked and reset.
  Click(page->Control<CSkinTextButton>(473));
  EXPECT_EQ(page->Control<CSkinCheckBox>(490)->GetCheck(), 0);
  EXPECT_EQ(page->Control<CSkinLabel>(809)->Text(), "4");
  Click(page->Control<CSkinCheckBox>(491));
  Click(page->Control<CSkinCheckBox>(493));
  // Reset on rows 1 and 3 writes 50 to bytes 57 and 59, brightness being byte 56 plus the row.
  Click(page->Control<CSkinTextButton>(482));
  EXPECT_EQ(Ok(), (Diff{{8, 30}, {9, 70}, {10, 30}, {57, 50}, {59, 50}}));
}

TEST_F(PageWindows, NamesWriteOnlyTheRowsTheOperatorEdits) {
  Open("display-3-23", 4);
  Menu(SetupMenu::kDisplay, 452);
  auto* page = Page<CCameraNameDlg>(SetupSlot::kCameraName);
  ASSERT_NE(page, nullptr);
  // Name edits are 530 plus the row, and each row's title sits at byte 88 plus 32 times the row.
  auto edit = [&](int row) { return page->Control<CNameEdit>(530 + row); };
  EXPECT_EQ(edit(0)->text(), "cam one") << "a received title shows as it came";
  EXPECT_EQ(edit(1)->text(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234") << "31 characters show whole";
  EXPECT_EQ(edit(2)->text(), "THIRTY-TWO BYTES TITLE NO ZERO.") << "32 bytes without a zero show 31";
  EXPECT_EQ(edit(4), nullptr);
  Shot(dlg.get(), "page-names-4.png");
  // "cam one" has 7 characters, so the accepted X lands at byte 88 + 7 = 95.
  Type(edit(0), "x,");  // a comma is refused; the letter in capitals
  EXPECT_EQ(edit(0)->text(), "cam oneX");
  Type(edit(1), "Q");   // 31 already: nothing more goes in
  EXPECT_EQ(edit(1)->text().size(), 31);
  // Row 2 starts at byte 152; removing the 31st character writes a zero at 152 + 30 = 182.
  test::KeyDown(edit(2), Qt::Key_Backspace);
  // Paste is filtered like typing: the comma is dropped and letters are raised, giving bytes 184
  // to 187 of row 3.
  Paste(edit(3), "a,b-c");
  EXPECT_EQ(edit(3)->text(), "AB-C");
  EXPECT_EQ(Ok(), (Diff{{95, 'X'}, {182, 0}, {184, 'A'}, {185, 'B'}, {186, '-'}, {187, 'C'}}));
}

TEST_F(PageWindows, SequenceModesDwellsAndTheEventSequence) {
  Open("display-3-14", 8);
  Menu(SetupMenu::kDisplay, 453);
  auto* page = Page<CSequenceDlg>(SetupSlot::kSequence);
  ASSERT_NE(page, nullptr);
  // With eight channels the sixteen-pane button is disabled, yet still lit because the record
  // holds that mode.
  EXPECT_FALSE(page->Control<QWidget>(593)->isEnabled()) << "sixteen panes need more than eight cameras";
  EXPECT_EQ(page->Control<CSkinTextButton>(593)->GetState(), 1) << "the stored mode is lit even so";
  EXPECT_FALSE(page->Control<QWidget>(482)->isVisible()) << "no ETC for model class 4";
  Shot(dlg.get(), "page-sequence-mode-8.png");
  Click(page->Control<CSkinTextButton>(598));  // Off of four panes: nothing
  EXPECT_EQ(page->Control<CSkinTextButton>(591)->GetState(), 0);
  // Pressing four panes drops the light of the stored mode.
  Click(page->Control<CSkinTextButton>(591));  // four panes: groups of four share the first dwell
  EXPECT_EQ(page->Control<CSkinTextButton>(591)->GetState(), 1);
  EXPECT_EQ(page->Control<CSkinTextButton>(593)->GetState(), 0);
  Click(page->Control<CSkinTextButton>(471));
  ASSERT_EQ(page->State().tab, SequenceTab::kDuration);
  EXPECT_TRUE(page->Control<QWidget>(510)->isVisible());
  // Dwell sliders show only for the first camera of each group of four, so 510 and 514 show and
  // 511 does not.
  EXPECT_FALSE(page->Control<QWidget>(511)->isVisible());
  EXPECT_TRUE(page->Control<QWidget>(514)->isVisible());
  Shot(dlg.get(), "page-sequence-duration-8.png");
  // Group 5-8 ticked, then group 1-4 ticked and moved to 63: both groups 60.
  Click(page->Control<CSkinCheckBox>(494));
  Click(page->Control<CSkinCheckBox>(490));
  // Both groups are ticked, so the drag writes all eight dwell bytes, 604 to 611, with the value
  // the slider settles on.
  Drag(page->Control<CSkinSlider>(510), 63);
  EXPECT_EQ(page->Control<CSkinSlider>(510)->GetPos(), 60) << "the slider stands at the stored value";
  EXPECT_EQ(page->Control<CSkinLabel>(825)->Text(), "60" + ResText(5341));
  // Motion: the second tab is On/Off.
  Click(page->Control<CSkinTextButton>(470));
  // The motion mode hides the Duration tab and leaves the event tab.
  Click(page->Control<CSkinTextButton>(595));
  EXPECT_FALSE(page->Control<QWidget>(471)->isVisible());
  Click(page->Control<CSkinTextButton>(472));
  ASSERT_EQ(page->State().tab, SequenceTab::kEvent);
  Shot(dlg.get(), "page-sequence-onoff-8.png");
  // Rows 1 and 6 are ticked: On of row 1 also sets row 6, and On of row 2 sets it alone, giving
  // bytes 621, 626 and 622, i.e. 620 plus the row.
  Click(page->Control<CSkinCheckBox>(491));
  Click(page->Control<CSkinCheckBox>(496));
  Click(page->Control<CSkinTextButton>(551));
  Click(page->Control<CSkinTextButton>(552));
  const Diff changed = Ok();
  Diff expect{{600, 5}, {621, 1}, {622, 1}, {626, 1}};
  for (size_t c = 604; c < 612; ++c) expect[c] = 60;
  EXPECT_EQ(changed, expect);
}

TEST_F(PageWindows, SequenceOfFourCamerasHasNoDurationTabInFourPaneMode) {
  Open("display-3-14", 4);
  Menu(SetupMenu::kDisplay, 453);
  auto* page = Page<CSequenceDlg>(SetupSlot::kSequence);
  ASSERT_NE(page, nullptr);
  // With four channels the eight-pane button is disabled.
  EXPECT_FALSE(page->Control<QWidget>(592)->isEnabled());
  Click(page->Control<CSkinTextButton>(591));
  // Four cameras make a single group, so there is no Duration tab and the page stays on the mode
  // tab.
  Click(page->Control<CSkinTextButton>(471));
  EXPECT_EQ(page->State().tab, SequenceTab::kMode);
  EXPECT_EQ(Ok(), (Diff{{600, 1}}));
}

TEST_F(PageWindows, EtcShowsOutOfListBytesAsADashAndStillOpensItsList) {
  // Product 5 shows the ETC button that product 4 hides.
  Open("display-3-23", 16, 5);
  Menu(SetupMenu::kDisplay, 453);
  auto* seq = Page<CSequenceDlg>(SetupSlot::kSequence);
  ASSERT_NE(seq, nullptr);
  EXPECT_TRUE(seq->Control<QWidget>(472)->isVisible()) << "mode 9 offers the On/Off tab";
  // A stored mode outside the buttons lights none of the seven.
  for (int k = 0; k < 7; ++k) EXPECT_EQ(seq->Control<CSkinTextButton>(590 + k)->GetState(), 0);
  Click(seq->Control<CSkinTextButton>(482));
  auto* etc = Page<CDisplayEtcDlg>(SetupSlot::kDisplayEtc);
  ASSERT_NE(etc, nullptr);
  // The ETC page takes over the slot system, and the sequence page is closed.
  EXPECT_EQ(dlg->Slot(SetupSlot::kSequence), nullptr);
  EXPECT_EQ(etc->Control<CSkinLabel>(791)->Text(), "-");
  EXPECT_EQ(etc->Control<CSkinLabel>(793)->Text(), "-");
  // A label showing "-" for an out-of-list byte still opens its list; the third entry writes 2 to
  // byte 10233.
  Click(etc->Control<CSkinLabel>(793));
  Shot(dlg.get(), "page-etc.png");
  Choose(2);
  EXPECT_EQ(etc->Control<CSkinLabel>(793)->Text(), ResText(5600));
  Click(etc->Control<CSkinTextButton>(482));
  ASSERT_NE(Page<CSequenceDlg>(SetupSlot::kSequence), nullptr) << "Prev goes back to the sequence page";
  EXPECT_EQ(Ok(), (Diff{{10233, 2}}));
}

TEST_F(PageWindows, CameraStatusAsksBeforeClearingAndCancelChangesNothing) {
  Open("display-3-14", 8);
  Menu(SetupMenu::kDisplay, 455);
  auto* page = Page<CCameraStatusDlg>(SetupSlot::kCameraStatus);
  ASSERT_NE(page, nullptr);
  // Labels are 806 plus the zero-based camera and their state bytes are 10172 plus it, so 809 is
  // camera 4 at byte 10175.
  EXPECT_EQ(page->Control<CSkinLabel>(809)->Text(), ResText(6040)) << "state 7 shows in use";
  EXPECT_EQ(page->Control<CSkinLabel>(807)->Text(), ResText(6041));
  Shot(dlg.get(), "page-status-8.png");
  // Camera 3 has rates and audio: Cancel leaves everything.
  boxesSeen = 0;
  AnswerBox(false);
  Click(page->Control<CSkinLabel>(808));
  Choose(0);
  // Exactly one question was shown, and Cancel left the label as it was.
  EXPECT_EQ(boxesSeen, 1);
  EXPECT_EQ(page->Control<CSkinLabel>(808)->Text(), ResText(6040));
  // Camera 2 has none: no question. Camera 4 (state 7) back to in use.
  Click(page->Control<CSkinLabel>(807));
  Choose(0);
  Click(page->Control<CSkinLabel>(809));
  Choose(1);
  // Neither choice raised a question, so the count is still 1.
  EXPECT_EQ(boxesSeen, 1);
  // OK on the question: camera 3's state and its twelve grid bytes.
  AnswerBox(true);
  Click(page->Control<CSkinLabel>(808));
  Choose(0);
  EXPECT_EQ(boxesSeen, 2);
  // Clearing camera 3 writes byte 10174 and zeroes its twelve grid bytes; camera 4's back to in
  // use is byte 10175.
  EXPECT_EQ(Ok(), (Diff{{10174, 0}, {10175, 1}, {658, 0}, {674, 0}, {690, 0}, {706, 0}, {722, 0}, {738, 0},
                        {2354, 0}, {2370, 0}, {2554, 0}, {2570, 0}, {2618, 0}, {2634, 0}}));
}

TEST_F(PageWindows, EveryDisplayPageScreenshotAtSixteenChannels) {
  Open("display-3-21", 16, 5);
  // Every Display button is visited in turn; just visiting must leave the record unchanged.
  for (int id : {450, 451, 452, 453, 454, 455}) {
    Menu(SetupMenu::kDisplay, id);
    Shot(dlg.get(), ("page-display-" + std::to_string(id) + "-16.png").c_str());
  }
  EXPECT_TRUE(Ok().empty()) << "visiting every page writes nothing";
}

// ---- Event menu ---------------------------------------------------------------------

TEST_F(PageWindows, MailTextsOptionAndTheTestMailWithUnsavedEdits) {
  Open("event-3-19");
  Menu(SetupMenu::kEvent, 450);
  auto* page = Page<CMailSetupDlg>(SetupSlot::kMailSetup);
  ASSERT_NE(page, nullptr);
  // 128 bytes without a zero show as 127 characters.
  EXPECT_EQ(page->Control<CNameEdit>(531)->text().size(), 127) << "128 bytes without a zero show 127";
  EXPECT_EQ(page->Control<CSkinLabel>(795)->Text(), "-") << "option 5 is no entry";
  EXPECT_TRUE(page->Control<QWidget>(480)->isVisible()) << "Change from 3.19";
  Shot(dlg.get(), "page-mail.png");
  Type(page->Control<CNameEdit>(532), "a");
  // The test mail is sent from the record as it stands, edits included, and is not saved.
  Click(page->Control<CSkinTextButton>(482));
  ASSERT_EQ(owner.sender.sent.size(), 1u);
  const Bytes& mail = owner.sender.sent[0];
  // 16 header bytes followed by record bytes 3512 to 4027, 516 bytes, 532 in all.
  ASSERT_EQ(mail.size(), 532u);
  EXPECT_EQ(Bytes(mail.begin(), mail.begin() + 16),
            (Bytes{0x00, 0x00, 0xA9, 0x80, 0x00, 0x00, 0x02, 0x04, 0, 0, 0, 0, 0, 0, 0, 0}));
  Bytes stretch(original.begin() + 3512, original.begin() + 4028);
  // The typed 'a' is at offset 256 of the stretch, i.e. record byte 3512 + 256 = 3768, which OK
  // also writes.
  stretch[256] = 'a';
  EXPECT_EQ(Bytes(mail.begin() + 16, mail.end()), stretch) << "the record as it stands, the edit included";
  // Logged out: nothing goes.
  owner.session.loggedIn = false;
  // Logged out, the button sends nothing more.
  Click(page->Control<CSkinTextButton>(482));
  EXPECT_EQ(owner.sender.sent.size(), 1u);
  Click(page->Control<CSkinLabel>(795));
  // The option byte is 4024; the second entry writes 1.
  Choose(1);
  EXPECT_EQ(page->Control<CSkinLabel>(795)->Text(), ResText(5201));
  EXPECT_EQ(Ok(), (Diff{{3768, 'a'}, {4024, 1}}));
}

TEST_F(PageWindows, MailTimesLaidOutByTheOptionWhenChangeIsPressed) {
  // For each mail option, the times page it leads to must build exactly the listed controls among
  // 790 to 796.
  struct Case {
    int option;
    std::vector<int> shown;
  } cases[] = {{0, {790, 791, 792, 793}}, {1, {794}}, {2, {795, 796}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    Open("event-3-19");
    Menu(SetupMenu::kEvent, 450);
    auto* mail = Page<CMailSetupDlg>(SetupSlot::kMailSetup);
    ASSERT_NE(mail, nullptr);
    Click(mail->Control<CSkinLabel>(795));
    Choose(c.option);
    Click(mail->Control<CSkinTextButton>(480));
    auto* times = Page<CMailChangeDlg>(SetupSlot::kMailChange);
    ASSERT_NE(times, nullptr);
    EXPECT_EQ(times->Mode(), c.option);
    for (int id = 790; id <= 796; ++id) {
      const bool shown = std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end();
      EXPECT_EQ(times->Control<QWidget>(id) != nullptr, shown) << id;
    }
    Shot(dlg.get(), ("page-mail-times-" + std::to_string(c.option) + ".png").c_str());
    // Reset before the next Open so the new dialog is not made while the old one still exists.
    dlg.reset();
  }
}

TEST_F(PageWindows, MailTimeFromTheSliderBoxAndTheWeekdayList) {
  Open("event-3-19");
  Menu(SetupMenu::kEvent, 450);
  Click(Page<CMailSetupDlg>(SetupSlot::kMailSetup)->Control<CSkinLabel>(795));
  Choose(0);
  Click(Page<CMailSetupDlg>(SetupSlot::kMailSetup)->Control<CSkinTextButton>(480));
  auto* times = Page<CMailChangeDlg>(SetupSlot::kMailChange);
  ASSERT_NE(times, nullptr);
  EXPECT_EQ(times->Control<CSkinLabel>(793)->Text(), "23 : 59 : 59");
  Click(times->Control<CSkinLabel>(793));
  auto* box = qobject_cast<CSetupSliderDlg*>(dlg->Slot(SetupSlot::kSlider));
  ASSERT_NE(box, nullptr);
  // Slider positions are set directly: 7, 5 and 0 go to the three parts of the time, which later
  // show as "07 : 05 : 00" and are written to bytes 10195 to 10197.
  box->OnSliderMove(0, 7);
  box->OnSliderMove(1, 5);
  box->OnSliderMove(2, 0);
  Shot(dlg.get(), "page-mail-times-slider.png");
  // Hovering over the page closes the box, and only then are its values delivered to the label.
  test::Hover(times, QPoint(200, 300));  // the mouse over the page closes the box, which delivers
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg->Slot(SetupSlot::kSlider), nullptr);
  EXPECT_EQ(times->Control<CSkinLabel>(793)->Text(), "07 : 05 : 00");
  // Back, weekly, Change again: the weekday shows "-" (9) until chosen.
  Click(times->Control<CSkinTextButton>(482));
  auto* mail = Page<CMailSetupDlg>(SetupSlot::kMailSetup);
  ASSERT_NE(mail, nullptr);
  Click(mail->Control<CSkinLabel>(795));
  Choose(2);
  Click(mail->Control<CSkinTextButton>(480));
  times = Page<CMailChangeDlg>(SetupSlot::kMailChange);
  ASSERT_NE(times, nullptr);
  // The weekday byte holds 9 in this fixture, which lies outside the list and so shows as "-".
  EXPECT_EQ(times->Control<CSkinLabel>(795)->Text(), "-");
  Click(times->Control<CSkinLabel>(795));
  // The fourth entry writes 3 to byte 10201; the weekly option writes 2 to byte 4024.
  Choose(3);
  EXPECT_EQ(times->Control<CSkinLabel>(795)->Text(), ResText(5316));
  EXPECT_EQ(Ok(), (Diff{{4024, 2}, {10195, 7}, {10196, 5}, {10197, 0}, {10201, 3}}));
}

TEST_F(PageWindows, EventActionLinesByPageAndVersion) {
  // Per fixture: the Event menu button, the page's slot, the y of each action line in order, and
  // whether the attach button exists.
  struct Case {
    const char* fixture;
    int button;  // Event menu button
    SetupSlot slot;
    std::vector<int> ys;
    bool attach;
  } cases[] = {
      {"event-3-17", 453, SetupSlot::kEventAction3, {6, 29, 52, 75, 98, 121, 144, 167, 190}, false},
      {"event-3-4", 453, SetupSlot::kEventAction3, {6, 29, 52, 75, 98, 121, 144}, false},
      {"event-2-5", 452, SetupSlot::kEventAction2, {6, 29, 52, 75, 98}, false},
      {"event-3-18", 451, SetupSlot::kEventAction1, {6, 29, 52, 75, 98, 121}, false},
      {"event-3-19", 451, SetupSlot::kEventAction1, {6, 29, 52, 75, 98, 121}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    Open(c.fixture);
    Menu(SetupMenu::kEvent, c.button);
    auto* page = Page<CEventActionDlg>(c.slot);
    ASSERT_NE(page, nullptr);
    std::vector<int> ys;
    for (const EventLinePlace& p : page->Lines()) ys.push_back(p.y);
    // Lines are placed 23 apart from y 6, and their number depends on the record's version.
    EXPECT_EQ(ys, c.ys);
    // Only the 3.19 fixture has the attach button, 482.
    EXPECT_EQ(page->Control<QWidget>(482) != nullptr, c.attach);
    Shot(dlg.get(), (std::string("page-event-") + c.fixture + ".png").c_str());
    // Opening a page is expected to write nothing.
    EXPECT_TRUE(Ok().empty()) << "opening writes nothing";
    dlg.reset();
  }
}

TEST_F(PageWindows, EventActionsDurationsOptionAndAttachedImages) {
  Open("event-3-19", 8);
  // Second type: row 0 holds 2 (Off lit), On writes 1; "90" stores 90.
  Menu(SetupMenu::kEvent, 452);
  auto* second = Page<CEventActionDlg>(SetupSlot::kEventAction2);
  ASSERT_NE(second, nullptr);
  // Row 0 holds 2, which lights Off.
  EXPECT_EQ(second->Control<CSkinTextButton>(570)->GetState(), 1);
  EXPECT_EQ(second->Control<CSkinLabel>(795)->Text(), "90");
  Click(second->Control<CSkinTextButton>(550));
  Click(second->Control<CSkinLabel>(795));
  Choose(0);
  EXPECT_EQ(second->Control<CSkinLabel>(795)->Text(), "5");
  // Third type: a duration of 3,000,000,000 shows unsigned; option 5 shows "-".
  Menu(SetupMenu::kEvent, 453);
  auto* third = Page<CEventActionDlg>(SetupSlot::kEventAction3);
  ASSERT_NE(third, nullptr);
  // A duration of three billion shows unsigned.
  EXPECT_EQ(third->Control<CSkinLabel>(795)->Text(), "3000000000");
  EXPECT_EQ(third->Control<CSkinLabel>(801)->Text(), "-");
  Click(third->Control<CSkinLabel>(795));
  Choose(4);
  Click(third->Control<CSkinLabel>(801));
  Choose(2);
  // Button 575 sets row 5 to Off.
  Click(third->Control<CSkinTextButton>(575));  // row 5 Off
  // First type, Attach Image: rows 1 and 3 ticked, On of row 3 and of row 2.
  Menu(SetupMenu::kEvent, 451);
  // Attach Image is reached through button 482 of the first event page.
  Click(Page<CEventActionDlg>(SetupSlot::kEventAction1)->Control<CSkinTextButton>(482));
  auto* attach = Page<CAttachImageDlg>(SetupSlot::kAttachImage);
  ASSERT_NE(attach, nullptr);
  // Boxes are 490 plus the row, so 498 would be row 8, past eight cameras.
  EXPECT_EQ(attach->Control<QWidget>(498), nullptr) << "eight cameras";
  Click(attach->Control<CSkinCheckBox>(491));
  Click(attach->Control<CSkinCheckBox>(493));
  // Rows 1 and 3 are ticked: On of row 3 takes row 1 along, and On of row 2 is set alone.
  Click(attach->Control<CSkinTextButton>(553));
  Click(attach->Control<CSkinTextButton>(552));
  Shot(dlg.get(), "page-attach-8.png");
  // Prev returns to the first event page, and the edits made on all three pages are still kept.
  Click(attach->Control<CSkinTextButton>(482));
  ASSERT_NE(Page<CEventActionDlg>(SetupSlot::kEventAction1), nullptr) << "Prev goes back";
  EXPECT_EQ(Ok(), (Diff{{4032, 1}, {4463, 5}, {4464, 0}, {4465, 0}, {4466, 0}, {4467, 90}, {5420, 0}, {5423, 2},
                        {10209, 1}, {10210, 1}}));
}

// A record that ends before some of a page's rows: the rows past its end
// look disabled, open nothing and take no click, while the rows before it
// still work; OK sends back only what was held.
TEST_F(PageWindows, RowsPastAShortRecordsEndLookDisabledAndTakeNoClick) {
  // Each case cuts a fixture short and names a control that lies past the end of the record and
  // one that lies before it.
  struct Case {
    const char* name;
    const char* fixture;
    size_t length;
    SetupMenu menu;
    int button;
    int via;  // a button of the first event page that opens the page under test, or 0
    SetupSlot slot;
    int past, held;  // a control past the end, and one of a row before it (0: none)
  };
  const Case cases[] = {
      {"colour: the hue of cameras 2-7", "display-3-14", 10, SetupMenu::kDisplay, 450, 0, SetupSlot::kCameraColor,
       510 + 2, 510 + 1},
      {"sequence: the mode", "display-3-14", 600, SetupMenu::kDisplay, 453, 0, SetupSlot::kSequence, 590, 0},
      {"names: cameras 3-7", "display-3-14", 88 + 32 * 3, SetupMenu::kDisplay, 452, 0, SetupSlot::kCameraName,
       530 + 3, 530 + 2},
      {"camera status: cameras 4-7", "display-3-14", 10176, SetupMenu::kDisplay, 455, 0, SetupSlot::kCameraStatus,
       806 + 4, 806 + 3},
      {"camera status: their check boxes", "display-3-14", 10176, SetupMenu::kDisplay, 455, 0,
       SetupSlot::kCameraStatus, 490 + 4, 490 + 3},
      {"third event type: the option", "event-3-19", 5423, SetupMenu::kEvent, 453, 0, SetupSlot::kEventAction3, 801,
       795},
      {"attached images: cameras 4-7", "event-3-19", 10212, SetupMenu::kEvent, 451, 482, SetupSlot::kAttachImage,
       554, 553},
      {"attached images: an Off", "event-3-19", 10212, SetupMenu::kEvent, 451, 482, SetupSlot::kAttachImage, 575,
       573},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case opens with eight channels and product 4.
    Open(c.fixture, 8, 4, c.length);
    Menu(c.menu, c.button);
    // Some pages are only reached through a button of the first event page.
    if (c.via) {
      auto* from = dynamic_cast<CSetupPageWnd*>(dlg->Slot(SetupSlot::kEventAction1));
      ASSERT_NE(from, nullptr);
      Click(from->Control(c.via));
    }
    QWidget* past = At<QWidget>(c.slot, c.past);
    ASSERT_TRUE(past);
    EXPECT_FALSE(past->isEnabled());
    if (c.held) {
      QWidget* held = At<QWidget>(c.slot, c.held);
      ASSERT_TRUE(held);
      EXPECT_TRUE(held->isEnabled());
    }
    // A skinned button must show disabled both before and after the click, so the click did not
    // change its state.
    if (auto* b = qobject_cast<CSkinButton*>(past)) EXPECT_EQ(b->GetState(), CSkinButton::kDisabled);
    Click(past);
    EXPECT_EQ(dlg->Slot(SetupSlot::kPickList), nullptr) << "a pick list opened";
    if (auto* b = qobject_cast<CSkinButton*>(past)) EXPECT_EQ(b->GetState(), CSkinButton::kDisabled);
    // Nothing held is changed, so OK sends back what was received.
    EXPECT_EQ(Ok(), Diff{});
  }
}

}  // namespace
}  // namespace vidarc
