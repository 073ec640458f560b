// The hand-off between producers and one worker: drain, stop, what is freed
// and what is refused, with the worker on a thread of its own, on a parked
// thread of a pool and in turns on a pool shared with other workers; and
// the pools themselves. Every wait here is on an event, with generous
// limits.
#include "media/decode/threadholder.h"

#include <gtest/gtest.h>
#include <sched.h>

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

// A worker that records what it took, as a loop or in turns (whichever its
// threads run). The first item can be held at a gate, so that the test
// knows where the worker stands.
class Holder : public ThreadHolder<Item> {
 public:
  Holder(bool gateFirst, IWorkerThreads& threads) : m_gateFirst(gateFirst) { StartTurns(threads); }
  ~Holder() override { StopWorker(false); }

  CEvent atGate, open;
  std::vector<int> done;  // read only after the worker has ended
  std::atomic<size_t> count{0};   // items worked on so far
  std::atomic<int> overlaps{0};   // turns that began while another ran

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
  void Turn() override {
    if (m_inTurn.fetch_add(1) != 0) ++overlaps;
    while (!StopRequested()) {
      std::unique_ptr<Item> item = TakeItem();
      if (!item) break;
      if (m_gateFirst && done.empty()) {
        atGate.Set();
        open.Wait(60000);
      }
      done.push_back(item->value);
      ++count;
    }
    --m_inTurn;
    if (StopRequested()) EndTurns();
  }

 private:
  bool m_gateFirst;
  std::atomic<int> m_inTurn{0};
};

// Every holder test runs with each kind of worker threads: the program's
// own, the parked pool's, whose threads outlive the holders, and turns on a
// pool of two threads.
enum class Threads { kOwn, kParked, kTurns };

class ThreadHolderOn : public testing::TestWithParam<Threads> {
 protected:
  IWorkerThreads& threads() {
    switch (GetParam()) {
      case Threads::kOwn: return OwnThreads();
      case Threads::kParked: return pool;
      case Threads::kTurns: break;
    }
    return turns;
  }
  CParkedThreads pool;
  CTurnThreads turns{2};
};

