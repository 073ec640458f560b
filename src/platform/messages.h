#pragma once
// Numbered window messages with two word parameters, delivered on the
// user-interface thread as Qt events.
//
// A window or worker that receives messages owns a CMsgPort. The port gets a
// handle (HWND) that is never reused; PostMessage looks the handle up under a
// lock, so a message to a target that is gone is dropped instead of reaching
// freed memory. Qt discards events still queued for a port when it is deleted.
#include <QObject>
#include <functional>
#include <map>

#include "platform/msgids.h"

namespace vidarc {

using HWND = uint64_t;  // 0 is no window
constexpr HWND kNoWindow = 0;

class CMsgPort : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<LRESULT(UINT msg, WPARAM w, LPARAM l)>;

  // Create on the user-interface thread; the handler runs there.
  explicit CMsgPort(Handler handler, QObject* parent = nullptr);
  ~CMsgPort() override;

  HWND GetSafeHwnd() const { return m_hwnd; }
  void SetHandler(Handler h) { m_handler = std::move(h); }
  // The window the port belongs to, if any (so that a handle found in a
  // message can be turned back into its window while it lives).
  void SetOwnerObject(QObject* o) { m_owner = o; }
  QObject* OwnerObject() const { return m_owner; }

  // Timers keyed by the program's timer ids; each tick arrives as WM_TIMER
  // with wParam = id. Setting an id that runs restarts it with the new period.
  void SetTimer(UINT id, int intervalMs);
  void KillTimer(UINT id);
  bool HasTimer(UINT id) const { return m_timers.count(id) != 0; }

  // Delivers a message at once (user-interface thread only).
  LRESULT Dispatch(UINT msg, WPARAM w, LPARAM l);

 protected:
  bool event(QEvent* e) override;
  void timerEvent(QTimerEvent* e) override;

 private:
  Handler m_handler;
  QObject* m_owner = nullptr;
  HWND m_hwnd;
  std::map<UINT, int> m_timers;  // program id -> Qt timer id
};

// Posts to the target's queue; false when the target does not exist.
// Safe from any thread.
bool PostMessage(HWND target, UINT msg, WPARAM w = 0, LPARAM l = 0);

// Delivers at once and returns the handler's result. Only the user-interface
// thread sends; from any other thread the message is posted instead and 0 is
// returned, so that a worker can never block on the interface.
LRESULT SendMessage(HWND target, UINT msg, WPARAM w = 0, LPARAM l = 0);

// Whether a handle still names a live port.
bool IsWindow(HWND target);

// The window behind a live handle; null when the handle is gone or has no
// window. User-interface thread only (the window may go at any later step).
QObject* ObjectFromHandle(HWND target);

// True on the thread that runs the Qt event loop.
bool IsUiThread();

}  // namespace vidarc
