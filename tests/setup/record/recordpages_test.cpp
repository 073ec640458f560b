// The Rec menu's pages driven through the setup frame offscreen, as an
// operator works them: each test opens the frame on a record, edits with
// mouse events on the pages' controls, presses OK and compares the bytes the
// frame gives to send with the record it was given. The last tests take the
// record from the simulated recorder, send the update back and log in again.
// Set VIDARC_SCREENSHOT_DIR to keep pictures of the pages.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QApplication>

#include "configfixtures.h"
#include "fakes/session.h"
#include "pump.h"
#include "rawclient.h"
#include "recorder_sim.h"
#include "setup/frame/setupwindows.h"
#include "setup/record/recordpages.h"
#include "setup/record/recordviews.h"
#include "ui/skinbutton.h"
#include "ui/skincheck.h"
#include "ui/skinedit.h"
#include "ui/skinlabel.h"
#include "ui/skinslider.h"
#include "setup/frametest.h"
#include "uitest.h"
#include "util/bytes.h"

namespace vidarc {
namespace {

using test::Bytes;
using test::Drag;
using test::Press;
using test::Release;
using test::Shot;
using Changes = std::map<size_t, uint8_t>;

// The main window as the frame sees it: no connection unless a test gives one.
using test::FakeOwner;

// An owner that also grabs pictures: a fixed 704 x 472 picture of one
// colour for every camera.
class GrabbingOwner : public FakeOwner, public IChannelStills {
 public:
  bool GrabChannelImage(CMotionAreaCtrl* grid, int channel) override {
    grabs.push_back(channel);
    std::vector<uint8_t> pixels(size_t(704) * 472 * 3, 0x40);
    if (!grid->SetPicture(pixels.data(), 0, 704, 472)) return false;
    grid->m_bPictureReady = 1;
    return true;
  }
  std::vector<int> grabs;
};

void Click(QWidget* w, QPoint at = QPoint(5, 5)) {
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->isVisible());
  Press(w, at);
  Release(w, at);
  QCoreApplication::processEvents();
}

// Drags a slider's thumb to `position` with the mouse (to the first pixel
// that reads as it: the thumb's pixel of a position may read one below),
// then lets the posted moves arrive.
void DragSlider(CSkinSlider* s, int position) {
  ASSERT_NE(s, nullptr);
  const int y = s->height() / 2;
  int x = s->PosToPixel(position);
  while (s->PixelToPos(x) < position && x < s->PosToPixel(position) + 8) ++x;
  Press(s, QPoint(s->PosToPixel(s->GetPos()), y));
  Drag(s, QPoint(x, y));
  Release(s, QPoint(x, y));
  QCoreApplication::processEvents();
}

// A band (or a click when from == to) on a grid control.
void Band(QWidget* grid, QPoint from, QPoint to) {
  Press(grid, from);
  if (from != to) Drag(grid, to);
  Release(grid, to);
  QCoreApplication::processEvents();
}

std::vector<std::vector<CopyErrorLine>> g_boxes;
void RecordBox(QWidget*, const std::vector<CopyErrorLine>& lines) { g_boxes.push_back(lines); }

class RecordPages : public ::testing::Test {
 public:
  void SetUp() override {
    g_boxes.clear();
    SetCopyErrorBox(&RecordBox);
    owner.session.productNumber = 0;  // model class 0
  }
  void TearDown() override {
    dlg.reset();
    SetCopyErrorBox(nullptr);
  }

  CRemoteSetupDlg& Open(const Bytes& record) {
    original = record;
    dlg.reset();
    dlg = std::make_unique<CRemoteSetupDlg>(CRemoteSetupDlg::Links{&owner}, test::RecordOf(record), 230);
    dlg->AddPageSource(RecordPageSource());
    dlg->OnInitDialog();
    dlg->show();
    dlg->OnRecTab();
    QCoreApplication::processEvents();
    return *dlg;
  }
  void Menu(int id) {
    CSetupMenuDlg* menu = dlg->Menu(SetupMenu::kRec);
    ASSERT_NE(menu, nullptr);
    Click(menu->Button(id));
  }
  template <class T>
  T* Page(SetupSlot s) {
    return dynamic_cast<T*>(dlg->Slot(s));
  }
  // OK, and what it changed against the record the frame was opened on.
  Changes Ok() {
    Click(&dlg->m_btnOK);
    EXPECT_TRUE(testutil::Pump([&] { return !dlg->isVisible(); }));
    EXPECT_EQ(dlg->result(), IDOK);
    return test::ChangedBytes(original, dlg->Exchange().RecordToSend());
  }

