#include "platform/screensaver.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFileInfo>
#include <QString>
#include <cstdlib>

namespace vidarc {
namespace {
uint g_cookie = 0;
bool g_inhibited = false;

// Whether a session bus can be there at all. Without one, asking Qt for it
// would only start its D-Bus thread to find nothing (and that thread outlives
// the application object until the process ends).
bool SessionBusPossible() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime && QFileInfo::exists(QString::fromLocal8Bit(runtime) + QStringLiteral("/bus"));
}

QDBusInterface* Service() {
  if (!SessionBusPossible()) return nullptr;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return nullptr;
  auto* i = new QDBusInterface(QStringLiteral("org.freedesktop.ScreenSaver"),
                               QStringLiteral("/org/freedesktop/ScreenSaver"),
                               QStringLiteral("org.freedesktop.ScreenSaver"), bus);
  if (!i->isValid()) {
    delete i;
    return nullptr;
  }
  return i;
}
}  // namespace

void ScreenSaverOff() {
  if (g_inhibited) return;
  QDBusInterface* s = Service();
  if (!s) return;
  QDBusReply<uint> r = s->call(QStringLiteral("Inhibit"), QStringLiteral("vidarc"),
                               QStringLiteral("Showing recorder video"));
  if (r.isValid()) {
    g_cookie = r.value();
    g_inhibited = true;
  }
  delete s;
}

void ScreenSaverOn() {
  if (!g_inhibited) return;
  QDBusInterface* s = Service();
  if (s) {
    s->call(QStringLiteral("UnInhibit"), g_cookie);
    delete s;
  }
  g_inhibited = false;
}

}  // namespace vidarc
