#include "media/decode/workerthreads.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>

namespace vidarc {

// A parked thread and the loop it is given. All fields are the pool's,
// under its lock. Each thread waits on a condition of its own, so that a
// loop handed to one wakes that one alone: with one condition for all, a
// connection that starts sixteen workers woke every parked thread sixteen
// times over.
struct CParkedThreads::Slot {
  std::thread thread;
  std::condition_variable wake;  // a loop handed over, the pool's end
  std::function<void()> loop;    // handed over, not yet taken
  bool taken = false;          // a run holds this slot (until it is joined)
  bool done = true;            // the run's loop has returned
};

class CParkedThreads::ParkedRun : public IWorkerThreads::Run {
 public:
  ParkedRun(CParkedThreads& pool, Slot& slot) : m_pool(pool), m_slot(&slot) {}
  ~ParkedRun() override { Join(); }
  void Join() override {
    if (!m_slot) return;
    m_pool.Release(*m_slot);
    m_slot = nullptr;
  }

 private:
  CParkedThreads& m_pool;
  Slot* m_slot;
};

CParkedThreads::CParkedThreads() = default;

CParkedThreads::~CParkedThreads() {
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_quit = true;
    for (auto& s : m_slots) s->wake.notify_one();
  }
  for (auto& s : m_slots) s->thread.join();
}

size_t CParkedThreads::ThreadCount() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_slots.size();
}

std::unique_ptr<IWorkerThreads::Run> CParkedThreads::Start(std::function<void()> loop) {
  Slot* slot = nullptr;
  {
    std::lock_guard<std::mutex> g(m_lock);
    for (auto& s : m_slots)
      if (!s->taken) {
        slot = s.get();
        break;
      }
    if (!slot) {
      m_slots.push_back(std::make_unique<Slot>());
      slot = m_slots.back().get();
      slot->thread = std::thread([this, slot] { Park(*slot); });
    }
    slot->taken = true;
    slot->done = false;
    slot->loop = std::move(loop);
    slot->wake.notify_one();
  }
  return std::make_unique<ParkedRun>(*this, *slot);
}

void CParkedThreads::Park(Slot& slot) {
  std::unique_lock<std::mutex> g(m_lock);
  for (;;) {
    slot.wake.wait(g, [&] { return m_quit || slot.loop; });
    if (!slot.loop) return;
    std::function<void()> loop = std::move(slot.loop);
    slot.loop = nullptr;
    g.unlock();
    loop();
    loop = nullptr;  // what the loop holds goes before its owner hears it ended
    g.lock();
    slot.done = true;
    m_wake.notify_all();
  }
}

void CParkedThreads::Release(Slot& slot) {
  std::unique_lock<std::mutex> g(m_lock);
  m_wake.wait(g, [&] { return slot.done; });
  slot.taken = false;
}

}  // namespace vidarc

namespace vidarc {

// A thread past those that the work keeps awake only sleeps, so the limit
// matters where the machine is busy with other work: there each thread is a
// share of the processors, and fewer threads than processors left a fast
// forward of sixteen channels behind. More threads than the processors the
// process may run on (taskset, a container's share) gain nothing: they
// take turns on the same processors, with a wake-up and a switch each time.
// Two at least, so that one decoder call that holds its thread does not
// hold up the other channels.
size_t CTurnThreads::DefaultThreadLimit() { return std::max<size_t>(UsableProcessors(), 2); }

size_t CTurnThreads::UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return size_t(CPU_COUNT(&set));
  const size_t hw = std::thread::hardware_concurrency();
  return hw > 0 ? hw : 1;
}

CTurnThreads::CTurnThreads(size_t maxThreads) : m_maxThreads(maxThreads ? maxThreads : DefaultThreadLimit()) {}

CTurnThreads::~CTurnThreads() {
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_quit = true;
    for (Sleeper* s : m_sleepers) s->wake.notify_one();
    m_watchWake.notify_all();
  }
  for (auto& t : m_threads) t.join();
}

size_t CTurnThreads::ThreadCount() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_threads.size();
}

uint64_t CTurnThreads::TurnCount() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_turns;
}

void CTurnThreads::Attach(Worker& w) {
  std::lock_guard<std::mutex> g(m_lock);
  if (w.attached) return;
  w.attached = true;
  w.queued = w.running = w.again = false;
  ++m_attached;
  // No more threads than workers: a connection with one channel has one.
  if (m_threads.size() < m_attached && m_threads.size() < m_maxThreads)
    m_threads.emplace_back([this] { Serve(); });
}

void CTurnThreads::Ready(Worker& w) {
  // The thread is signalled after the lock is let go: signalled under it,
  // it wakes only to wait for the lock, and letting go wakes it a second
  // time, both on the producer's account (the receive thread, once a frame).
  Sleeper* woken = nullptr;
  {
    std::lock_guard<std::mutex> g(m_lock);
    if (!w.attached) return;
    if (w.running) {
      w.again = true;
      return;
    }
    if (w.queued) return;
    w.queued = true;
    m_ready.push_back({&w, std::chrono::steady_clock::now()});
    WakeIfNeeded(&woken);
  }
  // A pool thread and its Sleeper last until the pool goes, which no
  // attached worker outlives.
  if (woken) woken->wake.notify_one();
}