  FakeOwner owner;
  Bytes original;
  std::unique_ptr<CRemoteSetupDlg> dlg;
};

void Expect(Changes& want, size_t first, size_t count, uint8_t value) {
  for (size_t i = 0; i < count; ++i) want[first + i] = value;
}

// ---- Grid pages ----------------------------------------------------------------

TEST_F(RecordPages, RateTabClearsAnIdleCameraAndADragToZeroTakesTheGroupsAudio) {
  Open(test::FixtureBytes("record-3-14-idle"));
  Menu(455);
  auto* page = Page<CRecGridDlg>(SetupSlot::kRecGrid4);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->geometry(), QRect(197, 83, 403, 417));
  EXPECT_EQ(page->TabButton(0)->GetState(), 1) << "3.14 opens on the Resolution tab";
  EXPECT_TRUE(page->ResolutionButton(0, 0)->isVisible());
  EXPECT_EQ(page->ResolutionButton(8, 2)->GetState(), 1);
  EXPECT_EQ(page->ResolutionButton(12, 0)->GetState(), 1) << "a code above 2 lights 4CIF";

  Click(page->TabButton(1));
  EXPECT_FALSE(page->ResolutionButton(0, 0)->isVisible());
  ASSERT_TRUE(page->Slider(0)->isVisible());
  EXPECT_EQ(page->Slider(0)->GetRangeMax(), 30);
  EXPECT_EQ(page->Slider(5)->GetPos(), 10);
  EXPECT_EQ(page->ValueLabel(5)->Text(), "10 fps");
  EXPECT_FALSE(page->Slider(3)->isEnabled()) << "camera 4 is not in use";
  EXPECT_FALSE(page->Check(3)->isEnabled());
  EXPECT_EQ(page->Slider(3)->GetPos(), 0);

  for (int r : {0, 1, 2}) Click(page->Check(r));
  Click(page->Check(3));
  EXPECT_EQ(page->Check(3)->GetCheck(), 0) << "a disabled box takes no tick";
  DragSlider(page->Slider(0), 0);
  for (int r : {0, 1, 2}) EXPECT_EQ(page->Slider(r)->GetPos(), 0) << r;
  EXPECT_EQ(page->Slider(4)->GetPos(), 10);
  EXPECT_EQ(page->ValueLabel(1)->Text(), "0 fps") << "page 167 reads fps while dragging";
  Shot(dlg.get(), "record-grid-rate.png");

  Click(page->TabButton(2));
  for (int r : {0, 1, 2, 3}) EXPECT_FALSE(page->OnButton(r)->IsButtonEnabled()) << r;
  EXPECT_TRUE(page->OnButton(4)->IsButtonEnabled());

  Changes want;
  Expect(want, 2552, 4, 0);  // three dragged to 0 and the idle camera
  Expect(want, 2568, 4, 0);  // and their audio
  EXPECT_EQ(Ok(), want);
}

TEST_F(RecordPages, DaysTabAndTheOnOffTabOfTheSixthPage) {
  Open(test::FixtureBytes("record-3-14-idle"));
  Menu(456);
  auto* page = Page<CRecGridDlg>(SetupSlot::kRecGrid5);
  ASSERT_NE(page, nullptr);
  Click(page->TabButton(3));
  EXPECT_FALSE(page->AllCheckButton()->isVisible());
  EXPECT_FALSE(page->ReturnAllButton()->isVisible());
  EXPECT_TRUE(page->CopyCamButton()->isVisible());
  ASSERT_TRUE(page->DaysSlider()->isVisible());
  EXPECT_EQ(page->DaysSlider()->GetPos(), 45);
  DragSlider(page->DaysSlider(), 90);
  EXPECT_EQ(page->DaysSlider()->GetPos(), 90);
  EXPECT_EQ(page->DaysValue()->Text(), "90 Days");
  Shot(dlg.get(), "record-grid-days.png");

  Click(page->TabButton(1));
  EXPECT_TRUE(page->AllCheckButton()->isVisible());
  EXPECT_FALSE(page->DaysSlider()->isVisible());
  EXPECT_FALSE(page->OnButton(3)->IsButtonEnabled()) << "camera 4 is not in use";
  Click(page->OffButton(2));
  EXPECT_EQ(page->OffButton(2)->GetState(), 1);
  EXPECT_EQ(Ok(), (Changes{{2648, 90}, {2618, 0}, {2619, 0}, {2634, 0}, {2635, 0}}));
}

TEST_F(RecordPages, VersionOneOpensOnTheRateTabWithinTheOldTotal) {
  owner.session.productNumber = 1;  // model class 1
  owner.session.channelCount = 4;
  Open(test::FixtureBytes("record-1x-pal"));
  Menu(451);
  auto* page = Page<CRecGridDlg>(SetupSlot::kRecGrid0);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->TabButton(0)->IsButtonEnabled());
  EXPECT_EQ(page->TabButton(1)->GetState(), 1);
  EXPECT_EQ(page->Slider(0)->GetRangeMax(), 25);
  EXPECT_FALSE(page->Slider(4)->isVisible()) << "four channels";
  Click(page->TabButton(0));
  EXPECT_EQ(page->TabButton(1)->GetState(), 1) << "no Resolution tab before 2.0";
  DragSlider(page->Slider(0), 20);
  EXPECT_EQ(page->Slider(0)->GetPos(), 12) << "snapped to a PAL step";
  DragSlider(page->Slider(2), 25);
  EXPECT_EQ(Ok(), (Changes{{658, 25}}));
}

// ---- Copy camera settings --------------------------------------------------------

