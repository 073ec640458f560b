// The hand-off between producers and one worker: drain, stop, what is freed
// and what is refused, with the worker on a thread of its own and on a
// parked thread of a pool; and the pool itself. Every wait here is on an
// event, with generous limits.
#include "media/decode/threadholder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/decode/workerthreads.h"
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
  Holder(bool gateFirst, IWorkerThreads& threads) : m_gateFirst(gateFirst) { StartWorker(threads); }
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

// Every holder test runs with both kinds of worker threads: the program's
// own and the pool's, whose threads outlive the holders.
enum class Threads { kOwn, kParked };

class ThreadHolderOn : public testing::TestWithParam<Threads> {
 protected:
  IWorkerThreads& threads() { return GetParam() == Threads::kOwn ? OwnThreads() : pool; }
  CParkedThreads pool;
};

INSTANTIATE_TEST_SUITE_P(Both, ThreadHolderOn, testing::Values(Threads::kOwn, Threads::kParked),
                         [](const testing::TestParamInfo<Threads>& i) {
                           return std::string(i.param == Threads::kOwn ? "OwnThreads" : "ParkedThreads");
                         });

TEST_P(ThreadHolderOn, DrainingStopWorksOffEveryQueuedItem) {
  {
    Holder h(true, threads());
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
TEST_P(ThreadHolderOn, WorkersStoppedSideBySide) {
  {
    Holder held(true, threads()), idle(false, threads()), busy(false, threads());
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

TEST_P(ThreadHolderOn, PlainStopFreesWhatIsQueuedAndRefusesMore) {
  {
    Holder h(true, threads());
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
TEST_P(ThreadHolderOn, StopPastTheLimitStillJoins) {
  Holder h(true, threads());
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

TEST_P(ThreadHolderOn, StopOfAnIdleWorkerAndASecondStop) {
  Holder h(false, threads());
  EXPECT_TRUE(h.StopWorker(true));  // nothing queued: no drain wait
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(h.StopWorker(true));  // the destructor's stop comes again
  EXPECT_FALSE(h.Append(std::make_unique<Item>(1)));
}

// A worker started after another has ended takes the parked thread; the
// holder's contract is kept across the reuse (its own stop, items freed).
TEST(ParkedThreads, HoldersOneAfterAnotherShareOneThread) {
  CParkedThreads pool;
  for (int round = 0; round < 3; ++round) {
    Holder h(false, pool);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(h.Append(std::make_unique<Item>(i)));
    EXPECT_TRUE(h.StopWorker(true, 60000, 60000));
    EXPECT_EQ(std::vector<int>({0, 1, 2, 3, 4}), h.done) << round;
    EXPECT_FALSE(h.IsRunning());
  }
  EXPECT_EQ(1u, pool.ThreadCount());
  EXPECT_EQ(0, g_alive.load());
}

// Loops that run at the same time get threads of their own (these two wait
// for each other), never the caller's; a joined loop's thread is handed the
// next one.
TEST(ParkedThreads, RunsAtTheSameTimeTakeThreadsOfTheirOwn) {
  CParkedThreads pool;
  CEvent a, b;
  std::thread::id idA, idB;
  auto runA = pool.Start([&] {
    idA = std::this_thread::get_id();
    a.Set();
    b.Wait(60000);
  });
  auto runB = pool.Start([&] {
    idB = std::this_thread::get_id();
    b.Set();
    a.Wait(60000);
  });
  runA->Join();
  runB->Join();
  EXPECT_NE(idA, idB);
  EXPECT_NE(idA, std::this_thread::get_id());
  EXPECT_NE(idB, std::this_thread::get_id());
  EXPECT_EQ(2u, pool.ThreadCount());
  std::thread::id again;
  pool.Start([&] { again = std::this_thread::get_id(); })->Join();
  EXPECT_TRUE(again == idA || again == idB);
  EXPECT_EQ(2u, pool.ThreadCount());
}

// Join returns only once the loop has returned; a run that goes without a
// join is joined as it goes, and its thread is free again.
TEST(ParkedThreads, JoinWaitsForTheLoop) {
  CParkedThreads pool;
  CEvent started, open;
  std::atomic<bool> returned{false};
  auto run = pool.Start([&] {
    started.Set();
    open.Wait(60000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    returned = true;
  });
  ASSERT_TRUE(started.Wait(60000));
  std::thread release([&] { open.Set(); });
  run->Join();
  EXPECT_TRUE(returned.load());
  release.join();
  run->Join();  // a second join returns at once

  returned = false;
  pool.Start([&] { returned = true; });  // dropped at once: joined as it goes
  EXPECT_TRUE(returned.load());
  EXPECT_EQ(1u, pool.ThreadCount());
}

}  // namespace
}  // namespace vidarc
