// PTZ and two-way audio end to end: the main window with live video from
// the simulated recorder, its Pan and Zoom buttons, the pads driven with
// mouse events, and the recorder's answers to two-way audio.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTest>

#include "app/mainsound.h"
#include "media/audiofakes.h"
#include "media/display/screenwnd.h"
#include "net/ptz/ptzpadwindows.h"
#include "net/screennet.h"
#include "ptz_sim.h"
#include "pump.h"
#include "recorderfixture.h"
#include "mainaccess.h"

using namespace vidarc;

namespace {

using testutil::Pump;
using Bytes = std::vector<uint8_t>;

// Spins the event pump with a predicate that never holds, so it simply waits the given
// milliseconds and lets any late request reach the recorder's log before a count is checked.
void PumpFor(int ms) {
  Pump([] { return false; }, ms);
}

// Every helper reads the window's connection afresh at each call, because the connection and its
// pads can appear or go away while a test runs.
class PtzEndToEnd : public test::RecorderFixture {
 protected:
  bool LiveRunning() {
    // The connection is checked for null before its session, since the predicate is polled
    // repeatedly while the login may not yet have made one.
    return Pump([&] { return dlg->Connection() && dlg->Connection()->Session().IsLiveOn(); });
  }
  template <class T>
  T* Pad(HWND h) {
    // dynamic_cast yields null when the object behind the handle is not a T, so a pad of the wrong
    // kind reads as no pad.
    return dynamic_cast<T*>(ObjectFromHandle(h));
  }
  // Each pad getter gives null when there is no connection; tests wait for Panel() or Keypad() to
  // become null to see a pad close.
  CPtzPanZoomDlg* Panel() { return dlg->Connection() ? Pad<CPtzPanZoomDlg>(dlg->Connection()->Ptz().PtzPanel()) : nullptr; }
  CPtzPresetDlg* Keypad() { return dlg->Connection() ? Pad<CPtzPresetDlg>(dlg->Connection()->Ptz().PtzKeypad()) : nullptr; }
  CDomeMenuDlg* Dome() { return dlg->Connection() ? Pad<CDomeMenuDlg>(dlg->Connection()->Ptz().DomePad()) : nullptr; }

  // The PTZ requests the recorder got since `from`.
  std::vector<sim::PtzRecord> Log(size_t from = 0) {
    auto log = m_sim.ptz().PtzLog();
    // `from` is clamped to the log's size, so asking past the end gives an empty vector: with 3
    // records and from = 5 the range starts at begin + 3.
    return std::vector<sim::PtzRecord>(log.begin() + long(std::min(from, log.size())), log.end());
  }
  bool LogReaches(size_t n) {
    return Pump([&] { return m_sim.ptz().PtzLog().size() >= n; });
  }

  // Opens the panel in pan/tilt mode and waits for its arrows.
  void OpenPanel() {
    // This helper uses ASSERT, which only returns from the helper on failure, so callers wrap it
    // in ASSERT_NO_FATAL_FAILURE to stop the test itself.
    LogIn();
    ASSERT_TRUE(LiveRunning());
    Click(IDC_PAN);
    ASSERT_TRUE(LogReaches(1));
    const auto log = Log();
    // The first request after Pan is a channel request whose payload is four zero bytes.
    EXPECT_EQ(PTZ_CHANNEL_REQ, log[0].command);
    EXPECT_EQ((Bytes{0, 0, 0, 0}), log[0].payload);
    ASSERT_NE(nullptr, Panel());
    // The arrows are enabled only once the recorder has answered for the camera, so the helper
    // waits for Up before any test presses it.
    ASSERT_TRUE(Pump([&] { return Panel()->ButtonOf(IDC_PTZ_UP)->IsButtonEnabled(); }));
    // State 2 follows an answer for a camera with PTZ; the other tests show 1 for a camera without
    // PTZ and 0 when there is no answer or the panel is closed.
    EXPECT_EQ(2, dlg->Connection()->Ptz().PtzState());
    EXPECT_EQ(1, Look(IDC_PAN));
  }