TEST_F(RecordPages, CopyCamCopiesTheSourceAndReopensTheGridPage) {
  Open(test::FixtureBytes("record-2-2"));
  Menu(451);
  auto* grid = Page<CRecGridDlg>(SetupSlot::kRecGrid0);
  ASSERT_NE(grid, nullptr);
  // Camera 1 to CIF: what is left of the budget gives it 30.
  Click(grid->ResolutionButton(0, 2));
  Click(grid->CopyCamButton());
  auto* copy = Page<CCopyCamDlg>(SetupSlot::kCopyCam);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(dlg->Slot(SetupSlot::kRecGrid0), nullptr);
  EXPECT_EQ(copy->SourceRadio(0)->GetCheck(), 1);
  Click(copy->SaveButton());
  EXPECT_EQ(Page<CCopyCamDlg>(SetupSlot::kCopyCam), copy) << "no target: the dialog stays";
  Click(copy->TargetCheck(5));
  Shot(dlg.get(), "record-copy-cam.png");
  Click(copy->SaveButton());
  testutil::Pump([&] { return Page<CRecGridDlg>(SetupSlot::kRecGrid0) != nullptr; });
  grid = Page<CRecGridDlg>(SetupSlot::kRecGrid0);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->ResolutionButton(5, 2)->GetState(), 1);
  EXPECT_TRUE(g_boxes.empty());
  // 14 x 2 x 15 + 2 x 30 = 480: within the total.
  EXPECT_EQ(Ok(), (Changes{{4044, 2}, {656, 30}, {4049, 2}, {661, 30}}));
}

TEST_F(RecordPages, ARefusedCopyShowsTheBoxAndWritesNothing) {
  Open(test::FixtureBytes("record-3-14-idle"));
  Menu(451);
  Click(Page<CRecGridDlg>(SetupSlot::kRecGrid0)->CopyCamButton());
  auto* copy = Page<CCopyCamDlg>(SetupSlot::kCopyCam);
  ASSERT_NE(copy, nullptr);
  Click(copy->SourceRadio(2));
  QCoreApplication::processEvents();
  EXPECT_EQ(copy->Model().Source(), 2);
  Click(copy->TargetCheck(1));
  Click(copy->SaveButton());
  // Camera 4 is not in use yet keeps a rate on this page.
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], (std::vector<CopyErrorLine>{{6126, false}, {6127, false}}));
  EXPECT_EQ(Page<CCopyCamDlg>(SetupSlot::kCopyCam), copy);
  Click(copy->CancelButton());
  testutil::Pump([&] { return Page<CRecGridDlg>(SetupSlot::kRecGrid0) != nullptr; });
  EXPECT_NE(Page<CRecGridDlg>(SetupSlot::kRecGrid0), nullptr);
  EXPECT_EQ(Ok(), Changes{});
}

// ---- More page ---------------------------------------------------------------------

TEST_F(RecordPages, MorePageStoresTypedNumbersOnCameraSwitchAndOk) {
  Open(test::FixtureBytes("record-3-8"));
  Menu(452);
  auto* grid = Page<CRecGridDlg>(SetupSlot::kRecGrid1);
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(grid->ExtraButton(), nullptr);
  Click(grid->ExtraButton());
  auto* more = Page<CRecMoreDlg>(SetupSlot::kRecMore);
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->Edit(0)->text(), "10");
  EXPECT_EQ(more->Edit(1)->text(), "999");
  EXPECT_EQ(more->CameraButton(0)->GetState(), 1);

  // Typed on camera 1 and left by a camera button: stored for camera 1.
  more->Edit(0)->setFocus();
  more->Edit(0)->clear();
  more->Edit(0)->insert("66000");
  Click(more->CameraButton(2));
  EXPECT_EQ(more->CameraButton(2)->GetState(), 1);
  EXPECT_EQ(more->Edit(0)->text(), "0");

  // A camera choice through the pick list.
  Click(more->Label(0));
  auto* pick = qobject_cast<CSetupPickListDlg*>(dlg->Slot(SetupSlot::kPickList));
  ASSERT_NE(pick, nullptr);
  EXPECT_EQ(pick->Layout().count, 17);
  Click(pick->Label(3));
  EXPECT_EQ(more->Label(0)->Text(), "Channel 3");

  // Typed and still focused when OK is pressed.
  more->Edit(1)->setFocus();
  more->Edit(1)->clear();
  more->Edit(1)->insert("42");
  Shot(dlg.get(), "record-more.png");
  EXPECT_EQ(Ok(), (Changes{{5261, 1}, {5140, 3}, {5279, 42}}));
}

// ---- Motion region and schedule pages ------------------------------------------------

