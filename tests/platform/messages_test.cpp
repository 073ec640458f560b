/*
 * Checks the message layer that stands in for window messages: a CMsgPort owns a handle, and its
 * handler runs on the UI thread for messages posted from any thread, sent on the UI thread, or
 * raised by its timers. The tests cover FIFO order across threads, no delivery once a port is
 * destroyed, no handle reuse, how send differs between threads, timer ids, and that program
 * message numbers are unique. Queued messages are handled only while the Qt event loop runs, so
 * each test pumps it explicitly.
 */
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace vidarc {
namespace {

// Runs the event loop until `done` or the time-out.
template <typename Pred>
bool PumpUntil(Pred done, int timeoutMs = 3000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    // Each call processes events for at most 10 ms, so the time-out is checked at least that
    // often.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// One handled message, together with the thread it was handled on.
struct Seen {
  UINT msg;
  WPARAM w;
  LPARAM l;
  bool onUiThread;
};

TEST(Messages, PostedFromWorkerHandledOnUiThreadInOrder) {
  std::vector<Seen> seen;
  // The handler writes `seen` without a lock because it is expected to run only on the UI thread,
  // which is checked per message.
  CMsgPort port([&](UINT m, WPARAM w, LPARAM l) {
    seen.push_back({m, w, l, IsUiThread()});
    return LRESULT(0);
  });
  HWND h = port.GetSafeHwnd();
  std::thread worker([h] {
    EXPECT_FALSE(IsUiThread());
    // MakeStatus packs a kind and a code into the LPARAM; for example, MakeStatus(2, 7) unpacks to
    // StatusKind 2 and StatusCode 7.
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(PostMessage(h, WM_STATUS_BOX, WPARAM(i), MakeStatus(2, i)));
  });
  // Joining before pumping queues all 100 posts ahead of any handling, so the order check below
  // tests the queue itself.
  worker.join();
  ASSERT_TRUE(PumpUntil([&] { return seen.size() == 100; }));
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(seen[i].msg, WM_STATUS_BOX);
    EXPECT_EQ(seen[i].w, WPARAM(i));
    EXPECT_EQ(StatusKind(seen[i].l), 2);
    EXPECT_EQ(StatusCode(seen[i].l), i);
    EXPECT_TRUE(seen[i].onUiThread);
  }
}

TEST(Messages, TargetDestroyedWithMessagesQueuedGetsNone) {
  std::atomic<int> calls{0};
  auto* port = new CMsgPort([&](UINT, WPARAM, LPARAM) { ++calls; return LRESULT(0); });
  HWND h = port->GetSafeHwnd();
  EXPECT_TRUE(PostMessage(h, WM_USER + 1));
  EXPECT_TRUE(IsWindow(h));
  delete port;
  // Destruction invalidates the handle at once: later posts fail and a send returns 0.
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(PostMessage(h, WM_USER + 2));
  EXPECT_EQ(SendMessage(h, WM_USER + 3), 0);
  QCoreApplication::processEvents();
  // Both flushes would deliver the earlier queued WM_USER + 1 if destruction had left it in the
  // queue.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(calls.load(), 0);
}

// The poster keeps posting to a handle whose port is deleted under it; the 20 rounds give the race
// more chances to show up under sanitizers.
TEST(Messages, PostersRacingDestructionNeverReachFreedPort) {
  for (int round = 0; round < 20; ++round) {
    std::atomic<bool> stop{false};
    auto* port = new CMsgPort([](UINT, WPARAM, LPARAM) { return LRESULT(0); });
    HWND h = port->GetSafeHwnd();
    std::thread poster([&] {
      while (!stop) PostMessage(h, WM_USER + 5);
    });
    QCoreApplication::processEvents();
    delete port;
    QCoreApplication::processEvents();
    stop = true;
    poster.join();
    QCoreApplication::processEvents();
  }
  SUCCEED();  // the sanitizers are the judge here
}

TEST(Messages, HandlesAreNeverReused) {
  HWND first;
  {
    CMsgPort a([](UINT, WPARAM, LPARAM) { return LRESULT(0); });
    first = a.GetSafeHwnd();
  }
  CMsgPort b([](UINT, WPARAM, LPARAM) { return LRESULT(0); });
  EXPECT_NE(b.GetSafeHwnd(), first);
  EXPECT_NE(b.GetSafeHwnd(), kNoWindow);
}

TEST(Messages, SendOnUiThreadReturnsResultAndFromWorkerPosts) {
  int handled = 0;
  CMsgPort port([&](UINT m, WPARAM w, LPARAM) {
    ++handled;
    return LRESULT(m == WM_DIVISION_SELECT ? w * 2 : 0);
  });
  // On the UI thread a send calls the handler synchronously and returns its result: 21 doubled is
  // 42.
  EXPECT_EQ(SendMessage(port.GetSafeHwnd(), WM_DIVISION_SELECT, 21), 42);
  EXPECT_EQ(handled, 1);
  std::thread worker([&] { EXPECT_EQ(SendMessage(port.GetSafeHwnd(), WM_DIVISION_SELECT, 1), 0); });
  worker.join();
  // Right after the join the count is unchanged: a send from another thread only queues the
  // message and returns 0.
  EXPECT_EQ(handled, 1);
  ASSERT_TRUE(PumpUntil([&] { return handled == 2; }));
}

TEST(Messages, TimersArriveAsWmTimerWithTheirIds) {
  std::vector<WPARAM> ticks;
  CMsgPort port([&](UINT m, WPARAM w, LPARAM) {
    if (m == WM_TIMER) ticks.push_back(w);
    return LRESULT(0);
  });
  port.SetTimer(TIMER_FRAME_RATE, 5);
  ASSERT_TRUE(PumpUntil([&] { return ticks.size() >= 3; }));
  port.KillTimer(TIMER_FRAME_RATE);
  EXPECT_FALSE(port.HasTimer(TIMER_FRAME_RATE));
  for (WPARAM id : ticks) EXPECT_EQ(id, TIMER_FRAME_RATE);
  size_t n = ticks.size();
  // 30 ms spans six 5 ms periods, so a timer that was still running would have added ticks.
  QThread::msleep(30);
  QCoreApplication::processEvents();
  EXPECT_EQ(ticks.size(), n);
}

// A window tells its messages apart by number alone: two messages sharing a
// number would reach each other's handlers.
TEST(Messages, EveryProgramMessageHasANumberOfItsOwn) {
  std::set<UINT> seen;
  for (UINT m : kProgramMessages) {
    EXPECT_GT(m, WM_USER) << m;
    // On failure the message names the duplicate by its offset from WM_USER.
    EXPECT_TRUE(seen.insert(m).second) << "WM_USER + " << (m - WM_USER) << " is used twice";
  }
  EXPECT_NE(WM_SET_BUTTON_LOOK, WM_SCREEN_PANES_CHANGED);
  // Numbers that have always meant these messages keep their values.
  EXPECT_EQ(WM_STATUS_BOX, 21030u);
  EXPECT_EQ(WM_SKINBUTTON_PRESS, WM_USER + 2000);
}

}  // namespace
}  // namespace vidarc
