#include "media/decode/workerthreads.h"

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
