#include "platform/screensaver.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace vidarc {
namespace {
uint g_cookie = 0;
bool g_inhibited = false;

QDBusInterface* Service() {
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
