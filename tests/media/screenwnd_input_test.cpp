// The display window's input and window life: the rules as tables, then the
// window itself under the offscreen platform: drag and drop, the PTZ click,
// zoom by double click, full screen and its ways out, the layout popup, and
// the right click's live backup with a fake writer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QMouseEvent>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>

#include "fakes/picture.h"
#include "fakes/screenowner.h"
#include "fakes/session.h"
#include "media/display/screeninput.h"
#include "media/display/screenwnd.h"
#include "ui/divisionpopup.h"
#include "ui/messagedlg.h"
#include "ui/textprompt.h"

using namespace vidarc;

// ------------------------------------------------------------------ rules

TEST(ScreenInputRules, PositionAtTakesTheFirstShownAvailablePane) {
  // The positions form a 4 x 4 grid of 100-pixel squares, position p at column p % 4 and row p /
  // 4. The order reverses the channels, so position 0 shows channel 15. That is why clearing bit
  // 15 of the available mask takes position 0 away.
  PaneRect rects[16];
  int order[16];
  for (int p = 0; p < 16; ++p) {
    rects[p] = PaneRect{(p % 4) * 100, (p / 4) * 100, (p % 4) * 100 + 100, (p / 4) * 100 + 100};
    order[p] = 15 - p;
  }
  // Position 5 overlaps position 0 on purpose: the first position wins.
  rects[5] = rects[0];
  // page is a mask over positions and available is a mask over channels, looked up through order.
  // The second and third cases show this: clearing page bit 0 and clearing available bit 15 both
  // remove position 0.
  struct Case {
    uint16_t page, available;
    ScreenPoint pt;
    int want;
  } cases[] = {
      {0xFFFF, 0xFFFF, {50, 50}, 0},
      {0xFFFE, 0xFFFF, {50, 50}, 5},          // position 0 not on the page
      {0xFFFF, 0x7FFF, {50, 50}, 5},          // channel 15 (position 0) not available
      {0xFFFF, 0xFFFF, {399, 399}, 15},
      {0xFFFF, 0xFFFF, {400, 50}, -1},        // right of every pane
      {0x0000, 0xFFFF, {50, 50}, -1},
      {0xFFFF, 0x0000, {150, 150}, -1},
  };
  // The point is streamed with each failure so a broken case can be told apart from the others in
  // the table.
  for (const Case& c : cases)
    EXPECT_EQ(PanePositionAt(c.page, order, c.available, rects, c.pt), c.want) << c.pt.x << "," << c.pt.y;
}

TEST(ScreenInputRules, MovesDropsPopupBandAndButtons) {
  // A move of 2 pixels on each axis still counts as no move. A move of 3 on either axis counts as
  // one, so the threshold is more than 2 on x or on y.
  EXPECT_FALSE(MovedFromPress({10, 10}, {12, 8}));
  EXPECT_TRUE(MovedFromPress({10, 10}, {13, 10}));
  EXPECT_TRUE(MovedFromPress({10, 10}, {10, 7}));
  // The drop point is the centre of the dragged picture.
  EXPECT_EQ(DropPoint({300, 200}, 198, 148, {20, 30}), (ScreenPoint{300 + 99 - 20, 200 + 74 - 30}));
  // The popup band of an 800 x 600 window and a 401 x 44 popup: x 199-599, y 556-599.
  EXPECT_TRUE(InPopupBand(800, 600, 401, 44, {199, 556}));
  // The band edges are derived from the sizes: x runs from (800 - 401) / 2 = 199 to 199 + 401 - 1
  // = 599, and y from 600 - 44 = 556 to the last row, 599. The three false cases each sit one
  // pixel outside an edge.
  EXPECT_TRUE(InPopupBand(800, 600, 401, 44, {599, 599}));
  EXPECT_FALSE(InPopupBand(800, 600, 401, 44, {198, 580}));
  EXPECT_FALSE(InPopupBand(800, 600, 401, 44, {600, 580}));
  EXPECT_FALSE(InPopupBand(800, 600, 401, 44, {400, 555}));
  // Button ids 400 to 408 map in order to these layout codes, and each of these layouts has pane
  // outlines.
  const int codes[] = {0, 1, 2, 3, 5, 6, 7, 13, 14};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(DivisionButtonLayout(400 + i), codes[i]);
    EXPECT_TRUE(HasPaneOutlines(codes[i]));
  }
  // Ids just outside 400-408, and a negative id, map to no layout.
  for (int id : {399, 409, 410, -1}) EXPECT_EQ(DivisionButtonLayout(id), -1) << id;
  for (int code : {4, 8, 9, 10, 11, 12}) EXPECT_FALSE(HasPaneOutlines(code)) << code;
}

