#pragma once
// The hand-off between a producing thread and one worker that consumes its
// items: a queue of owned items, a lock, a wake-up signal, a stop flag and a
// bounded stop.
//
// Producers append (the holder takes ownership and wakes the worker); the
// worker waits at most a short time for work, takes the oldest item and works
// on it outside the lock. The owner stops the worker by the flag and waits,
// up to a limit, for the worker's own signal that it has left its loop (and,
// for a drain, that it has taken the last item): a stop ends as soon as the
// worker does. Whatever is still queued is freed.
//
// A derived class starts its worker with StartWorker() at the end of its
// constructor and must call StopWorker() in its own destructor (before its
// members go), since the worker runs the derived class's Run(). The worker
// runs on a thread of its own unless StartWorker is given other threads to
// run on (workerthreads.h); joining it is the same either way.
//
// A worker may instead run as a series of turns on a pool (CTurnThreads):
// the derived class overrides Turn() as well and starts with StartTurns().
// Each Append, stop request, drain request and restart then makes the
// worker ready (and TurnAgain, for work a turn left), and a
// pool thread runs one Turn() of it, never two at once; a turn does what is
// queued and returns, and the turn that sees the stop flag ends the worker
// (EndTurns). Given threads without turns, StartTurns runs Run() as a loop.
// Drain, stop, limits and what is freed are the same in both.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "media/decode/workerthreads.h"

namespace vidarc {

template <class Item>
class ThreadHolder {
 public:
  // How long a worker's turn waits for an item. The wake-up signal covers
  // everything it waits for (items and the stop flag), so the limit only
  // bounds a turn; every time-out of an idle worker costs a wake-up.
  static constexpr int kIdleWaitMs = 500;
  // How long the owner waits for the worker to drain its queue (live stop)
  // and to end after the stop flag; generous, since a decoder call may take
  // a while on a loaded machine.
  static constexpr int kDrainLimitMs = 3000;
  static constexpr int kEndLimitMs = 10000;

  ThreadHolder() = default;
  ThreadHolder(const ThreadHolder&) = delete;
  ThreadHolder& operator=(const ThreadHolder&) = delete;
  virtual ~ThreadHolder() { StopWorker(false); }

  // Producer side: appends the item and wakes the worker. A holder whose
  // worker has stopped takes nothing: the item is freed and false returned.
  bool Append(std::unique_ptr<Item> item) {
    if (!item) return false;
    {
      std::lock_guard<std::mutex> g(m_queueLock);
      if (m_stop.load() || m_closed) return false;
      m_queue.push_back(std::move(item));
    }
    if (m_turnPool) m_turnPool->Ready(*m_turnWorker);
    else m_wake.notify_one();
    return true;
  }

  // Items waiting now.
  size_t QueuedCount() const {
    std::lock_guard<std::mutex> g(m_queueLock);
    return m_queue.size();
  }
  // True from StartWorker until the worker has left its loop.
  bool IsRunning() const { return m_running.load(); }
  bool StopRequested() const { return m_stop.load(); }
  // True once the owner waits for the queue to drain: a worker that holds
  // items back for a while (CVideoThread) then takes them all.
  bool DrainWanted() const { return m_drainWanted.load(); }

  // Owner side. With `drainFirst` (stopping live video) it first waits until
  // the queue is empty, but no longer than the drain limit and not at all
  // when the worker has already ended. Then it sets the stop flag and waits
  // for the worker to end, up to the end limit; the thread is joined when it
  // has ended. Items still queued are freed. Returns true when the worker has
  // ended (or never ran).
  // Owner side, for stopping many workers at once: waits until the queue is
  // empty or the worker has ended (bounded by the drain limit)...
  void WaitDrained(int drainLimitMs = kDrainLimitMs) {
    WantDrain();
    std::unique_lock<std::mutex> g(m_queueLock);
    m_ownerWake.wait_for(g, std::chrono::milliseconds(drainLimitMs),
                         [this] { return !m_running.load() || m_queue.empty(); });
  }
  // ...and asks the worker to stop without waiting for it; StopWorker then
  // waits for it and joins it. So the workers end side by side.
  void RequestStop() {
    {
      std::lock_guard<std::mutex> g(m_queueLock);
      m_stop.store(true);
      m_wake.notify_all();
    }
    if (m_turnPool) m_turnPool->Ready(*m_turnWorker);  // the turn that ends it
  }