TEST_F(RecordPages, ScheduleBandsAndClicksWriteTheirHours) {
  Open(test::FixtureBytes("motion-ntsc"));
  Menu(454);
  Click(Page<CRecGridDlg>(SetupSlot::kRecGrid3)->ExtraButton());
  auto* week = Page<CRecScheduleDlg>(SetupSlot::kRecSchedule);
  ASSERT_NE(week, nullptr);
  EXPECT_EQ(week->Grid()->geometry(), QRect(53, 30, 350, 360));
  EXPECT_EQ(week->DayLabel(0)->Text(), "Sun");
  // Columns 1 and 2, rows 8 and 9; then the third column's eleventh row.
  Press(week->Grid(), QPoint(140, 140));
  Drag(week->Grid(), QPoint(60, 125));
  ASSERT_NE(week->Grid()->Band(), nullptr);
  EXPECT_TRUE(week->Grid()->Band()->isVisible());
  EXPECT_EQ(week->Grid()->Band()->geometry(), QRect(QPoint(60, 125), QPoint(140, 140)));
  Release(week->Grid(), QPoint(60, 125));
  EXPECT_FALSE(week->Grid()->Band()->isVisible());
  Band(week->Grid(), QPoint(110, 155), QPoint(110, 155));
  Shot(dlg.get(), "record-schedule.png");
  Click(week->PrevButton());
  EXPECT_NE(Page<CRecGridDlg>(SetupSlot::kRecGrid3), nullptr);
  EXPECT_EQ(Ok(), (Changes{{2400, 1}, {2417, 1}, {2440, 1}, {2441, 1}, {2442, 1}}));
}

// A record that ends inside the week or inside a camera's region: what it
// does not hold whole looks disabled and takes no click.
TEST_F(RecordPages, ScheduleAndRegionsPastAShortRecordsEndTakeNoClick) {
  Bytes record = test::FixtureBytes("motion-ntsc");
  record.resize(2384 + 100);  // the week (2384-2551) cut inside its fifth day
  Open(record);
  Menu(454);
  Click(Page<CRecGridDlg>(SetupSlot::kRecGrid3)->ExtraButton());
  auto* week = Page<CRecScheduleDlg>(SetupSlot::kRecSchedule);
  ASSERT_NE(week, nullptr);
  EXPECT_FALSE(week->Grid()->isEnabled());
  Band(week->Grid(), QPoint(110, 155), QPoint(110, 155));
  // Opening writes the fixture's stray hour as 1; the click writes nothing.
  EXPECT_EQ(Ok(), (Changes{{2400, 1}}));

  record = test::FixtureBytes("motion-ntsc");
  record.resize(768 + 99 * 2);  // the regions of cameras 0 and 1
  Open(record);
  Menu(453);
  Click(Page<CRecGridDlg>(SetupSlot::kRecGrid2)->ExtraButton());
  auto* region = Page<CMotionRegionDlg>(SetupSlot::kMotionRegion);
  ASSERT_NE(region, nullptr);
  EXPECT_TRUE(region->CameraButton(1)->IsButtonEnabled());
  EXPECT_FALSE(region->CameraButton(2)->IsButtonEnabled());
  EXPECT_TRUE(region->Grid()->isEnabled());
  Click(region->CameraButton(2));
  EXPECT_EQ(region->CameraButton(2)->GetState(), CSkinButton::kDisabled);
  EXPECT_EQ(region->CameraButton(0)->GetState(), 1) << "camera 0 stays shown";
  EXPECT_EQ(Ok(), Changes{});
}

TEST_F(RecordPages, ScheduleAllCheckAndReturnAllKeepToTheWeek) {
  const Bytes record = test::FixtureBytes("motion-pal");
  for (bool all : {true, false}) {
    Open(record);
    Menu(454);
    Click(Page<CRecGridDlg>(SetupSlot::kRecGrid3)->ExtraButton());
    auto* week = Page<CRecScheduleDlg>(SetupSlot::kRecSchedule);
    ASSERT_NE(week, nullptr);
    Click(all ? week->AllCheckButton() : week->ReturnAllButton());
    const Changes got = Ok();
    for (size_t i = 2384; i < 2552; ++i) {
      const uint8_t want = all ? 1 : 0;
      if (record[i] != want) {
        EXPECT_EQ(got.count(i), 1u) << i;
      }
    }
    EXPECT_EQ(got.count(2383), 0u);
    EXPECT_EQ(got.count(2552), 0u);
    EXPECT_EQ(got.size(), all ? 167u : 1u);
  }
}