  // Presses a pad button and releases the mouse outside it.
  static void PressReleaseOutside(QWidget* b) {
    // The release point (-40, -40) is in the button's own coordinates, so it lands outside the
    // button. The tests still expect a move followed by a stop.
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(-40, -40));
  }
  static void Tap(QWidget* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5)); }

  void Screenshot(QWidget* w, const char* name) {
    // Nothing is saved unless VIDARC_SCREENSHOT_DIR is set and non-empty.
    if (const QByteArray dir = qgetenv("VIDARC_SCREENSHOT_DIR"); !dir.isEmpty())
      w->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
  }
};

TEST_F(PtzEndToEnd, HeldArrowMovesTheCameraUntilReleasedOutside) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  const size_t start = Log().size();
  PressReleaseOutside(Panel()->ButtonOf(IDC_PTZ_UP));
  ASSERT_TRUE(LogReaches(start + 2));
  // After the two expected records, a further 200 ms confirms that no third request follows.
  PumpFor(200);
  auto log = Log(start);
  ASSERT_EQ(2u, log.size());
  EXPECT_EQ(PTZ_MOVE_REQ, log[0].command);
  // In pan/tilt mode, Up sends a move request with 2 as its first payload byte.
  EXPECT_EQ((Bytes{2, 0, 0, 0}), log[0].payload);
  EXPECT_EQ(PTZ_MOVE_STOP, log[1].command);

  // Zoom switches the open panel; Left in zoom/focus mode is 07.
  Click(IDC_ZOOM);
  EXPECT_EQ(kPtzModeZoom, Panel()->Mode());
  EXPECT_FALSE(Panel()->ButtonOf(IDC_PTZ_PRESET_PAN)->isVisible());
  EXPECT_TRUE(Panel()->ButtonOf(IDC_PTZ_PRESET_ZOOM)->isVisible());
  PressReleaseOutside(Panel()->ButtonOf(IDC_PTZ_LEFT));
  ASSERT_TRUE(LogReaches(start + 4));
  // Starting at start + 2 skips the Up move and stop, so log[0] is the Left move.
  log = Log(start + 2);
  EXPECT_EQ((Bytes{7, 0, 0, 0}), log[0].payload);
  EXPECT_EQ(PTZ_MOVE_STOP, log[1].command);

  // Zoom again closes the panel.
  Click(IDC_ZOOM);
  // Zoom pressed while the panel is already in zoom mode closes it and clears the PTZ state to 0.
  ASSERT_TRUE(Pump([&] { return Panel() == nullptr; }));
  EXPECT_EQ(0, Look(IDC_ZOOM));
  EXPECT_EQ(0, dlg->Connection()->Ptz().PtzState());
}

// A click on another pane makes its camera the PTZ camera: what the
// recorder said of the old camera no longer holds until it answers for the
// new one.
TEST_F(PtzEndToEnd, AClickOnAPaneAsksForItsCameraAndForgetsTheOldAnswer) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  // With the simulator's channel answer silenced, the new camera stays unanswered, so the test can
  // see state 0 before it sends the answer by hand.
  m_sim.ptz().SetPtzChannelSilent(true);
  const size_t start = Log().size();
  CScreenWnd* display = dlg->Display();
  const int position = 1;
  const int channel = display->Layout().PaneOrder().GetPaneChannel(position);
  ASSERT_NE(0, channel);
  const PaneRect r = display->Layout().Geometry().PositionRect(position);
  // Clicking the centre of the pane at position 1 selects that pane's channel.
  const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  QTest::mouseClick(display, Qt::LeftButton, {}, centre);
  ASSERT_TRUE(LogReaches(start + 1));
  const auto log = Log(start);
  EXPECT_EQ(PTZ_CHANNEL_REQ, log[0].command);
  // The first payload byte carries the newly chosen channel.
  EXPECT_EQ(uint8_t(channel), log[0].payload[0]);
  EXPECT_EQ(channel, dlg->Connection()->Ptz().PtzChannel());
  EXPECT_EQ(0, dlg->Connection()->Ptz().PtzState()) << "no answer yet for the new camera";
  // Its answer (no PTZ on that camera) comes in.
  m_sim.ptz().SetPtzChannelSilent(false);
  m_sim.SendMessage(PTZ_CHANNEL_ACK, {0, 0, 0, 0});
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Ptz().PtzState() == 1; }));
}