  bool StopWorker(bool drainFirst, int drainLimitMs = kDrainLimitMs, int endLimitMs = kEndLimitMs) {
    using std::chrono::milliseconds;
    if (drainFirst) WantDrain();
    std::unique_lock<std::mutex> g(m_queueLock);
    if (drainFirst)
      m_ownerWake.wait_for(g, milliseconds(drainLimitMs), [this] { return !m_running.load() || m_queue.empty(); });
    // Under the lock, so that a worker about to wait cannot miss the flag and
    // sleep out its whole wait.
    m_stop.store(true);
    m_wake.notify_all();
    if (m_turnPool) {
      g.unlock();
      m_turnPool->Ready(*m_turnWorker);  // the turn that ends it
      g.lock();
    }
    bool ended = m_ownerWake.wait_for(g, milliseconds(endLimitMs), [this] { return !m_running.load(); });
    g.unlock();
    if (m_turnPool) {
      // As a join: past the limit this waits for the worker's current turn.
      // A worker whose ending turn never came is ended here, on the owner's
      // thread, which the pool no longer shares it with.
      m_turnPool->Detach(*m_turnWorker);
      if (m_running.load()) Turn();
      if (m_running.load()) EndTurns();
      ended = true;
    }
    if (m_run) {
      // Never leave a thread running over an object that is about to go:
      // past the limit the join waits for the worker's current call.
      m_run->Join();
      m_run.reset();
      ended = true;
    }
    ClearQueue(true);
    return ended;
  }

 protected:
  // The worker's body; it polls StopRequested() and returns when it is set.
  virtual void Run() = 0;
  // One turn of a worker that runs in turns: does what is queued (or part
  // of it) and returns; when StopRequested() it ends the worker's work and
  // calls EndTurns(). Never runs on two threads at once.
  virtual void Turn() {}

  void StartWorker(IWorkerThreads& threads = OwnThreads()) {
    m_stop.store(false);
    m_running.store(true);
    m_run = threads.Start([this] {
      Run();
      // Last actions: refuse producers and tell the owner, under the lock so
      // that an owner between its test and its wait cannot miss the signal.
      // The owner joins before the holder goes, so the signal outlives this.
      std::lock_guard<std::mutex> g(m_queueLock);
      m_stop.store(true);
      m_running.store(false);
      m_ownerWake.notify_all();
    });
  }

  // As StartWorker, but on threads that run workers in turns (Turn()) when
  // `threads` are such; the first turn comes at once.
  void StartTurns(IWorkerThreads& threads = OwnThreads()) {
    CTurnThreads* pool = threads.Turns();
    if (!pool) {
      StartWorker(threads);
      return;
    }
    m_stop.store(false);
    m_running.store(true);
    m_turnWorker = std::make_unique<TurnWorker>(*this);
    m_turnPool = pool;
    pool->Attach(*m_turnWorker);
    pool->Ready(*m_turnWorker);
  }

  // In turns: one more turn after the current one (at once when none
  // runs), behind the workers that are ready now: for work a turn left
  // queued. Any thread.
  void TurnAgain() {
    if (m_turnPool) m_turnPool->Ready(*m_turnWorker);
  }

  // Worker side, in turns: the worker has left its work, as a loop that
  // returns (refuses producers, tells the owner). No turn follows.
  void EndTurns() {
    std::lock_guard<std::mutex> g(m_queueLock);
    m_stop.store(true);
    m_running.store(false);
    m_ownerWake.notify_all();
  }