TEST(ScreenInputRules, FullScreenMonitorIsClampedToTheScreensPresent) {
  // Only two monitors have rectangles; the last two entries stay empty.
  const PaneRect m[4] = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}, {}, {}};
  // Going by the cases: a monitor past the screens present gives the last screen (3 of 2 gives
  // m[1]). A negative monitor, or zero screens, gives m[0]. Entry 2 of 4 screens gives the empty
  // rectangle stored there.
  struct Case {
    int monitor, screens;
    PaneRect want;
  } cases[] = {
      {0, 2, m[0]}, {1, 2, m[1]}, {3, 2, m[1]}, {-1, 2, m[0]}, {1, 1, m[0]}, {7, 0, m[0]}, {2, 4, PaneRect{}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FullScreenRect(m, c.monitor, c.screens), c.want) << c.monitor << " of " << c.screens;
}

TEST(ScreenInputRules, LiveBackupOffer) {
  // Read by position in the cases: nothing is offered unless the first flag is set. With the
  // second flag set, the offer is kStop whatever the other two flags are. kStart needs the third
  // flag clear and the fourth set.
  struct Case {
    LiveBackupFacts f;
    LiveBackupOffer want;
  } cases[] = {
      {{false, false, false, true}, LiveBackupOffer::kNothing},
      {{false, true, false, true}, LiveBackupOffer::kNothing},
      {{true, false, false, true}, LiveBackupOffer::kStart},
      {{true, false, true, true}, LiveBackupOffer::kNothing},   // a download runs
      {{true, false, false, false}, LiveBackupOffer::kNothing},  // no writer here
      {{true, true, false, true}, LiveBackupOffer::kStop},
      {{true, true, true, false}, LiveBackupOffer::kStop},
  };
  for (const Case& c : cases) EXPECT_EQ(DecideLiveBackupOffer(c.f), c.want);
}

// ----------------------------------------------------------------- window

