// The hand-off between producers and one worker: drain, stop, what is freed
// and what is refused. Every wait here is on an event, with generous limits.
#include "media/decode/threadholder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/event.h"

namespace vidarc {
namespace {

std::atomic<int> g_alive{0};

struct Item {
  explicit Item(int v) : value(v) { ++g_alive; }
  ~Item() { --g_alive; }
  int value;
};

// A worker that records what it took. The first item can be held at a gate,
// so that the test knows where the worker stands.
class Holder : public ThreadHolder<Item> {
 public:
  explicit Holder(bool gateFirst) : m_gateFirst(gateFirst) { StartWorker(); }
  ~Holder() override { StopWorker(false); }

  CEvent atGate, open;
  std::vector<int> done;  // read only after the worker has ended

 protected:
  void Run() override {
    while (!StopRequested()) {
      if (!WaitForItem(kIdleWaitMs)) continue;
      std::unique_ptr<Item> item = TakeItem();
      if (!item) continue;
      if (m_gateFirst && done.empty()) {
        atGate.Set();
        open.Wait(60000);
      }
      done.push_back(item->value);
    }
  }

 private:
  bool m_gateFirst;
};

TEST(ThreadHolder, DrainingStopWorksOffEveryQueuedItem) {
  {
    Holder h(true);
    ASSERT_TRUE(h.Append(std::make_unique<Item>(0)));
    ASSERT_TRUE(h.atGate.Wait(60000));
    for (int i = 1; i < 50; ++i) ASSERT_TRUE(h.Append(std::make_unique<Item>(i)));
    // Let go from another thread: the drain has to wait on the worker.
    std::thread release([&] { h.open.Set(); });
    EXPECT_TRUE(h.StopWorker(true, 60000, 60000));
    release.join();
    ASSERT_EQ(50u, h.done.size());
    for (int i = 0; i < 50; ++i) EXPECT_EQ(i, h.done[size_t(i)]);
    EXPECT_FALSE(h.IsRunning());
  }
  EXPECT_EQ(0, g_alive.load());
}

// Many workers stopped together: each is drained, all are asked to stop,
// then each is joined. A worker held inside its item does not keep the
// others from ending, and none takes anything after the request.
TEST(ThreadHolder, WorkersStoppedSideBySide) {
  {
    Holder held(true), idle(false), busy(false);
    ASSERT_TRUE(held.Append(std::make_unique<Item>(0)));
    ASSERT_TRUE(held.atGate.Wait(60000));
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(busy.Append(std::make_unique<Item>(i)));
    busy.WaitDrained(60000);
    EXPECT_EQ(0u, busy.QueuedCount());
    for (Holder* h : {&held, &idle, &busy}) h->RequestStop();
    EXPECT_FALSE(idle.Append(std::make_unique<Item>(99))) << "a worker asked to stop takes nothing more";
    EXPECT_TRUE(idle.StopWorker(false, 60000, 60000));
    EXPECT_TRUE(busy.StopWorker(false, 60000, 60000));
    EXPECT_EQ(20u, busy.done.size());
    EXPECT_TRUE(held.IsRunning());  // still inside its first item
    held.open.Set();
    EXPECT_TRUE(held.StopWorker(false, 60000, 60000));
    EXPECT_EQ(1u, held.done.size());
  }
  EXPECT_EQ(0, g_alive.load());
}

TEST(ThreadHolder, PlainStopFreesWhatIsQueuedAndRefusesMore) {
  {
    Holder h(true);
    ASSERT_TRUE(h.Append(std::make_unique<Item>(0)));
    ASSERT_TRUE(h.atGate.Wait(60000));
    for (int i = 1; i < 10; ++i) ASSERT_TRUE(h.Append(std::make_unique<Item>(i)));
    EXPECT_EQ(9u, h.QueuedCount());
    // The worker is let go only once the stop is under way.
    std::thread release([&] {
      while (!h.StopRequested()) std::this_thread::yield();
      h.open.Set();
    });
    EXPECT_TRUE(h.StopWorker(false, 0, 60000));
    release.join();
    EXPECT_EQ(std::vector<int>{0}, h.done);  // the rest was never worked on
    EXPECT_EQ(0u, h.QueuedCount());
    EXPECT_EQ(0, g_alive.load());
    EXPECT_FALSE(h.Append(std::make_unique<Item>(99)));
    EXPECT_EQ(0, g_alive.load());
  }
  EXPECT_EQ(0, g_alive.load());
}

// Past its limit the owner still never leaves the worker running over a
// holder that is about to go: it joins the worker's current call.
TEST(ThreadHolder, StopPastTheLimitStillJoins) {
  Holder h(true);
  ASSERT_TRUE(h.Append(std::make_unique<Item>(0)));
  ASSERT_TRUE(h.atGate.Wait(60000));
  std::thread release([&] {
    while (!h.StopRequested()) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let the owner's short limit pass
    h.open.Set();
  });
  h.StopWorker(true, 0, 1);
  release.join();
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(std::vector<int>{0}, h.done);
}

TEST(ThreadHolder, StopOfAnIdleWorkerAndASecondStop) {
  Holder h(false);
  EXPECT_TRUE(h.StopWorker(true));  // nothing queued: no drain wait
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(h.StopWorker(true));  // the destructor's stop comes again
  EXPECT_FALSE(h.Append(std::make_unique<Item>(1)));
}

}  // namespace
}  // namespace vidarc