TEST_F(RecordPages, MotionRegionEditsTheCameraShownOverItsPicture) {
  GrabbingOwner grabbing;
  grabbing.session.productNumber = 0;
  original = test::FixtureBytes("motion-ntsc");
  dlg = std::make_unique<CRemoteSetupDlg>(CRemoteSetupDlg::Links{&grabbing, &grabbing}, test::RecordOf(original), 230);
  dlg->AddPageSource(RecordPageSource());
  dlg->OnInitDialog();
  dlg->show();
  dlg->OnRecTab();
  Menu(453);
  Click(Page<CRecGridDlg>(SetupSlot::kRecGrid2)->ExtraButton());
  auto* region = Page<CMotionRegionDlg>(SetupSlot::kMotionRegion);
  ASSERT_NE(region, nullptr);
  EXPECT_TRUE(region->TimerRunning());
  EXPECT_EQ(region->Grid()->geometry(), QRect(21, 72, 363, 288));
  EXPECT_EQ(region->Grid()->CellList().Count(), 88u) << "NTSC: 8 rows of 11";
  ASSERT_FALSE(grabbing.grabs.empty());
  EXPECT_EQ(grabbing.grabs.front(), 0);
  EXPECT_EQ(region->Grid()->m_bPictureReady, 1);
  const size_t before = grabbing.grabs.size();
  EXPECT_TRUE(testutil::Pump([&] { return grabbing.grabs.size() >= before + 2; }))
      << "the picture is grabbed again ten times a second";

  Click(region->CameraButton(3));
  EXPECT_EQ(grabbing.grabs.back(), 3);
  EXPECT_EQ(region->CameraButton(3)->GetState(), 1);
  EXPECT_EQ(region->CameraButton(0)->GetState(), 0);
  Click(region->AllCheckButton());
  Click(region->CameraButton(0));
  Band(region->Grid(), QPoint(40, 10), QPoint(40, 10));  // column 1 of row 0: on, so off
  Shot(dlg.get(), "record-motion-region.png");
  Click(region->PrevButton());
  EXPECT_EQ(dlg->Slot(SetupSlot::kMotionRegion), nullptr);
  EXPECT_NE(Page<CRecGridDlg>(SetupSlot::kRecGrid2), nullptr);

  Changes want;
  for (size_t i = 1065; i <= 1163; ++i)
    if (original[i] != 1) want[i] = 1;
  want[769] = 0;
  EXPECT_EQ(Ok(), want);
  dlg.reset();  // before the owner it registered with
}

TEST_F(RecordPages, MotionRegionOnPalShowsNineRowsAndOnlyTheChannelsButtons) {
  owner.session.channelCount = 4;
  Open(test::FixtureBytes("motion-pal"));
  Menu(453);
  Click(Page<CRecGridDlg>(SetupSlot::kRecGrid2)->ExtraButton());
  auto* region = Page<CMotionRegionDlg>(SetupSlot::kMotionRegion);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->Grid()->CellList().Count(), 99u);
  EXPECT_TRUE(region->CameraButton(3)->isVisible());
  EXPECT_FALSE(region->CameraButton(4)->isVisible());
  EXPECT_EQ(region->Grid()->m_bPictureReady, 0) << "no picture without a grab";
  Band(region->Grid(), QPoint(340, 260), QPoint(340, 260));  // row 8, column 10
  EXPECT_EQ(Ok(), (Changes{{866, 0}}));
}

// ---- Row pages ------------------------------------------------------------------------

TEST_F(RecordPages, RecordOptionAndRecordSettingsThroughTheRowView) {
  Open(test::FixtureBytes("record-3-14-idle"));
  auto* settings = Page<CSetupRowPageDlg>(SetupSlot::kRecordSetup);
  ASSERT_NE(settings, nullptr) << "the Rec menu opens on the record settings";
  ASSERT_EQ(settings->Lines().size(), 10u) << "the 3.1 layout";
  // Quality (line 2) to its first entry.
  Click(settings->ValueLabel(2));
  auto* pick = qobject_cast<CSetupPickListDlg*>(dlg->Slot(SetupSlot::kPickList));
  ASSERT_NE(pick, nullptr);
  Click(pick->Label(0));
  // Post alarm duration (line 6) one up on the slider box.
  Click(settings->ValueLabel(6));
  auto* box = qobject_cast<CSetupSliderDlg*>(dlg->Slot(SetupSlot::kSlider));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Model().RangeOf(0), (SliderRange{1, 99}));
  box->OnPlus();
  Shot(dlg.get(), "record-settings.png");

  Menu(457);
  auto* option = Page<CSetupRowPageDlg>(SetupSlot::kRecOption);
  ASSERT_NE(option, nullptr);
  ASSERT_EQ(option->Lines().size(), 5u);
  EXPECT_EQ(option->ValueLabel(4)->Text(), "Panic") << "type 5 outside row 0 is shown as it is";
  // Row 2 takes row 3's type, which becomes none.
  Click(option->ValueLabel(2));
  pick = qobject_cast<CSetupPickListDlg*>(dlg->Slot(SetupSlot::kPickList));
  ASSERT_NE(pick, nullptr);
  EXPECT_EQ(pick->Layout().count, 6);
  Click(pick->Label(3));
  EXPECT_EQ(option->ValueLabel(3)->Text(), "None");
  EXPECT_EQ(Ok(), (Changes{{652, 0}, {651, 31}, {2654, 3}, {2655, 6}}));
}

// ---- Against the simulated recorder ------------------------------------------------------

Bytes FetchPayload(uint16_t port) {
  test::RawClient c(port);
  EXPECT_TRUE(c.Ok());
  return c.FetchRecord();
}

struct RoundTrip {
  const char* fixture;
  uint8_t product;
  int channels;
  void (*edit)(RecordPages&);
  Changes want;
  void (*check)(RecordPages&);  // on the next login's pages
  void (*sent)(const Bytes&) = nullptr;  // the record of the update, read field by field
};