namespace {

// Pumps events in slices of at most 10 ms until done returns true, and returns false once
// timeoutMs has passed. A condition that is already true returns at once without pumping.
template <class F>
bool PollUntil(F done, int timeoutMs = 10000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Mouse and key events as the platform delivers them.
void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint pt) {
  // Press and double click carry their own button as held, while release and move carry none. So
  // the moves of a drag report no button held.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                    ? Qt::MouseButtons()
                                    : Qt::MouseButtons(button);
  // The local point is mapped to global coordinates through the widget, so both positions in the
  // event agree.
  QMouseEvent e(type, QPointF(pt), QPointF(w->mapToGlobal(pt)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
void Press(QWidget* w, QPoint pt, Qt::MouseButton b = Qt::LeftButton) {
  SendMouse(w, QEvent::MouseButtonPress, b, pt);
}
void Release(QWidget* w, QPoint pt, Qt::MouseButton b = Qt::LeftButton) {
  SendMouse(w, QEvent::MouseButtonRelease, b, pt);
}
void Move(QWidget* w, QPoint pt) { SendMouse(w, QEvent::MouseMove, Qt::NoButton, pt); }
// Press and release at the same point: by the MovedFromPress rule this is never a move.
void Click(QWidget* w, QPoint pt, Qt::MouseButton b = Qt::LeftButton) {
  Press(w, pt, b);
  Release(w, pt, b);
}
// Press, release, double click, release: what a double click delivers.
void DoubleClick(QWidget* w, QPoint pt) {
  Click(w, pt);
  SendMouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton, pt);
  Release(w, pt);
}
// Press then release, each sent synchronously, so the window has handled both by the time this
// returns.
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent down(QEvent::KeyPress, key, mods);
  QApplication::sendEvent(w, &down);
  QKeyEvent up(QEvent::KeyRelease, key, mods);
  QApplication::sendEvent(w, &up);
}

// A 64 x 48 picture whose first 64 * 48 bytes hold luma y and whose next half of that holds 128.
// In SetUp, channel c gets luma 20 + 12c, from 20 up to 200, so the panes differ.
VideoPicture Solid(int c, uint8_t y) {
  VideoPicture p = fakes::NewPicture(c, 64, 48);
  std::memset(p.buffer.get(), y, 64 * 48);
  std::memset(p.buffer.get() + 64 * 48, 128, 64 * 48 / 2);
  return p;
}

// Always reports a queue count of 2 and drops whatever is appended. The tests only look at whether
// a writer exists.
class FakeWriter : public ILiveBackupWriter {
 public:
  size_t QueueCount() const override { return 2; }
  void Append(std::unique_ptr<uint8_t[]>, size_t) override {}
  void Stop() override {}
};

// Answers the modal dialogs that come up, one action each, in order.
class DialogAnswers {
 public:
  using Action = std::function<void(QDialog*)>;
  // Every 20 ms the timer looks at the active modal widget. Timers fire from whichever event loop
  // is running, including a modal dialog's own loop.
  DialogAnswers() {
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      // A dialog is skipped if it is missing, still hidden, or the same one handled last time, so
      // each dialog gets exactly one action.
      if (!d || d == m_last || !d->isVisible()) return;
      m_last = d;
      ++seen;
      // A dialog no action was planned for is closed with 0 so the test cannot hang. It still
      // counts in seen, so an extra dialog shows up as a count mismatch.
      if (m_actions.empty()) {
        d->done(0);
        return;
      }
      // The action leaves the queue before it runs, so any dialog that follows from it meets the
      // next action.
      Action a = std::move(m_actions.front());
      m_actions.pop_front();
      a(d);
    });
    m_timer.start();
  }
  void Add(Action a) { m_actions.push_back(std::move(a)); }
  int seen = 0;

 private:
  QTimer m_timer;
  std::deque<Action> m_actions;
  QDialog* m_last = nullptr;
};

void Ok(QDialog* d) { d->done(IDOK); }
void Cancel(QDialog* d) { d->done(IDCANCEL); }
// A failed ASSERT inside the lambda only returns from the lambda, and it marks the test as failed.
DialogAnswers::Action TypeName(const QString& name) {
  return [name](QDialog* d) {
    auto* prompt = qobject_cast<CTextPromptDlg*>(d);
    ASSERT_NE(prompt, nullptr);
    prompt->m_edit.setText(name);
    prompt->OnOK();
  };
}

