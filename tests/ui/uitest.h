#pragma once
// Small helpers for driving widgets in tests: mouse and key events sent
// straight to a widget, and a window that records the messages it gets.
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/messages.h"
#include "ui/skin.h"

namespace vidarc::test {

inline void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                  Qt::MouseButtons buttons = Qt::NoButton) {
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) buttons |= button;
  QPointF local(pos), global(w->mapToGlobal(pos));
  QMouseEvent e(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
inline void Press(QWidget* w, QPoint p) { Mouse(w, QEvent::MouseButtonPress, p); }
inline void Release(QWidget* w, QPoint p) { Mouse(w, QEvent::MouseButtonRelease, p); }
inline void Hover(QWidget* w, QPoint p) { Mouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
inline void Drag(QWidget* w, QPoint p) { Mouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
inline void Leave(QWidget* w) {
  QEvent e(QEvent::Leave);
  QApplication::sendEvent(w, &e);
}
inline void KeyDown(QWidget* w, int key, bool autoRepeat = false, const QString& text = QString()) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text, autoRepeat);
  QApplication::sendEvent(w, &e);
}
inline void KeyUp(QWidget* w, int key, const QString& text = QString()) {
  QKeyEvent e(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &e);
}

// A key press as the keyboard gives it: the shortcut check first (which
// swallows Alt+F4), then the press and the release.
inline void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent over(QEvent::ShortcutOverride, key, mods);
  QApplication::sendEvent(w, &over);
  if (over.isAccepted()) return;
  QKeyEvent down(QEvent::KeyPress, key, mods);
  QApplication::sendEvent(w, &down);
  QKeyEvent up(QEvent::KeyRelease, key, mods);
  QApplication::sendEvent(w, &up);
}

// Keeps a picture of the widget under VIDARC_SCREENSHOT_DIR when it is set.
inline void Shot(QWidget* w, const char* name) {
  const QByteArray dir = qgetenv("VIDARC_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(QString::fromLocal8Bit(dir));
  w->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
}

// WCAG's contrast ratio of two colours (1 to 21): a caption reads on a face
// from 4.5.
inline double Contrast(QColor a, QColor b) {
  auto luminance = [](QColor c) {
    auto lin = [](int v) {
      const double s = v / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.red()) + 0.7152 * lin(c.green()) + 0.0722 * lin(c.blue());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Msg {
  UINT msg;
  WPARAM w;
  LPARAM l;
  bool operator==(const Msg& o) const { return msg == o.msg && w == o.w && l == o.l; }
};

// A parent window with a message port that records what its controls send
// or post to it.
class RecordingWindow : public QWidget {
 public:
  RecordingWindow()
      : port([this](UINT m, WPARAM w, LPARAM l) {
          got.push_back({m, w, l});
          return LRESULT(0);
        }) {
    SetWindowHandle(this, port.GetSafeHwnd());
    resize(400, 200);
  }
  std::vector<Msg> Take() {
    QApplication::processEvents();
    std::vector<Msg> out;
    out.swap(got);
    return out;
  }
  CMsgPort port;
  std::vector<Msg> got;
};

}  // namespace vidarc::test
