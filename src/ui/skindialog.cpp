/*
 * Builds the shared base of the skinned dialogs. The constructor creates a message port whose
 * callback sends numbered messages to the virtual OnMessage, and registers the port's handle for
 * this window. Painting always goes through the overridable OnEraseBkgnd. A left press inside the
 * drag rectangle moves the window until the button is released. While m_bDialogKeys is on,
 * keyPressEvent, event and closeEvent share PreTranslateDialogKeys to keep Return, Escape and
 * Alt+F4 from ending the dialog. Once ApplyOpacity has turned colour keying on, the holes are
 * recomputed on show, on resize and when the background changes.
 */
#include "ui/skindialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "ui/respack.h"
#include "ui/skin.h"

namespace vidarc {

// Only the Alt bit is tested, so Alt+F4 with other modifiers held is also swallowed. Return, Enter
// and Escape count with any modifiers. Every other event type, and every other key, passes on.
DialogKey PreTranslateDialogKeys(const QKeyEvent* e) {
  if (!e || e->type() != QEvent::KeyPress) return DialogKey::kPassOn;
  const int key = e->key();
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  if (key == Qt::Key_F4 && (mods & Qt::AltModifier)) return DialogKey::kSwallow;
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return DialogKey::kNotDialogKey;
  return DialogKey::kPassOn;
}

CSkinDialog::CSkinDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_port(std::make_unique<CMsgPort>([this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); })) {
  SetWindowHandle(this, m_port->GetSafeHwnd());
  m_port->SetOwnerObject(this);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setFont(MakeSkinFont(9, 700, QStringLiteral("Arial Bold")));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ColorRef(GetSysColor(COLOR_BTNFACE)));
  pal.setColor(QPalette::WindowText, ColorRef(GetSysColor(COLOR_BTNTEXT)));
  setPalette(pal);
}

CSkinDialog::~CSkinDialog() = default;

HWND CSkinDialog::GetSafeHwnd() const { return m_port ? m_port->GetSafeHwnd() : kNoWindow; }

void CSkinDialog::SetBackground(const QPixmap& bmp, const QRect& rcBack, bool bStretch) {
  m_bmpBack = bmp;
  m_rcBack = rcBack;
  m_bBackStretch = bStretch;
  update();
  // Keying is recomputed only while the dialog is visible, because showEvent recomputes it anyway
  // when a hidden dialog appears.
  if (m_bColourKey && isVisible()) UpdateColourKey();
}

void CSkinDialog::SetBackgroundId(uint32_t id, const QRect& rcBack, bool bStretch) {
  SetBackground(ResBitmap(id), rcBack, bStretch);
}

bool CSkinDialog::ApplyOpacity(uint8_t byAlpha) {
  m_byAlpha = byAlpha;
  // Colour keying stays on from here, since nothing in this file turns it off.
  m_bColourKey = true;
  return SetWindowOpacity(this, byAlpha);
}

void CSkinDialog::UpdateColourKey() {
  if (m_bColourKey) UpdateColourKeyMask(this);
}

void CSkinDialog::SizeAndCentre(int width, int height) {
  setFixedSize(width, height);
  QRect area;
  if (parentWidget() && parentWidget()->isVisible())
    area = parentWidget()->window()->frameGeometry();
  else if (QScreen* s = QGuiApplication::primaryScreen())
    area = s->availableGeometry();
  // Subtracting half the size puts the dialog's centre on the area's centre. For example, a
  // 400x300 dialog over a frame centred at (800,600) lands at (600,450). With no parent shown and
  // no screen, the area is empty and the position is left as it is.
  if (!area.isEmpty()) move(area.center() - QPoint(width / 2, height / 2));
}

LRESULT CSkinDialog::OnMessage(UINT msg, WPARAM, LPARAM) {
  if (msg == WM_CLOSE) close();
  return 0;
}

void CSkinDialog::OnEraseBkgnd(QPainter& dc) {
  if (m_bmpBack.isNull()) {
    dc.fillRect(rect(), ColorRef(GetSysColor(COLOR_BTNFACE)));
    return;
  }
  QRect rc = m_rcBack.isNull() ? rect() : m_rcBack;
  DrawSkinBitmap(&dc, m_bmpBack, rc, m_bBackStretch, 0);
}

void CSkinDialog::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  OnEraseBkgnd(dc);
}

void CSkinDialog::mousePressEvent(QMouseEvent* e) {
  // The body drags the dialog: a press that no control took starts a move.
  if (e->button() == Qt::LeftButton && (m_rcDrag.isNull() || m_rcDrag.contains(e->position().toPoint()))) {
    m_bDragging = true;
    // The offset is taken from the frame's top-left, so each move keeps the grabbed point under
    // the cursor. A press at global (500,400) on a frame at (450,380) stores (50,20).
    m_dragOffset = e->globalPosition().toPoint() - frameGeometry().topLeft();
    e->accept();
    return;
  }
  QDialog::mousePressEvent(e);
}

void CSkinDialog::mouseMoveEvent(QMouseEvent* e) {
  if (m_bDragging && (e->buttons() & Qt::LeftButton)) {
    move(e->globalPosition().toPoint() - m_dragOffset);
    e->accept();
    return;
  }
  QDialog::mouseMoveEvent(e);
}

void CSkinDialog::mouseReleaseEvent(QMouseEvent* e) {
  if (m_bDragging && e->button() == Qt::LeftButton) {
    m_bDragging = false;
    e->accept();
    return;
  }
  QDialog::mouseReleaseEvent(e);
}

void CSkinDialog::keyPressEvent(QKeyEvent* e) {
  if (m_bDialogKeys) {
    switch (PreTranslateDialogKeys(e)) {
      case DialogKey::kSwallow:
      case DialogKey::kNotDialogKey:
        // The focused control had its chance; the dialog itself never ends
        // by Return or Escape and never closes by Alt+F4.
        e->accept();
        return;
      case DialogKey::kPassOn:
        break;
    }
  }
  QDialog::keyPressEvent(e);
}

bool CSkinDialog::event(QEvent* e) {
  if (m_bDialogKeys && e->type() == QEvent::ShortcutOverride) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Accepting the override stops Alt+F4 from firing any shortcut. The key press is then
    // delivered to keyPressEvent, which drops it.
    if (PreTranslateDialogKeys(k) == DialogKey::kSwallow) {
      e->accept();
      return true;
    }
  }
  return QDialog::event(e);
}

void CSkinDialog::closeEvent(QCloseEvent* e) {
  // A close request from the window system is the Alt+F4 of a frameless
  // window; the dialog ends only by its own buttons or by WM_CLOSE.
  if (m_bDialogKeys && e->spontaneous()) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void CSkinDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  UpdateColourKey();
}

void CSkinDialog::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // A resize made before the first show is skipped here, because showEvent applies the keying once
  // the dialog appears.
  if (isVisible()) UpdateColourKey();
}

}  // namespace vidarc