class ScreenWindow : public testing::Test {
 protected:
  // The fake session is made connected, live and past its hello before the window is built, and
  // the owner points at it.
  void SetUp() override {
    session.connected = true;
    session.liveOn = true;
    session.helloDone = true;
    owner.session = &session;
    parent.resize(928, 712);
    wnd = new CScreenWnd(owner, &parent);
    wnd->CreateFrameBuffers(16);
    // The 0x969696 grey here is the background, and the background pixels later checked read 0x96
    // in each channel.
    wnd->PlaceWindow(64, 72, 864, 672, 1, 0x969696);
    wnd->Layout().SetAvailableMask(0xFFFF, true);
    wnd->Layout().SetSignalMask(0xFFFF);
    // Layout 14 is the 4 x 4 grid. The drag cases show its panes are 200 x 150: one step of (200,
    // 150) moves one pane right and down.
    wnd->Layout().SetLayout(14);
    parent.show();
    for (int c = 0; c < 16; ++c) {
      VideoPicture p = Solid(c, uint8_t(20 + c * 12));
      wnd->Feed().Publish(p);
    }
  }
  // Integer midpoint of the position's rectangle in window coordinates.
  QPoint Centre(int position) const {
    const PaneRect r = wnd->Layout().Geometry().PositionRect(position);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  std::vector<int> Order() const {
    std::vector<int> o;
    for (int p = 0; p < 16; ++p) o.push_back(wnd->Layout().PaneOrder().GetPaneChannel(p));
    return o;
  }
  // Two moves, so the pointer passes the move threshold before it reaches the target, then the
  // release drops there.
  void Drag(QPoint from, QPoint to) {
    Press(wnd, from);
    Move(wnd, (from + to) / 2);
    Move(wnd, to);
    Release(wnd, to);
  }
  // Every right click lands on the centre of position 5.
  void RightClick() { Click(wnd, Centre(5), Qt::RightButton); }

  fakes::Session session;
  fakes::ScreenOwner owner;
  QWidget parent;
  CScreenWnd* wnd = nullptr;
};

}  // namespace

// The from positions and deltas are in pane steps: (200, 150) from position 0 reaches position 5,
// and (-600, -450) from position 15 goes back three columns and three rows to position 0.
TEST_F(ScreenWindow, DraggingAPaneOntoAnotherSwapsTheirChannels) {
  struct Case {
    int from;
    QPoint delta;  // from the pane's centre
    int swapWith;  // -1: nothing changes
  } cases[] = {
      {0, {200, 150}, 5},    // one pane right and down in the 4 x 4 layout
      {15, {-600, -450}, 0},
      {3, {1, 2}, -1},       // a click: dropped on itself
      {6, {30, 20}, -1},     // moved, but the drop point stays in the pane
      {2, {0, -400}, -1},    // dropped above the window: no pane there
  };
  for (const Case& c : cases) {
    // The order is reset each round so earlier swaps do not carry into the next case, and want is
    // taken from the reset order.
    wnd->Layout().ResetPaneOrder();
    std::vector<int> want = Order();
    if (c.swapWith >= 0) std::swap(want[c.from], want[c.swapWith]);
    Drag(Centre(c.from), Centre(c.from) + c.delta);
    EXPECT_EQ(Order(), want) << "from " << c.from;
    // Whatever the outcome, the release always ends the drag.
    EXPECT_FALSE(wnd->Mouse().IsDragging());
  }
}

TEST_F(ScreenWindow, TheDragPictureIsPaintedByTheWindowUntilTheRelease) {
  const QPoint from = Centre(0);
  Press(wnd, from);
  // The press alone starts the drag. No move is needed before IsDragging turns true.
  ASSERT_TRUE(wnd->Mouse().IsDragging());
  const QSize size = wnd->Mouse().DragImageSize();
  const PaneRect pane = wnd->Layout().Geometry().PositionRect(0);
  // The drag picture is the pane less one pixel on each side.
  EXPECT_EQ(size, QSize(pane.Width() - 2, pane.Height() - 2));
  Move(wnd, from + QPoint(300, 220));
  const QPoint at = wnd->Mouse().DragImagePos();
  // The picture follows the pointer by the same offset: its top left moves from (pane.left + 1,
  // pane.top + 1) by (300, 220).
  EXPECT_EQ(at, QPoint(pane.left + 1 + 300, pane.top + 1 + 220));
  // A new picture of the pane under the drag repaints it: the whole window
  // as painted now still shows the drag picture's frame and channel 0's
  // picture in it.
  VideoPicture p = Solid(5, 240);
  wnd->Feed().Publish(p);
  const QImage shown = wnd->RenderToImage();
  // Saving a screenshot is optional and only happens when the variable is set.
  if (const char* shots = std::getenv("VIDARC_SCREENSHOTS")) shown.save(QString(shots) + "/drag.png");
  EXPECT_EQ(shown.pixel(at), qRgb(0x96, 0x50, 0x50));
  // A 10 x 10 patch 20 pixels inside the drag picture, kept to compare after the release.
  const QImage before = shown.copy(QRect(at + QPoint(20, 20), QSize(10, 10)));
  Release(wnd, from + QPoint(300, 220));
  EXPECT_FALSE(wnd->Mouse().IsDragging());
  const QImage after = wnd->RenderToImage();
  // After the release, neither the frame pixel nor the patch is painted any more.
  EXPECT_NE(after.pixel(at), qRgb(0x96, 0x50, 0x50));
  EXPECT_NE(after.copy(QRect(at + QPoint(20, 20), QSize(10, 10))), before);
}