void CTurnThreads::Detach(Worker& w) {
  std::unique_lock<std::mutex> g(m_lock);
  if (!w.attached) return;
  w.attached = false;
  w.again = false;
  if (w.queued) {
    for (auto it = m_ready.begin(); it != m_ready.end(); ++it)
      if (it->worker == &w) {
        m_ready.erase(it);
        break;
      }
    w.queued = false;
  }
  m_turnEnded.wait(g, [&] { return !w.running; });
  if (--m_attached == 0) m_watchWake.notify_all();  // the watcher leaves
}

// Under the lock. A thread that is awake and between turns (about to look
// at the list) takes the next ready worker by itself. Otherwise a sleeping
// thread is woken when no thread is in a turn, or when the worker at the
// front of the list has waited longer than the backlog may: while one
// thread keeps up, the work stays on it and runs back to back, with warm
// caches and no wake-up per piece; when it falls behind (a busy machine, a
// fast forward, a burst of key frames) the front ages and more threads
// join in, one per check. The checks run as work is made ready and as turns
// begin; the watcher (Watch) covers turns that hold their threads while
// nothing else arrives.
void CTurnThreads::WakeIfNeeded(Sleeper** deferred) {
  // Work waits while a turn holds a thread: the idle watcher starts looking.
  if (m_watchIdle && !m_ready.empty() && m_inTurns > 0) {
    m_watchIdle = false;
    m_watchWake.notify_one();
  }
  const size_t free = m_threads.size() - m_sleepers.size() - (m_watching ? 1 : 0) - m_inTurns;
  if (m_ready.size() <= free) return;
  if (m_inTurns > 0 && !FrontIsLate()) return;
  if (!WakeOne(deferred) && m_watching) m_watchWake.notify_one();
}

// Under the lock. The thread that went to sleep last is woken: its
// processor's caches are the warmest, and the work stays on as few threads
// as keep up with it (a condition variable wakes the longest sleeper).
bool CTurnThreads::WakeOne(Sleeper** deferred) {
  if (m_sleepers.empty()) return false;
  Sleeper* s = m_sleepers.back();
  m_sleepers.pop_back();
  s->woken = true;
  if (deferred) *deferred = s;
  else s->wake.notify_one();
  return true;
}

bool CTurnThreads::FrontIsLate() const {
  return !m_ready.empty() && std::chrono::steady_clock::now() - m_ready.front().since >= kBacklogWait;
}

// Under the lock, by a thread with nothing to take. While workers are
// attached one sleeping thread is the watcher; the others sleep until they
// are woken.
void CTurnThreads::Sleep(std::unique_lock<std::mutex>& g, Sleeper& self) {
  if (!m_watching && m_attached > 0) {
    Watch(g);
    return;
  }
  self.woken = false;
  m_sleepers.push_back(&self);
  self.wake.wait(g, [&] { return self.woken || m_quit; });
  if (!self.woken) m_sleepers.erase(std::find(m_sleepers.begin(), m_sleepers.end(), &self));
}

// While work is ready the watcher looks at the list every kBacklogWait
// (with none, it sleeps until some waits behind a turn) and leaves to work when
// the front is late or no thread is in a turn, so that no worker waits much
// longer than that behind turns that hold their threads (slow decoder calls)
// when no further work comes to trigger the check. As it leaves, the watch
// passes to a sleeping thread.
void CTurnThreads::Watch(std::unique_lock<std::mutex>& g) {
  m_watching = true;
  for (;;) {
    if (m_ready.empty()) {
      // Nothing ready can grow late: the watcher sleeps until work waits
      // behind a turn (WakeIfNeeded wakes it then) instead of looking every
      // kBacklogWait while the channels are idle between their pictures.
      m_watchIdle = true;
      m_watchWake.wait(g);
      m_watchIdle = false;
    } else {
      m_watchWake.wait_for(g, kBacklogWait);
    }
    if (m_quit || m_attached == 0) break;
    if (!m_ready.empty() && (m_inTurns == 0 || FrontIsLate())) break;
  }
  m_watching = false;
  if (!m_ready.empty()) WakeOne();
}

void CTurnThreads::Serve() {
  // Named, so that a profile or a count of the process's threads tells the
  // pool's threads from the rest.
  pthread_setname_np(pthread_self(), "vidarc-turns");
  Sleeper self;
  std::unique_lock<std::mutex> g(m_lock);
  for (;;) {
    if (m_ready.empty()) {
      if (m_quit) return;
      Sleep(g, self);
      continue;
    }
    Worker* w = m_ready.front().worker;
    m_ready.pop_front();
    w->queued = false;
    w->running = true;
    ++m_turns;
    ++m_inTurns;
    WakeIfNeeded();
    g.unlock();
    w->Turn();
    g.lock();
    --m_inTurns;
    w->running = false;
    if (w->again && w->attached) {
      // Behind the workers that were ready before it.
      m_ready.push_back({w, std::chrono::steady_clock::now()});
      w->queued = true;
    }
    w->again = false;
    m_turnEnded.notify_all();
  }
}

}  // namespace vidarc