TEST_F(PtzEndToEnd, CameraWithoutPtzDisablesTheArrows) {
  // The simulator is configured so that the camera asked for answers as having no PTZ, which gives
  // state 1.
  m_sim.ptz().SetPtzChannels(0x0002);
  LogIn();
  ASSERT_TRUE(LiveRunning());
  Click(IDC_PAN);
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Ptz().PtzState() == 1; }));
  // The preset buttons start enabled: the answer disables them with the arrows.
  ASSERT_TRUE(Pump([&] { return !Panel()->ButtonOf(IDC_PTZ_PRESET_PAN)->IsButtonEnabled(); }));
  EXPECT_FALSE(Panel()->ButtonOf(IDC_PTZ_UP)->IsButtonEnabled());
  EXPECT_FALSE(Panel()->ButtonOf(IDC_PTZ_PRESET_ZOOM)->IsButtonEnabled());
}

TEST_F(PtzEndToEnd, WithdrawnRightDuringAHoldStopsAndCloses) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  const size_t start = Log().size();
  QTest::mousePress(Panel()->ButtonOf(IDC_PTZ_DOWN), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(LogReaches(start + 1));
  m_sim.profile().accounts[0].rights[kRightPtz] = 0;
  // The close count is taken before the notice, so the wait below needs a close that the
  // withdrawal caused.
  const int boxes = m_boxesClosed;
  m_sim.SendRightsNotice();
  ASSERT_TRUE(Pump([&] { return Panel() == nullptr && m_boxesClosed > boxes; }));
  PumpFor(200);
  auto log = Log(start);
  ASSERT_EQ(2u, log.size());
  // The held Down move (payload 3) gets a stop even though the mouse was never released.
  EXPECT_EQ((Bytes{3, 0, 0, 0}), log[0].payload);
  EXPECT_EQ(PTZ_MOVE_STOP, log[1].command);
  EXPECT_EQ(0, Look(IDC_PAN));
}

TEST_F(PtzEndToEnd, LearningRunThroughTheKeypad) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  const size_t start = Log().size();
  Tap(Panel()->ButtonOf(IDC_PTZ_PRESET_PAN));
  ASSERT_NE(nullptr, Keypad());
  Screenshot(Keypad(), "ptz-keypad.png");
  // The keypad's captions are its own, not those of the record pages' buttons.
  EXPECT_EQ(QStringLiteral("Preset"), static_cast<CSkinTextButton*>(Keypad()->ButtonOf(IDC_KEY_PRESET))->Text());
  EXPECT_EQ(QStringLiteral("Set"), static_cast<CSkinTextButton*>(Keypad()->ButtonOf(IDC_KEY_SET))->Text());
  Tap(Keypad()->ButtonOf(IDC_KEY_LEARN));
  Tap(Keypad()->ButtonOf(IDC_KEY_SET));
  // The digit buttons' ids run on from IDC_KEY_DIGIT1, so an offset of 6 is the 7 key.
  Tap(Keypad()->ButtonOf(IDC_KEY_DIGIT1 + 6));  // 7
  EXPECT_EQ(7, Keypad()->State().number);
  Tap(Keypad()->ButtonOf(IDC_KEY_OK));
  ASSERT_TRUE(LogReaches(start + 1));
  // OK sends 10 with the chosen number 7 in the second byte, then closes the keypad.
  EXPECT_EQ((Bytes{10, 7, 0, 0}), Log(start)[0].payload);
  ASSERT_TRUE(Pump([&] { return Keypad() == nullptr; }));
  EXPECT_EQ(kPtzPresetOn, Panel()->ButtonOf(IDC_PTZ_PRESET_PAN)->GetState());
  Screenshot(Panel(), "ptz-panel-learning.png");
  // The preset button ends the run instead of opening the keypad.
  Tap(Panel()->ButtonOf(IDC_PTZ_PRESET_PAN));
  ASSERT_TRUE(LogReaches(start + 2));
  // The second press of the preset button sends 11 with the same number, ends the pending preset
  // and opens no keypad.
  EXPECT_EQ((Bytes{11, 7, 0, 0}), Log(start)[1].payload);
  EXPECT_EQ(nullptr, Keypad());
  EXPECT_FALSE(dlg->Connection()->Ptz().IsPresetPending());
  // The next press opens it.
  Tap(Panel()->ButtonOf(IDC_PTZ_PRESET_PAN));
  EXPECT_NE(nullptr, Keypad());
}