class RecordPagesSim : public RecordPages {
 public:
  void Run(const RoundTrip& t) {
    owner.session.productNumber = t.product;
    owner.session.channelCount = t.channels;
    sim::Profile profile = sim::DefaultProfile();
    profile.record = test::FixtureBytes(t.fixture);
    sim::CRecorderSim s(profile);
    ASSERT_TRUE(s.Start());
    const Bytes payload = FetchPayload(s.Port());
    ConfigRecord received;
    ASSERT_TRUE(received.LoadPayload(payload.data(), payload.size()));
    Open(received.Store());
    t.edit(*this);
    EXPECT_EQ(Ok(), t.want);
    const ConfigRecord& sent = dlg->Exchange().RecordToSend();
    const Bytes update = sent.StorePayload();
    ASSERT_GT(update.size(), 4u);
    EXPECT_EQ(GetBE32(update.data()), uint32_t(crc32(0, update.data() + 4, uInt(update.size() - 4))));
    if (t.sent) t.sent(Bytes(update.begin() + 4, update.end()));
    {
      test::RawClient c(s.Port());
      ASSERT_TRUE(c.Send(DB_UPDATE_REQ, update));
      NetHeader h;
      Bytes reply;
      ASSERT_TRUE(c.Read(h, reply));
      EXPECT_EQ(h.Command(), DB_UPDATE_ACK) << "length and tail accepted";
    }
    ASSERT_TRUE(s.WaitFor([&] { return !s.ClientConnected(); }));
    const Bytes again = FetchPayload(s.Port());
    ASSERT_EQ(again.size(), update.size());
    EXPECT_EQ(test::ChangedBytes(profile.record, Bytes(again.begin() + 4, again.end())), t.want);
    ConfigRecord next;
    ASSERT_TRUE(next.LoadPayload(again.data(), again.size()));
    Open(next.Store());
    t.check(*this);
  }
};

TEST_F(RecordPagesSim, GridAndOptionEditsReachTheRecorderAndShowAtTheNextLogin) {
  Changes want{{2654, 3}, {2655, 6}};
  Expect(want, 2552, 4, 0);
  Expect(want, 2568, 4, 0);
  Run({"record-3-14-idle", 0, 16,
       [](RecordPages& t) {
         auto& p = static_cast<RecordPagesSim&>(t);
         p.Menu(455);
         auto* page = p.Page<CRecGridDlg>(SetupSlot::kRecGrid4);
         ASSERT_NE(page, nullptr);
         Click(page->TabButton(1));
         for (int r : {0, 1, 2}) Click(page->Check(r));
         DragSlider(page->Slider(1), 0);
         p.Menu(457);
         auto* option = p.Page<CSetupRowPageDlg>(SetupSlot::kRecOption);
         ASSERT_NE(option, nullptr);
         Click(option->ValueLabel(2));
         Click(qobject_cast<CSetupPickListDlg*>(p.dlg->Slot(SetupSlot::kPickList))->Label(3));
       },
       want,
       [](RecordPages& t) {
         auto& p = static_cast<RecordPagesSim&>(t);
         p.Menu(455);
         auto* page = p.Page<CRecGridDlg>(SetupSlot::kRecGrid4);
         ASSERT_NE(page, nullptr);
         Click(page->TabButton(1));
         EXPECT_EQ(page->Slider(2)->GetPos(), 0);
         EXPECT_EQ(page->Slider(4)->GetPos(), 10);
         p.Menu(457);
         auto* option = p.Page<CSetupRowPageDlg>(SetupSlot::kRecOption);
         ASSERT_NE(option, nullptr);
         EXPECT_EQ(option->ValueLabel(3)->Text(), "None");
       }});
}

TEST_F(RecordPagesSim, AVersionOneClassOneRecordRoundTrips) {
  Run({"record-1x-pal", 1, 4,
       [](RecordPages& t) {
         auto& p = static_cast<RecordPagesSim&>(t);
         p.Menu(451);
         auto* page = p.Page<CRecGridDlg>(SetupSlot::kRecGrid0);
         ASSERT_NE(page, nullptr);
         DragSlider(page->Slider(3), 25);
       },
       Changes{{659, 25}},
       [](RecordPages& t) {
         auto& p = static_cast<RecordPagesSim&>(t);
         p.Menu(451);
         auto* page = p.Page<CRecGridDlg>(SetupSlot::kRecGrid0);
         ASSERT_NE(page, nullptr);
         EXPECT_EQ(page->Slider(3)->GetPos(), 25);
       }});
}