INSTANTIATE_TEST_SUITE_P(Each, ThreadHolderOn, testing::Values(Threads::kOwn, Threads::kParked, Threads::kTurns),
                         [](const testing::TestParamInfo<Threads>& i) {
                           return std::string(i.param == Threads::kOwn      ? "OwnThreads"
                                              : i.param == Threads::kParked ? "ParkedThreads"
                                                                            : "TurnThreads");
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

// Workers in turns on a small pool: each worker's items are worked on in
// order and never by two threads at once, however many workers share the
// threads and whichever thread takes a worker's turn.
TEST(TurnThreads, WorkersKeepTheirOrderAndNeverOverlap) {
  constexpr int kWorkers = 8, kItems = 300;
  {
    CTurnThreads turns(2);
    std::vector<std::unique_ptr<Holder>> holders;
    for (int w = 0; w < kWorkers; ++w) holders.push_back(std::make_unique<Holder>(false, turns));
    EXPECT_EQ(2u, turns.ThreadCount());
    // Two producers, each feeding half the workers in turn, item by item.
    auto feed = [&](int first) {
      for (int i = 0; i < kItems; ++i)
        for (int w = first; w < kWorkers; w += 2) ASSERT_TRUE(holders[size_t(w)]->Append(std::make_unique<Item>(i)));
    };
    std::thread a(feed, 0), b(feed, 1);
    a.join();
    b.join();
    for (auto& h : holders) {
      EXPECT_TRUE(h->StopWorker(true, 60000, 60000));
      ASSERT_EQ(size_t(kItems), h->done.size());
      for (int i = 0; i < kItems; ++i) ASSERT_EQ(i, h->done[size_t(i)]);
      EXPECT_EQ(0, h->overlaps.load());
    }
  }
  EXPECT_EQ(0, g_alive.load());
}

// One thread for sixteen workers, one of which never runs dry: a turn takes
// only what was waiting when it began, so every other worker is served
// while the busy one is still being fed.
TEST(TurnThreads, OneThreadServesEveryWorker) {
  CTurnThreads turns(1);
  Holder busy(false, turns);
  std::vector<std::unique_ptr<Holder>> others;
  for (int w = 0; w < 15; ++w) others.push_back(std::make_unique<Holder>(false, turns));
  EXPECT_EQ(1u, turns.ThreadCount());
  std::atomic<bool> othersDone{false};
  std::thread feeder([&] {
    for (int i = 0; !othersDone.load(); ++i) {
      busy.Append(std::make_unique<Item>(i));
      while (busy.QueuedCount() > 64 && !othersDone.load()) std::this_thread::yield();
    }
  });
  for (int round = 0; round < 10; ++round)
    for (auto& h : others) ASSERT_TRUE(h->Append(std::make_unique<Item>(round)));
  CEvent never;
  bool served = false;
  for (int i = 0; i < 60000 && !served; i += 5) {
    served = busy.count.load() > 0;
    for (auto& h : others) served = served && h->count.load() == 10;
    if (!served) never.Wait(5);
  }
  othersDone = true;
  feeder.join();
  EXPECT_TRUE(served);
  for (auto& h : others) EXPECT_TRUE(h->StopWorker(false, 60000, 60000));
  EXPECT_TRUE(busy.StopWorker(false, 60000, 60000));
}

// A worker stopped while every pool thread is held by another: a plain stop
// and a drain stop each give up after their limits, take the worker out of
// the pool and end it on the owner's thread, freeing what it had queued;
// the held worker goes on once let go.
TEST(TurnThreads, StopWhileThePoolIsHeldIsBounded) {
  {
    CTurnThreads turns(1);
    Holder held(true, turns);
    ASSERT_TRUE(held.Append(std::make_unique<Item>(0)));
    ASSERT_TRUE(held.atGate.Wait(60000));
    for (bool drain : {false, true}) {
      Holder queued(false, turns);
      for (int i = 0; i < 50; ++i) ASSERT_TRUE(queued.Append(std::make_unique<Item>(i)));
      EXPECT_EQ(50u, queued.QueuedCount());
      EXPECT_TRUE(queued.StopWorker(drain, 20, 20)) << drain;
      EXPECT_FALSE(queued.IsRunning());
      EXPECT_EQ(0u, queued.QueuedCount());
      EXPECT_TRUE(queued.done.empty());
      EXPECT_FALSE(queued.Append(std::make_unique<Item>(99)));
    }
    EXPECT_EQ(1, g_alive.load());  // the held worker's item alone
    held.open.Set();
    for (int i = 1; i < 5; ++i) ASSERT_TRUE(held.Append(std::make_unique<Item>(i)));
    EXPECT_TRUE(held.StopWorker(true, 60000, 60000));
    EXPECT_EQ(std::vector<int>({0, 1, 2, 3, 4}), held.done);
  }
  EXPECT_EQ(0, g_alive.load());
}

// Work made ready while every awake thread is in a turn waits for those
// turns only a little: a turn that holds its thread (a slow decoder call)
// does not keep another worker waiting while a thread sleeps, though
// nothing else arrives to wake one.
TEST(TurnThreads, AReadyWorkerIsNotLeftBehindAHeldTurn) {
  {
    CTurnThreads turns(2);
    Holder held(true, turns);
    Holder other(false, turns);
    ASSERT_TRUE(held.Append(std::make_unique<Item>(0)));
    ASSERT_TRUE(held.atGate.Wait(60000));
    CEvent never;
    // The second thread runs a first item and goes back to sleep (the test
    // only shows less if it is still awake when the next item comes).
    ASSERT_TRUE(other.Append(std::make_unique<Item>(6)));
    for (int i = 0; i < 60000 && other.count.load() < 1; i += 5) never.Wait(5);
    never.Wait(50);
    // Well before the held turn's gate gives up by itself.
    ASSERT_TRUE(other.Append(std::make_unique<Item>(7)));
    for (int i = 0; i < 30000 && other.count.load() < 2; i += 5) never.Wait(5);
    EXPECT_EQ(2u, other.count.load());
    held.open.Set();
    EXPECT_TRUE(other.StopWorker(true, 60000, 60000));
    EXPECT_TRUE(held.StopWorker(true, 60000, 60000));
    EXPECT_EQ(std::vector<int>({6, 7}), other.done);
  }
  EXPECT_EQ(0, g_alive.load());
}

// The pool starts no more threads than it has workers, up to its limit,
// and none for loops (they run on threads of their own).
TEST(TurnThreads, ThreadsFollowTheWorkersUpToTheLimit) {
  CTurnThreads turns(3);
  EXPECT_EQ(0u, turns.ThreadCount());
  {
    Holder one(false, turns);
    EXPECT_EQ(1u, turns.ThreadCount());
    std::vector<std::unique_ptr<Holder>> more;
    for (int w = 0; w < 5; ++w) more.push_back(std::make_unique<Holder>(false, turns));
    EXPECT_EQ(3u, turns.ThreadCount());
  }
  std::thread::id loopThread;
  turns.Start([&] { loopThread = std::this_thread::get_id(); })->Join();
  EXPECT_NE(loopThread, std::this_thread::get_id());
  EXPECT_EQ(3u, turns.ThreadCount());
  EXPECT_GE(CTurnThreads::DefaultThreadLimit(), 2u);
}

// The pool is sized by the processors the process may run on, not by the
// machine's: threads past those only take turns on the same processors.
// Two at least, so that a held turn does not hold up the other workers.
TEST(TurnThreads, ThePoolIsSizedByTheProcessorsItMayRunOn) {
  cpu_set_t own;
  ASSERT_EQ(0, sched_getaffinity(0, sizeof own, &own));
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &own)) cpus.push_back(cpu);
  struct Case {
    size_t processors, threads;
  };
  for (const Case& k : {Case{1, 2}, Case{3, 3}}) {
    if (cpus.size() < k.processors) continue;  // not on this machine
    // On a thread of its own, limited to the first few processors of the
    // test's set; the pool's threads inherit the limit.
    std::thread([&] {
      cpu_set_t few;
      CPU_ZERO(&few);
      for (size_t i = 0; i < k.processors; ++i) CPU_SET(cpus[i], &few);
      ASSERT_EQ(0, sched_setaffinity(0, sizeof few, &few));
      EXPECT_EQ(k.processors, CTurnThreads::UsableProcessors());
      CTurnThreads turns;
      std::vector<std::unique_ptr<Holder>> holders;
      for (int w = 0; w < 16; ++w) holders.push_back(std::make_unique<Holder>(false, turns));
      EXPECT_EQ(k.threads, turns.ThreadCount()) << k.processors << " processors";
    }).join();
  }
}

}  // namespace
}  // namespace vidarc