TEST_F(ScreenWindow, AClickOnAPaneMakesItThePtzCamera) {
  // A click picks the PTZ camera only with the panel live and live video on. Position 6 holds
  // channel 6 in the order SetUp leaves.
  owner.ptzPanelLive = true;
  owner.ptzChannel = 0;
  Click(wnd, Centre(6));
  EXPECT_EQ(owner.ptzChannel, 6);
  // Without live video, or with the panel closed, nothing.
  session.liveOn = false;
  Click(wnd, Centre(7));
  EXPECT_EQ(owner.ptzChannel, 6);
  session.liveOn = true;
  owner.ptzPanelLive = false;
  Click(wnd, Centre(7));
  EXPECT_EQ(owner.ptzChannel, 6);
}

TEST_F(ScreenWindow, NoDragInTheOnePaneLayoutOrWhileTheDomeMenuIsOpen) {
  // While the dome menu is open, neither a drag nor a double click reaches the owner.
  owner.domeMenu = true;
  Drag(Centre(0), Centre(5));
  EXPECT_EQ(wnd->Layout().PaneOrder().GetPaneChannel(0), 0);
  EXPECT_EQ(wnd->Mouse().DragSource(), -1);
  DoubleClick(wnd, Centre(0));
  EXPECT_TRUE(owner.selected.empty());
  owner.domeMenu = false;
  wnd->Layout().SetLayout(0);
  // In the one-pane layout, a press does not start a drag.
  Press(wnd, QPoint(400, 300));
  EXPECT_FALSE(wnd->Mouse().IsDragging());
  Release(wnd, QPoint(400, 300));
  // A double click in the one-pane layout does nothing unless it undoes a zoom.
  DoubleClick(wnd, QPoint(400, 300));
  EXPECT_TRUE(owner.selected.empty());
  EXPECT_TRUE(owner.zoomRestored.empty());
}

TEST_F(ScreenWindow, DoubleClickShowsThePaneAloneAndTheNextGoesBack) {
  struct Case {
    int layout, page;
  } cases[] = {{14, 0}, {13, 1}, {1, 2}, {7, 1}};
  for (const Case& c : cases) {
    owner.selected.clear();
    owner.zoomRestored.clear();
    wnd->Layout().SetLayoutPage(c.layout, c.page);
    ASSERT_EQ(wnd->Layout().GetLayoutPage(), c.page);
    // The last position of the page.
    struct {
      int position = -1;
    } c2;
    // The highest set bit of the page mask is the page's last position.
    for (int p = 0; p < 16; ++p)
      if (wnd->Layout().m_wPageMask & (1u << p)) c2.position = p;
    ASSERT_GE(c2.position, 0) << c.layout;
    const int channel = wnd->Layout().PaneOrder().GetPaneChannel(c2.position);
    DoubleClick(wnd, Centre(c2.position));
    ASSERT_EQ(owner.selected, std::vector<int>{channel});
    // The double click zooms the pane and tells the owner it came from a double click.
    EXPECT_TRUE(owner.selectedFromDoubleClick);
    EXPECT_TRUE(wnd->Layout().m_bZoomed);
    // The owner shows the channel alone (as the main window does).
    wnd->Layout().ShowSingleChannel(channel);
    // The second double click can be anywhere in the window. It restores the layout and page,
    // reports the layout once, and clears the page hold.
    DoubleClick(wnd, QPoint(400, 300));
    EXPECT_FALSE(wnd->Layout().m_bZoomed);
    EXPECT_EQ(wnd->Layout().m_nLayout, c.layout);
    EXPECT_EQ(wnd->Layout().GetLayoutPage(), c.page);
    EXPECT_EQ(owner.zoomRestored, std::vector<int>{c.layout});
    EXPECT_FALSE(wnd->Layout().m_bHoldPage);
  }
}

