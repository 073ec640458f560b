#pragma once
// The threads that workers' loops run on (ThreadHolder). The program gives
// every worker a thread of its own, started with the worker and joined when
// it ends (OwnThreads()). CParkedThreads keeps the threads of ended workers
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
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vidarc {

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

}  // namespace vidarc