TEST_F(RecordPagesSim, SettingsMoreAndACopyOfTheMoreBlockRoundTrip) {
  Run({"record-3-8", 0, 16,
       [](RecordPages& p) {
         // Post-alarm duration one down on the slider box (99 to 98).
         auto* settings = p.Page<CSetupRowPageDlg>(SetupSlot::kRecordSetup);
         ASSERT_NE(settings, nullptr);
         Click(settings->ValueLabel(6));
         auto* box = qobject_cast<CSetupSliderDlg*>(p.dlg->Slot(SetupSlot::kSlider));
         ASSERT_NE(box, nullptr);
         box->OnMinus();
         // A number typed on the More page, left by Prev with its edit focused.
         p.Menu(452);
         Click(p.Page<CRecGridDlg>(SetupSlot::kRecGrid1)->ExtraButton());
         auto* more = p.Page<CRecMoreDlg>(SetupSlot::kRecMore);
         ASSERT_NE(more, nullptr);
         more->Edit(0)->setFocus();
         more->Edit(0)->clear();
         more->Edit(0)->insert("500");
         Click(more->PrevButton());
         // Camera 1's settings, More block included, to camera 2.
         auto* grid = p.Page<CRecGridDlg>(SetupSlot::kRecGrid1);
         ASSERT_NE(grid, nullptr);
         Click(grid->CopyCamButton());
         auto* copy = p.Page<CCopyCamDlg>(SetupSlot::kCopyCam);
         ASSERT_NE(copy, nullptr);
         Click(copy->TargetCheck(1));
         Click(copy->SaveButton());
         EXPECT_TRUE(g_boxes.empty());
       },
       Changes{{651, 98},
               {5260, 0x01}, {5261, 0xF4},                                 // camera 1's first number: 500
               {5136, 2}, {5139, 5},                                       // camera 2's camera choices
               {5200, 1}, {5202, 1}, {5203, 0},                            // its two-way choices
               {5268, 0x01}, {5269, 0xF4}, {5270, 0x03}, {5271, 0xE7},   // its numbers 500, 999
               {5273, 1}},  // and 1; the source's 0 is no legal number, so 1024 stays
       [](RecordPages& p) {
         auto* settings = p.Page<CSetupRowPageDlg>(SetupSlot::kRecordSetup);
         ASSERT_NE(settings, nullptr);
         EXPECT_EQ(settings->ValueLabel(6)->Text(), "98");
         p.Menu(452);
         Click(p.Page<CRecGridDlg>(SetupSlot::kRecGrid1)->ExtraButton());
         auto* more = p.Page<CRecMoreDlg>(SetupSlot::kRecMore);
         ASSERT_NE(more, nullptr);
         EXPECT_EQ(more->Edit(0)->text(), "500");
         Click(more->CameraButton(1));
         EXPECT_EQ(more->Edit(1)->text(), "999");
         EXPECT_EQ(more->Label(3)->Text(), "Channel 5");
       }});
}

// The pick list open over a page: its entry `index`.
void Choose(RecordPages& p, int index) {
  auto* pick = qobject_cast<CSetupPickListDlg*>(p.dlg->Slot(SetupSlot::kPickList));
  ASSERT_NE(pick, nullptr);
  Click(pick->Label(index));
}

// A 2.2 record of a class-1 recorder (NTSC, 16 cameras): the layout without
// alarm mode, durations of 10-240 s, a copy over the halved budget refused
// with the box, one within it on a page the budget does not hold.
TEST_F(RecordPagesSim, ARecordOfVersion22OfClassOneRoundTrips) {
  Run({"record-2-2", 1, 16,
       [](RecordPages& p) {
         auto* settings = p.Page<CSetupRowPageDlg>(SetupSlot::kRecordSetup);
         ASSERT_NE(settings, nullptr);
         ASSERT_EQ(settings->Lines().size(), 7u);
         Click(settings->OnButton(1));  // HDD on
         Click(settings->ValueLabel(2));  // pre-alarm resolution D1: 3 fps on class 1 with 16 cameras
         Choose(p, 0);
         EXPECT_EQ(settings->ValueLabel(3)->Text(), "3");
         Click(settings->ValueLabel(4));  // pre-alarm duration 15 s
         Choose(p, 3);
         Click(settings->ValueLabel(5));  // post-alarm duration 60 to 61 s
         auto* box = qobject_cast<CSetupSliderDlg*>(p.dlg->Slot(SetupSlot::kSlider));
         ASSERT_NE(box, nullptr);
         EXPECT_EQ(box->Model().RangeOf(0), (SliderRange{10, 240}));
         box->OnPlus();

         // 16 x 2 x 15 = 480 against 240: refused on page 163.
         p.Menu(451);
         Click(p.Page<CRecGridDlg>(SetupSlot::kRecGrid0)->CopyCamButton());
         auto* copy = p.Page<CCopyCamDlg>(SetupSlot::kCopyCam);
         ASSERT_NE(copy, nullptr);
         Click(copy->TargetCheck(1));
         Click(copy->SaveButton());
         ASSERT_EQ(g_boxes.size(), 1u);
         EXPECT_EQ(g_boxes[0].size(), 3u);
         EXPECT_EQ(p.Page<CCopyCamDlg>(SetupSlot::kCopyCam), copy);
         Click(copy->CancelButton());

         // Page 165 without alarm mode: camera 1 at 5 fps, copied to camera 3.
         p.Menu(453);
         auto* grid = p.Page<CRecGridDlg>(SetupSlot::kRecGrid2);
         ASSERT_NE(grid, nullptr);
         Click(grid->TabButton(1));
         DragSlider(grid->Slider(0), 5);
         Click(grid->CopyCamButton());
         copy = p.Page<CCopyCamDlg>(SetupSlot::kCopyCam);
         ASSERT_NE(copy, nullptr);
         Click(copy->TargetCheck(2));
         Click(copy->SaveButton());
         EXPECT_EQ(g_boxes.size(), 1u);
         EXPECT_NE(p.Page<CRecGridDlg>(SetupSlot::kRecGrid2), nullptr);
       },
       Changes{{644, 0}, {646, 1}, {647, 3}, {649, 15}, {651, 61}, {720, 5}, {722, 5}},
       [](RecordPages& p) {
         auto* settings = p.Page<CSetupRowPageDlg>(SetupSlot::kRecordSetup);
         ASSERT_NE(settings, nullptr);
         EXPECT_EQ(settings->OnButton(1)->GetState(), 1);
         EXPECT_EQ(settings->ValueLabel(2)->Text(), "D1");
         EXPECT_EQ(settings->ValueLabel(3)->Text(), "3");
         EXPECT_EQ(settings->ValueLabel(4)->Text(), "15");
         EXPECT_EQ(settings->ValueLabel(5)->Text(), "61");
         p.Menu(453);
         auto* grid = p.Page<CRecGridDlg>(SetupSlot::kRecGrid2);
         ASSERT_NE(grid, nullptr);
         Click(grid->TabButton(1));
         EXPECT_EQ(grid->Slider(0)->GetPos(), 5);
         EXPECT_EQ(grid->Slider(1)->GetPos(), 15);
         EXPECT_EQ(grid->Slider(2)->GetPos(), 5);
       },
       [](const Bytes& r) {
         EXPECT_EQ(GetBE16(&r[648]), 15);
         EXPECT_EQ(GetBE16(&r[650]), 61);
       }});
}