TEST_F(ScreenWindow, FullScreenAndEveryWayBack) {
  const QRect normal = wnd->geometry();
  struct Way {
    const char* name;
    std::function<void()> leave;
    // leaves is false for close and Alt+F4. Those keep full screen with the window still visible,
    // and the test ends full screen itself with Exit.
    bool leaves;
  } ways[] = {
      {"Escape", [&] { Key(wnd, Qt::Key_Escape); }, true},
      {"Enter", [&] { Key(wnd, Qt::Key_Return); }, true},
      {"right click", [&] { RightClick(); }, true},
      {"popup escape", [&] { wnd->FullScreen().DivisionPopup()->OnCommand(409); }, true},
      {"window-manager close", [&] { wnd->close(); }, false},
      {"Alt+F4", [&] { Key(wnd, Qt::Key_F4, Qt::AltModifier); }, false},
  };
  // The offscreen platform gives one screen, so the last screen that monitor 3 clamps to is also
  // the first.
  QScreen* screen = QGuiApplication::screens().front();
  for (const Way& w : ways) {
    // A monitor number beyond the screens present takes the last screen.
    wnd->FullScreen().Enter(3);
    ASSERT_TRUE(wnd->FullScreen().IsFullScreen()) << w.name;
    EXPECT_TRUE(wnd->isWindow());
    EXPECT_EQ(wnd->geometry(), screen->geometry());
    ASSERT_NE(wnd->FullScreen().DivisionPopup(), nullptr);
    w.leave();
    QApplication::processEvents();
    EXPECT_EQ(wnd->FullScreen().IsFullScreen(), !w.leaves) << w.name;
    if (!w.leaves) {
      EXPECT_TRUE(wnd->isVisible()) << w.name;
      wnd->FullScreen().Exit();
    }
    // Whatever the way out, the window goes back under its parent at its old geometry, and the
    // popup is gone.
    EXPECT_FALSE(wnd->isWindow()) << w.name;
    EXPECT_EQ(wnd->parentWidget(), &parent);
    EXPECT_EQ(wnd->geometry(), normal);
    EXPECT_EQ(wnd->FullScreen().DivisionPopup(), nullptr);
  }
  // Outside full screen Enter and Escape are taken by the window and do
  // nothing.
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Outside full screen the key is accepted by the window, so it does not travel on to the parent.
  QApplication::sendEvent(wnd, &esc);
  EXPECT_TRUE(esc.isAccepted());
  EXPECT_FALSE(wnd->FullScreen().IsFullScreen());
}

