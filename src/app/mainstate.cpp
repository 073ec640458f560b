/*
 * Keeps the connection, local-player state and speed, and display mode in atomics, and emits a
 * change signal only when a setter actually changes the value. The display mode is reached through
 * a pointer that first targets a member and, after SetDisplay, the display window's own field.
 */
#include "app/mainstate.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "media/display/screenwndcore.h"

namespace vidarc {

CMainState::CMainState(QObject* parent) : QObject(parent) {}

void CMainState::SetDisplay(CScreenCore* display) {
  if (!display) return;
  // The mode stored before the window existed is copied over before the pointer moves, so it is
  // not lost.
  display->m_nDisplayMode = m_pMode.load()->load();
  m_pMode = &display->m_nDisplayMode;
}

void CMainState::SetConnected(bool on) {
  // exchange returns the old value, so setting the same value again emits nothing.
  if (m_bConnected.exchange(on) != on) emit ConnectedChanged(on);
}

void CMainState::SetLocalPlay(int state) {
  if (m_nLocalPlay.exchange(state) != state) emit LocalPlayChanged(state);
}

void CMainState::SetLocalSpeed(int speed) {
  if (m_nLocalSpeed.exchange(speed) != speed) emit LocalSpeedChanged(speed);
}

int CMainState::DisplayMode() const { return m_pMode.load()->load(); }

void CMainState::SetDisplayMode(int mode) {
  if (m_pMode.load()->exchange(mode) == mode) return;
  // Off the object's thread, the signal is queued so that slots run on the user-interface thread.
  if (QThread::currentThread() == thread())
    emit DisplayModeChanged(mode);
  else
    QMetaObject::invokeMethod(this, [this, mode] { emit DisplayModeChanged(mode); }, Qt::QueuedConnection);
}

}  // namespace vidarc