// A 3.0 record of a class-0 PAL recorder: alarm mode 0 to 1 resets the rates
// of the three pages to what the budget lets 16 cameras at 4CIF have: 400 /
// (4 x 16) leaves 6, and the PAL step below it is L, 5 before 3.8.
TEST_F(RecordPagesSim, ARecordOfVersion30OfClassZeroRoundTrips) {
  Changes want{{4459, 1}, {645, 1}, {649, 5}, {651, 239}, {2352, 12}, {2355, 12}};
  Expect(want, 688, 16, 5);
  Expect(want, 720, 16, 5);
  Expect(want, 2552, 16, 5);
  Run({"record-3-0", 0, 16,
       [](RecordPages& p) {
         auto* settings = p.Page<CSetupRowPageDlg>(SetupSlot::kRecordSetup);
         ASSERT_NE(settings, nullptr);
         ASSERT_EQ(settings->Lines().size(), 8u);
         Click(settings->OnButton(0));  // watermark on
         Click(settings->ValueLabel(7));  // alarm mode: Alarm Only
         Choose(p, 1);
         Click(settings->ValueLabel(4));  // pre-alarm duration 7 (no entry) to 5 s
         Choose(p, 1);
         Click(settings->ValueLabel(5));  // post-alarm duration 240 to 239 s
         auto* box = qobject_cast<CSetupSliderDlg*>(p.dlg->Slot(SetupSlot::kSlider));
         ASSERT_NE(box, nullptr);
         EXPECT_EQ(box->Model().RangeOf(0), (SliderRange{10, 240}));
         box->OnMinus();

         // Page 166: camera 1 at 12 fps, copied to camera 4.
         p.Menu(454);
         auto* grid = p.Page<CRecGridDlg>(SetupSlot::kRecGrid3);
         ASSERT_NE(grid, nullptr);
         Click(grid->TabButton(1));
         DragSlider(grid->Slider(0), 12);
         Click(grid->CopyCamButton());
         auto* copy = p.Page<CCopyCamDlg>(SetupSlot::kCopyCam);
         ASSERT_NE(copy, nullptr);
         Click(copy->TargetCheck(3));
         Click(copy->SaveButton());
         EXPECT_TRUE(g_boxes.empty());
       },
       want,
       [](RecordPages& p) {
         auto* settings = p.Page<CSetupRowPageDlg>(SetupSlot::kRecordSetup);
         ASSERT_NE(settings, nullptr);
         EXPECT_EQ(settings->OnButton(0)->GetState(), 1);
         EXPECT_EQ(settings->ValueLabel(7)->Text(), "Alarm Only");
         EXPECT_EQ(settings->ValueLabel(4)->Text(), "5");
         EXPECT_EQ(settings->ValueLabel(5)->Text(), "239");
         p.Menu(455);
         auto* grid = p.Page<CRecGridDlg>(SetupSlot::kRecGrid4);
         ASSERT_NE(grid, nullptr);
         Click(grid->TabButton(1));
         EXPECT_EQ(grid->Slider(15)->GetPos(), 5);
         p.Menu(454);
         grid = p.Page<CRecGridDlg>(SetupSlot::kRecGrid3);
         ASSERT_NE(grid, nullptr);
         Click(grid->TabButton(1));
         EXPECT_EQ(grid->Slider(3)->GetPos(), 12);
       },
       [](const Bytes& r) {
         EXPECT_EQ(GetBE16(&r[648]), 5);
         EXPECT_EQ(GetBE16(&r[650]), 239);
         EXPECT_EQ(GetBE32(&r[4456]), 1u);
       }});
}

}  // namespace
}  // namespace vidarc