TEST_F(PtzEndToEnd, DomeMenuBlocksTheSplitButtonsUntilX) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  // The panel is left in zoom mode here so that the test can check that the dome pad puts it back
  // to pan/tilt.
  Click(IDC_ZOOM);  // the dome pad brings the panel back to pan/tilt
  const size_t start = Log().size();
  Tap(Panel()->ButtonOf(IDC_PTZ_PRESET_ZOOM));
  ASSERT_NE(nullptr, Keypad());
  Tap(Keypad()->ButtonOf(IDC_KEY_DOME));
  ASSERT_TRUE(LogReaches(start + 1));
  EXPECT_EQ((Bytes{13, 0, 0, 0}), Log(start)[0].payload);
  ASSERT_NE(nullptr, Dome());
  EXPECT_EQ(kPtzModePan, Panel()->Mode());
  EXPECT_TRUE(Panel()->IsDomeMenu());
  if (const QByteArray dir = qgetenv("VIDARC_SCREENSHOT_DIR"); !dir.isEmpty()) {
    // The main window with its pads where they stand.
    QImage shot = dlg->grab().toImage();
    QPainter p(&shot);
    for (QWidget* pad : {static_cast<QWidget*>(Panel()), static_cast<QWidget*>(Dome())})
      p.drawPixmap(pad->pos() - dlg->mapToGlobal(QPoint(0, 0)), pad->grab());
    p.end();
    shot.save(QDir(QString::fromLocal8Bit(dir)).filePath("ptz-pads.png"));
  }

  int code = -1;
  WORD pages = 0;
  dlg->Display()->Layout().GetLayout(&code, &pages);
  const int before = code;
  Click(IDC_SPLIT_FIRST);
  dlg->Display()->Layout().GetLayout(&code, &pages);
  // While the dome menu is open, the split button leaves the layout code unchanged.
  EXPECT_EQ(before, code);

  Tap(Dome()->ButtonOf(IDC_DOME_SEL));
  Tap(Dome()->ButtonOf(IDC_DOME_PREV));
  Tap(Dome()->ButtonOf(IDC_DOME_CLOSE));
  ASSERT_TRUE(LogReaches(start + 4));
  const auto log = Log(start);
  // Select, Previous and Close on the dome pad send 14, 15 and 16 in press order, and Close
  // removes the pad.
  EXPECT_EQ((Bytes{14, 0, 0, 0}), log[1].payload);
  EXPECT_EQ((Bytes{15, 0, 0, 0}), log[2].payload);
  EXPECT_EQ((Bytes{16, 0, 0, 0}), log[3].payload);
  ASSERT_TRUE(Pump([&] { return Dome() == nullptr; }));
  EXPECT_FALSE(Panel()->IsDomeMenu());
  Click(IDC_SPLIT_FIRST);
  dlg->Display()->Layout().GetLayout(&code, &pages);
  // Once the dome menu is closed, the same split click changes the layout.
  EXPECT_NE(before, code);
}

TEST_F(PtzEndToEnd, MikeFollowsTheRecordersAnswer) {
  auto mic = std::make_shared<fakes::TestMicrophone>();
  PartsOf(*dlg).Sound().SetSoundDevice(true);
  // A sound device is marked present, and the capture factory hands out TestCaptures that share
  // one microphone; the first factory argument is null.
  PartsOf(*dlg).Sound().SetSoundFactories(nullptr, [mic] { return std::make_unique<fakes::TestCapture>(mic); });
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsLoggedIn(); }));
  Click(IDC_BTN_MIKE);
  // The button shows pressed only together with listening on the connection, which follows the
  // recorder's answer.
  ASSERT_TRUE(Pump([&] { return Look(IDC_BTN_MIKE) == 1 && dlg->Connection()->TwoWayAudio().IsListenOn(); }));
  EXPECT_TRUE(m_sim.ptz().ListenOn());
  Click(IDC_BTN_MIKE);
  ASSERT_TRUE(Pump([&] { return !m_sim.MessagesOf(A_LISTEN_STOP_REQ).empty(); }));
  // A second press sends a listen-stop request, and the button then returns to 0 with listening
  // off.
  ASSERT_TRUE(Pump([&] { return Look(IDC_BTN_MIKE) == 0; }));
  EXPECT_FALSE(dlg->Connection()->TwoWayAudio().IsListenOn());
}

}  // namespace