  // Worker side: waits up to `ms` for an item (or a stop request); true when
  // an item is waiting.
  bool WaitForItem(int ms) {
    std::unique_lock<std::mutex> g(m_queueLock);
    return m_wake.wait_for(g, std::chrono::milliseconds(ms), [this] { return !m_queue.empty() || m_stop.load(); }) &&
           !m_queue.empty();
  }

  // Worker side: waits up to `ms` (a pause of the worker's own), ending at
  // once when a stop is asked for; true when it was.
  bool SleepUnlessStopped(int ms) {
    std::unique_lock<std::mutex> g(m_queueLock);
    return m_wake.wait_for(g, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
  }

  // Worker side: waits up to `ms` until `ready()` holds or a stop is asked
  // for; returns ready(). `ready` is tested under the queue's lock (it must
  // not take it); whoever makes it true calls WakeWorker() afterwards.
  template <class Ready>
  bool WaitUntil(int ms, Ready ready) {
    std::unique_lock<std::mutex> g(m_queueLock);
    m_wake.wait_for(g, std::chrono::milliseconds(ms), [&] { return m_stop.load() || ready(); });
    return ready();
  }
  // Wakes a worker waiting in WaitUntil (or for an item) to test again.
  void WakeWorker() {
    std::lock_guard<std::mutex> g(m_queueLock);
    m_wake.notify_all();
  }

  // Owner side: waits up to `ms` until done(queued, taken, running) holds:
  // the items waiting, the items the worker has taken so far and whether it
  // still runs. Every take and the worker's end wake it. True when `done`
  // held; `done` is called under the queue's lock.
  template <class Done>
  bool WaitOnQueue(int ms, Done done) {
    std::unique_lock<std::mutex> g(m_queueLock);
    return m_ownerWake.wait_for(g, std::chrono::milliseconds(ms),
                                [&] { return done(m_queue.size(), m_taken, m_running.load()); });
  }

  // Worker side: wakes an owner waiting in WaitOnQueue to test again.
  void NotifyOwner() {
    std::lock_guard<std::mutex> g(m_queueLock);
    m_ownerWake.notify_all();
  }

  // Worker side: takes the oldest item; *countBefore receives the number of
  // items that were waiting, this one included.
  std::unique_ptr<Item> TakeItem(size_t* countBefore = nullptr) {
    std::lock_guard<std::mutex> g(m_queueLock);
    if (countBefore) *countBefore = m_queue.size();
    if (m_queue.empty()) return nullptr;
    std::unique_ptr<Item> item = std::move(m_queue.front());
    m_queue.pop_front();
    ++m_taken;
    m_ownerWake.notify_all();  // a draining owner may go on or see progress
    return item;
  }

  // Frees every queued item; with `close` the holder takes no more.
  void ClearQueue(bool close) {
    std::deque<std::unique_ptr<Item>> gone;
    {
      std::lock_guard<std::mutex> g(m_queueLock);
      gone.swap(m_queue);
      if (close) m_closed = true;
    }
  }

 private:
  // The drain is wanted from now on; a worker in turns gets a turn for it.
  void WantDrain() {
    m_drainWanted.store(true);
    if (m_turnPool) m_turnPool->Ready(*m_turnWorker);
  }

  class TurnWorker : public CTurnThreads::Worker {
   public:
    explicit TurnWorker(ThreadHolder& holder) : m_holder(holder) {}
    void Turn() override {
      if (m_holder.m_running.load()) m_holder.Turn();
    }

   private:
    ThreadHolder& m_holder;
  };

  mutable std::mutex m_queueLock;
  std::condition_variable m_wake;       // the worker waits on it: items, stop
  std::condition_variable m_ownerWake;  // the owner waits on it: queue drained, worker ended
  std::deque<std::unique_ptr<Item>> m_queue;
  uint64_t m_taken = 0;  // items the worker has taken
  bool m_closed = false;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_drainWanted{false};
  std::unique_ptr<IWorkerThreads::Run> m_run;
  // In turns: the pool and this holder's place in it (set before any turn).
  CTurnThreads* m_turnPool = nullptr;
  std::unique_ptr<TurnWorker> m_turnWorker;
};

}  // namespace vidarc