TEST_F(ScreenWindow, PopupButtonsPickLayoutsAndThePointerWakesThePopup) {
  wnd->FullScreen().Enter(0);
  ASSERT_TRUE(wnd->FullScreen().IsFullScreen());
  CDivisionPopupDlg* popup = wnd->FullScreen().DivisionPopup();
  // The popup shows itself once, shortly after full screen starts.
  EXPECT_TRUE(PollUntil([&] { return popup->isVisible(); }));
  // Buttons 400-408 reach the owner as the same layout codes as in the DivisionButtonLayout table,
  // and full screen stays on.
  for (int id = 400; id <= 408; ++id) popup->OnCommand(id);
  EXPECT_EQ(owner.splitModes, (std::vector<int>{0, 1, 2, 3, 5, 6, 7, 13, 14}));
  EXPECT_TRUE(wnd->FullScreen().IsFullScreen());
  popup->ShowPopup(false);
  // The pointer at the bottom centre shows the popup.
  Move(wnd, QPoint(wnd->width() / 2, wnd->height() - 10));
  EXPECT_TRUE(PollUntil([&] { return popup->isVisible(); }));
  QApplication::processEvents();
  popup->ShowPopup(false);
  // Elsewhere it stays hidden.
  Move(wnd, QPoint(10, 10));
  Move(wnd, QPoint(wnd->width() / 2, wnd->height() / 2));
  QApplication::processEvents();
  EXPECT_FALSE(popup->isVisible());
  wnd->FullScreen().Exit();
}

TEST_F(ScreenWindow, RightClickStartsAndStopsTheLiveBackup) {
  // The backup flags and writer factory stay the same for every case; only the dialog answers
  // change.
  owner.backup.liveOn = true;
  owner.backup.writerAvailable = true;
  owner.makeWriter = [](const std::string&) { return std::make_unique<FakeWriter>(); };
  struct Case {
    const char* name;
    std::vector<DialogAnswers::Action> answers;
    std::vector<std::string> names;  // writers asked for
    // Two dialogs in turn: a confirmation, then the name prompt. Any Cancel stops before a writer
    // is asked for, and an empty name still starts one.
    int starts;
  } cases[] = {
      {"OK and a name", {Ok, TypeName("gate")}, {"gate"}, 1},
      {"OK and no name", {Ok, TypeName("")}, {""}, 1},
      {"OK then Cancel", {Ok, Cancel}, {}, 0},
      {"Cancel", {Cancel}, {}, 0},
  };
  for (const Case& c : cases) {
    owner.backupNames.clear();
    owner.backupStarts = 0;
    // The counters, writer and running flag are reset so each case starts from no backup.
    owner.writer.reset();
    owner.backup.running = false;
    DialogAnswers answers;
    for (const auto& a : c.answers) answers.Add(a);
    RightClick();
    // seen equal to the number of answers shows that no unplanned dialog came up.
    EXPECT_EQ(answers.seen, int(c.answers.size())) << c.name;
    EXPECT_EQ(owner.backupNames, c.names) << c.name;
    EXPECT_EQ(owner.backupStarts, c.starts) << c.name;
    EXPECT_EQ(owner.writer != nullptr, c.starts == 1) << c.name;
  }
  // While one runs the right click offers to stop it: Cancel keeps it.
  owner.StartLiveBackup(std::make_unique<FakeWriter>());
  {
    DialogAnswers answers;
    answers.Add(Cancel);
    RightClick();
    EXPECT_EQ(owner.backupStops, 0);
  }
  {
    DialogAnswers answers;
    answers.Add(Ok);
    RightClick();
    EXPECT_EQ(answers.seen, 1);
    EXPECT_EQ(owner.backupStops, 1);
    EXPECT_EQ(owner.writer, nullptr);
  }
  // Without live video, or during a download, nothing is asked.
  for (bool live : {false, true}) {
    session.liveOn = live;
    owner.backup.transferOn = live;
    DialogAnswers answers;
    RightClick();
    QApplication::processEvents();
    EXPECT_EQ(answers.seen, 0);
  }
}

TEST_F(ScreenWindow, DestroyedInFullScreenItGoesBackUnderItsParent) {
  wnd->FullScreen().Enter(0);
  ASSERT_TRUE(wnd->isWindow());
  // Destroying the window while in full screen first leaves full screen: the window goes back
  // under its parent and the popup is gone.
  wnd->DestroyWindow();
  EXPECT_FALSE(wnd->FullScreen().IsFullScreen());
  EXPECT_EQ(wnd->parentWidget(), &parent);
  EXPECT_EQ(wnd->FullScreen().DivisionPopup(), nullptr);
}
