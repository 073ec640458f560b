#pragma once
// The threads that workers' loops run on (ThreadHolder). The program gives
// every worker a thread of its own, started with the worker and joined when
// it ends (OwnThreads()), except where many workers each have a little to
// do many times a second (a connection's decoding threads): CTurnThreads
// runs those as turns on a few threads of its own (below). CParkedThreads keeps the threads of ended workers
// parked and hands them the next loops: for a process that starts and stops
// workers many times a second, such as a fuzz target that makes a
// connection's decoding threads for every input. Either way a loop runs on
// a thread apart from the one that started it, so the hand-off between
// producers, worker and owner is the same.
//
// Threads: Start and Join are called by a worker's owner (Join once, before
// whatever the loop uses goes); a run that is never joined is joined when
// it goes. CParkedThreads may be used by several owners at once; every run
// it started must have been joined before it goes.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vidarc {

class CTurnThreads;

class IWorkerThreads {
 public:
  // One loop running on a thread.
  class Run {
   public:
    virtual ~Run() = default;
    // Returns once the loop has returned.
    virtual void Join() = 0;
  };

  virtual ~IWorkerThreads() = default;
  // Runs `loop` on a thread other than the caller's; returns at once.
  virtual std::unique_ptr<Run> Start(std::function<void()> loop) = 0;
  // The pool that runs workers as turns instead of loops, if these threads
  // are one; a worker that has no turns is given a loop all the same.
  virtual CTurnThreads* Turns() { return nullptr; }
};

// A new thread for every loop, ended with it.
class COwnThreads : public IWorkerThreads {
 public:
  std::unique_ptr<Run> Start(std::function<void()> loop) override {
    return std::make_unique<OwnRun>(std::move(loop));
  }

 private:
  class OwnRun : public Run {
   public:
    explicit OwnRun(std::function<void()> loop) : m_thread(std::move(loop)) {}
    ~OwnRun() override { Join(); }
    void Join() override {
      if (m_thread.joinable()) m_thread.join();
    }

   private:
    std::thread m_thread;
  };
};

// The program's workers' threads (stateless; any thread).
inline IWorkerThreads& OwnThreads() {
  static COwnThreads threads;
  return threads;
}

class CParkedThreads : public IWorkerThreads {
 public:
  CParkedThreads();
  ~CParkedThreads() override;
  CParkedThreads(const CParkedThreads&) = delete;
  CParkedThreads& operator=(const CParkedThreads&) = delete;

  // On a parked thread when one is free, else on a new one that is kept.
  std::unique_ptr<Run> Start(std::function<void()> loop) override;
  // Threads made so far (tests).
  size_t ThreadCount() const;

 private:
  struct Slot;
  class ParkedRun;
  void Park(Slot& slot);
  void Release(Slot& slot);

  mutable std::mutex m_lock;
  std::condition_variable m_wake;  // runs ended (each thread is woken by its slot's own)
  std::vector<std::unique_ptr<Slot>> m_slots;
  bool m_quit = false;
};

// A few threads that run many workers in turns. A worker whose work comes in
// small pieces many times a second (a channel's pictures) does not wait on a
// thread of its own: it is made ready when work arrives, and a pool thread
// runs one turn of it, in which it does what has arrived, back to back. A
// thread that ends a turn goes on with the next ready worker without
// sleeping. A sleeping thread is woken when work is ready and no thread is
// in a turn, or when the oldest ready worker has waited kBacklogWait: while
// one thread keeps up, the work stays on it, back to back and with warm
// caches, instead of a wake-up per piece on every processor; as it falls
// behind, more threads join in. No ready worker waits much longer than
// kBacklogWait on turns that hold their threads while others sleep.
//
// A worker's turns never overlap: a worker made ready during its turn is
// run again after it, behind the workers that were ready before. Workers
// are run in the order they were made ready.
//
// Threads: Attach, Ready and Detach from any thread; Detach must not be
// called from the worker's own turn. After Detach has returned no turn of
// the worker runs or is left to run. The threads are started as workers
// attach (no more than there are workers, up to the limit) and end with the
// pool; every worker must have been detached before the pool goes. Loops
// (Start) run on threads of their own, as with OwnThreads().
class CTurnThreads : public IWorkerThreads {
 public:
  class Worker {
   public:
    virtual ~Worker() = default;
    // One turn: does the work there is now and returns (a pool thread).
    virtual void Turn() = 0;

   private:
    friend class CTurnThreads;
    // The pool's, under its lock.
    bool attached = false;
    bool queued = false;   // in the ready list
    bool running = false;  // a pool thread is in its turn
    bool again = false;    // made ready during its turn
  };

  // At most `maxThreads` threads (at least 1); DefaultThreadLimit() when 0.
  explicit CTurnThreads(size_t maxThreads = 0);
  ~CTurnThreads() override;
  CTurnThreads(const CTurnThreads&) = delete;
  CTurnThreads& operator=(const CTurnThreads&) = delete;

  // The processors the calling thread may run on (a process's threads
  // inherit its set), at least one.
  static size_t UsableProcessors();
  // UsableProcessors(), at least two.
  static size_t DefaultThreadLimit();

  void Attach(Worker& w);
  // The worker has work: a turn is run for it (after its current one).
  void Ready(Worker& w);
  // Takes the worker out of the ready list and waits for its running turn
  // to end.
  void Detach(Worker& w);

  std::unique_ptr<Run> Start(std::function<void()> loop) override { return OwnThreads().Start(std::move(loop)); }
  CTurnThreads* Turns() override { return this; }

  // Threads started so far, and the turns run (tests, diagnostics).
  size_t ThreadCount() const;
  uint64_t TurnCount() const;

 private:
  struct ReadyEntry {
    Worker* worker;
    std::chrono::steady_clock::time_point since;  // made ready
  };
  // How long the front of the list may wait while threads sleep: well
  // within a frame's time at 30 a second, and long enough that sixteen
  // channels' pictures mostly run on one thread (fewer wake-ups, warmer
  // caches: about 8 % less processor time per picture than 4 ms).
  static constexpr std::chrono::milliseconds kBacklogWait{15};

  // A pool thread's own wake-up, while it sleeps.
  struct Sleeper {
    std::condition_variable wake;
    bool woken = false;  // taken off the list by a waker
  };

  void Serve();
  // With `deferred`, the thread to wake is handed back instead of signalled,
  // for the caller to signal once it has let go of the lock.
  void WakeIfNeeded(Sleeper** deferred = nullptr);
  bool WakeOne(Sleeper** deferred = nullptr);
  bool FrontIsLate() const;
  void Sleep(std::unique_lock<std::mutex>& g, Sleeper& self);
  void Watch(std::unique_lock<std::mutex>& g);

  const size_t m_maxThreads;
  mutable std::mutex m_lock;
  std::condition_variable m_watchWake;   // the watcher's; the pool's end
  std::condition_variable m_turnEnded;   // Detach waits on it
  std::deque<ReadyEntry> m_ready;
  std::vector<std::thread> m_threads;
  size_t m_attached = 0;
  std::vector<Sleeper*> m_sleepers;  // threads asleep (not the watcher), the latest last
  size_t m_inTurns = 0;   // threads in a worker's turn
  bool m_watching = false;  // a thread is in Watch
  bool m_watchIdle = false;  // the watcher waits for work, not for time
  uint64_t m_turns = 0;
  bool m_quit = false;
};

}  // namespace vidarc
