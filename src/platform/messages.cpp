#include "platform/messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimerEvent>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace vidarc {
namespace {

const QEvent::Type kMsgEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// A posted message. Qt's event queue orders the post before the delivery,
// but with locks of its own that a race detector does not see; a release
// by every poster and an acquire before an event is looked at state that
// order where it can see it, so that the event itself and what the poster
// wrote before posting count as visible to the handler.
struct MsgEvent : QEvent {
  MsgEvent(UINT m, WPARAM wp, LPARAM lp) : QEvent(kMsgEventType), msg(m), w(wp), l(lp) {}
  UINT msg;
  WPARAM w;
  LPARAM l;
};
std::atomic<uint64_t> g_posts{0};

struct Registry {
  std::mutex lock;
  std::unordered_map<HWND, CMsgPort*> ports;
  std::atomic<HWND> next{1};
};
Registry& Reg() {
  static Registry* r = new Registry;  // lives to the end of the process
  return *r;
}

}  // namespace

CMsgPort::CMsgPort(Handler handler, QObject* parent) : QObject(parent), m_handler(std::move(handler)) {
  Registry& r = Reg();
  m_hwnd = r.next.fetch_add(1);
  std::lock_guard<std::mutex> g(r.lock);
  r.ports[m_hwnd] = this;
}

CMsgPort::~CMsgPort() {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  r.ports.erase(m_hwnd);
}

void CMsgPort::SetTimer(UINT id, int intervalMs) {
  KillTimer(id);
  int qid = startTimer(intervalMs < 1 ? 1 : intervalMs);
  if (qid) m_timers[id] = qid;
}

void CMsgPort::KillTimer(UINT id) {
  auto it = m_timers.find(id);
  if (it == m_timers.end()) return;
  killTimer(it->second);
  m_timers.erase(it);
}

LRESULT CMsgPort::Dispatch(UINT msg, WPARAM w, LPARAM l) {
  if (!m_handler) return 0;
  // A copy, so that a handler that replaces itself keeps running safely.
  Handler h = m_handler;
  return h(msg, w, l);
}

bool CMsgPort::event(QEvent* e) {
  (void)g_posts.load(std::memory_order_acquire);
  if (e->type() == kMsgEventType) {
    auto* m = static_cast<MsgEvent*>(e);
    Dispatch(m->msg, m->w, m->l);
    return true;
  }
  return QObject::event(e);
}

void CMsgPort::timerEvent(QTimerEvent* e) {
  for (const auto& [id, qid] : m_timers) {
    if (qid == e->timerId()) {
      Dispatch(WM_TIMER, id, 0);
      return;
    }
  }
}

bool PostMessage(HWND target, UINT msg, WPARAM w, LPARAM l) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.ports.find(target);
  if (it == r.ports.end()) return false;
  // Under the lock, so the port cannot be deleted between lookup and post;
  // Qt drops the event if the port is deleted before it is delivered.
  auto* e = new MsgEvent(msg, w, l);
  g_posts.fetch_add(1, std::memory_order_release);
  QCoreApplication::postEvent(it->second, e);
  return true;
}

LRESULT SendMessage(HWND target, UINT msg, WPARAM w, LPARAM l) {
  if (!IsUiThread()) {
    PostMessage(target, msg, w, l);
    return 0;
  }
  CMsgPort* port = nullptr;
  {
    Registry& r = Reg();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.ports.find(target);
    if (it == r.ports.end()) return 0;
    port = it->second;
  }
  // Ports are deleted only on the user-interface thread, which is this one.
  return port->Dispatch(msg, w, l);
}

bool IsWindow(HWND target) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  return r.ports.count(target) != 0;
}

QObject* ObjectFromHandle(HWND target) {
  if (!IsUiThread()) return nullptr;
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.ports.find(target);
  return it == r.ports.end() ? nullptr : it->second->OwnerObject();
}

bool IsUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace vidarc
