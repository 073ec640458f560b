/*
 * Implements a picture-drawn check box, radio button or push button whose checked state lives in
 * m_bChecked instead of in QAbstractButton. SetImages stores the pictures and an optional mask
 * whose non-white pixels shape the widget; paintEvent picks a picture from the enabled, pressed,
 * checked, hover and focus states and draws the caption over it. A user click or the space key
 * changes the state through ToggleByUser, and checking a radio unchecks its group siblings through
 * queued calls.
 */
#include "ui/skincheck.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "ui/respack.h"

namespace vidarc {

CSkinCheckBox::CSkinCheckBox(QWidget* parent, int ctrlId, Kind kind, int group)
    : QAbstractButton(parent), m_nStyle(kind), m_crText(GetSysColor(COLOR_BTNTEXT)), m_nGroup(group) {
  SetDlgCtrlID(this, ctrlId);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setCheckable(false);  // the state is ours, not the base class's
}

QRegion CSkinCheckBox::MaskRegion(const QImage& mask) {
  // White is the key here, so every pixel that is not pure white is inside the control.
  return RegionWithoutColour(mask, qRgb(255, 255, 255));
}

void CSkinCheckBox::SetImages(const QImage& normal, const QImage& down, const QImage& over, const QImage& disabled,
                              const QImage& focus, const QImage& mask, short nDrawMode, short bBorder,
                              short nFocusMargin) {
  m_bmpNormal = normal;
  m_bmpDown = down;
  m_bmpOver = over;
  m_bmpFocus = focus;
  // A missing disabled picture falls back to the normal one.
  m_bmpDisabled = disabled.isNull() ? normal : disabled;
  // Mode 0 draws at the origin unscaled, 1 stretches to the control, 2 tiles; other values are
  // clamped into 0-2.
  m_nDrawMode = std::clamp<short>(nDrawMode, 0, 2);
  m_bBorder = bBorder != 0;
  m_nFocusMargin = nFocusMargin < 0 ? 0 : nFocusMargin;
  m_bmpMask = mask;
  if (!mask.isNull()) {
    QRegion rgn = MaskRegion(mask);
    // An all-white mask gives an empty region, and then no mask is set, so the control stays
    // rectangular.
    if (!rgn.isEmpty()) setMask(rgn);
    // Only the unscaled mode takes the mask's size.
    if (m_nDrawMode == 0) resize(mask.size());
  }
  update();
}

void CSkinCheckBox::SetBitmaps(uint32_t nNormal, uint32_t nDown, uint32_t nOver, uint32_t nDisabled,
                               uint32_t nFocus, uint32_t nMask, short nDrawMode, short bBorder, short nFocusMargin) {
  auto load = [](uint32_t id) { return id ? ResImage(id) : QImage(); };
  SetImages(load(nNormal), load(nDown), load(nOver), load(nDisabled), load(nFocus), load(nMask), nDrawMode, bBorder,
            nFocusMargin);
}

void CSkinCheckBox::SetCheck(int nCheck) {
  // A push button never holds a check; for the other kinds any non-zero value counts as 1.
  m_bChecked = (m_nStyle == kPush) ? 0 : (nCheck != 0 ? 1 : 0);
  if (m_nStyle == kRadio && m_bChecked && parentWidget()) {
    // Siblings are only direct children of the same parent with the same group number.
    for (CSkinCheckBox* other : parentWidget()->findChildren<CSkinCheckBox*>(Qt::FindDirectChildrenOnly)) {
      if (other == this || other->m_nGroup != m_nGroup) continue;
      // Queued, so each sibling clears on a later pass of the event loop; the QPointer skips one
      // deleted in between.
      QPointer<CSkinCheckBox> guard(other);
      QMetaObject::invokeMethod(
          other, [guard] { if (guard) guard->OnGroupUncheck(); }, Qt::QueuedConnection);
    }
  }
  update();
}

void CSkinCheckBox::OnGroupUncheck() {
  // Repaints only when there was a tick to clear.
  if (m_bChecked) {
    m_bChecked = 0;
    update();
  }
}

void CSkinCheckBox::ToggleByUser() {
  // A check box flips, a radio only ever checks, and a push button does nothing.
  if (m_nStyle == kCheck)
    SetCheck(!m_bChecked);
  else if (m_nStyle == kRadio)
    SetCheck(1);
}

void CSkinCheckBox::mousePressEvent(QMouseEvent* e) {
  // A press ends the hover look; mouseMoveEvent turns it on again only while the button is up.
  m_bTracking = 0;
  QAbstractButton::mousePressEvent(e);
  if (e->button() == Qt::LeftButton) m_bButtonDown = 1;
}

void CSkinCheckBox::mouseMoveEvent(QMouseEvent* e) {
  if (!m_bButtonDown && !m_bTracking) {
    m_bTracking = 1;
    update();
  }
  QAbstractButton::mouseMoveEvent(e);  // the pushed look follows the cursor while pressed
}

void CSkinCheckBox::mouseReleaseEvent(QMouseEvent* e) {
  // Toggles only for a left release that began with a left press on this control and ends over it;
  // focusOutEvent also clears m_bButtonDown, so losing focus while held cancels the toggle.
  if (e->button() == Qt::LeftButton && m_bButtonDown && hitButton(e->position().toPoint())) ToggleByUser();
  m_bButtonDown = 0;
  QAbstractButton::mouseReleaseEvent(e);  // clicked() when released over the control
}

void CSkinCheckBox::mouseDoubleClickEvent(QMouseEvent* e) {
  // A double click counts as a second press.
  mousePressEvent(e);
}

void CSkinCheckBox::keyPressEvent(QKeyEvent* e) {
  // Every press of the space key toggles, auto-repeat included; clicked()
  // follows when the key comes up.
  if (e->key() == Qt::Key_Space && m_nStyle != kPush) ToggleByUser();
  QAbstractButton::keyPressEvent(e);
}

void CSkinCheckBox::focusOutEvent(QFocusEvent* e) {
  // Losing focus mid-press drops the pending toggle of mouseReleaseEvent.
  m_bButtonDown = 0;
  QAbstractButton::focusOutEvent(e);
}

void CSkinCheckBox::leaveEvent(QEvent* e) {
  m_bTracking = 0;
  update();
  QAbstractButton::leaveEvent(e);
}

void CSkinCheckBox::DrawPicture(QPainter& p, const QImage& img) const {
  if (img.isNull()) return;
  QImage pic = img;
  if (!m_bmpMask.isNull()) {
    // The picture shows where the mask is black; elsewhere what lies beneath.
    pic = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pic.height(); ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(pic.scanLine(y));
      for (int x = 0; x < pic.width(); ++x) {
        // Pixels past the mask's edge count as outside, so a mask smaller than the picture hides
        // the rest.
        bool inside = x < m_bmpMask.width() && y < m_bmpMask.height() &&
                      (m_bmpMask.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        // Zero is fully transparent, so whatever lies beneath shows through.
        if (!inside) row[x] = 0;
      }
    }
  }
  const QRect rc = rect();
  switch (m_nDrawMode) {
    case 0: p.drawImage(0, 0, pic); break;
    case 1: p.drawImage(rc, pic); break;
    default:
      // Tiles from the top-left corner; the painter's clip cuts the last column and row at the
      // widget's edge.
      for (int y = 0; y < rc.height(); y += pic.height())
        for (int x = 0; x < rc.width(); x += pic.width()) p.drawImage(x, y, pic);
      break;
  }
}

void CSkinCheckBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect rc = rect();
  // The caption is inset by the focus margin plus 2 pixels on each side.
  QRect textRc = rc.adjusted(m_nFocusMargin + 2, 0, -(m_nFocusMargin + 2), 0);
  const QColor face = ColorRef(GetSysColor(COLOR_BTNFACE));
  // Raised draws light top and left edges with dark bottom and right ones; sunken swaps them;
  // nothing is drawn without a border.
  auto edge = [&](bool sunken) {
    if (!m_bBorder) return;
    p.setPen(sunken ? QColor(0x12, 0x15, 0x1A) : QColor(0x5A, 0x63, 0x70));
    p.drawLine(rc.topLeft(), rc.topRight());
    p.drawLine(rc.topLeft(), rc.bottomLeft());
    p.setPen(sunken ? QColor(0x5A, 0x63, 0x70) : QColor(0x12, 0x15, 0x1A));
    p.drawLine(rc.bottomLeft(), rc.bottomRight());
    p.drawLine(rc.topRight(), rc.bottomRight());
  };
  const bool focused = hasFocus();
  if (!isEnabled()) {
    // A box the operator may not change keeps its tick (the firmware rows
    // during a run) and is greyed, so that it does not look like one that
    // takes a click (the skin's disabled picture is the plain box).
    const QImage& held = m_bChecked && !m_bmpDown.isNull() ? m_bmpDown : m_bmpDisabled;
    if (held.isNull()) p.fillRect(rc, face); else DrawPicture(p, GreyedPicture(held));
    edge(false);
    // The caption is drawn twice, light first and then grey one pixel up and left, for an engraved
    // look.
    p.setPen(ColorRef(GetSysColor(COLOR_BTNHIGHLIGHT)));
    p.drawText(textRc, Qt::AlignCenter | Qt::TextSingleLine, text());
    p.setPen(ColorRef(GetSysColor(COLOR_GRAYTEXT)));
    p.drawText(textRc.translated(-1, -1), Qt::AlignCenter | Qt::TextSingleLine, text());
    return;
  }
  // isDown covers the mouse held over the control; m_bChecked keeps the pressed look for a ticked
  // box, and the caption shifts one pixel down and right.
  if (isDown() || m_bChecked) {
    if (m_bmpDown.isNull()) p.fillRect(rc, face); else DrawPicture(p, m_bmpDown);
    textRc.translate(1, 1);
    edge(true);
  } else {
    // Without a normal picture the face colour fills the box whatever the hover or focus state;
    // otherwise hover beats focus, and each needs its own picture.
    if (m_bmpNormal.isNull())
      p.fillRect(rc, face);
    else if (m_bTracking && !m_bmpOver.isNull())
      DrawPicture(p, m_bmpOver);
    else if (focused && !m_bmpFocus.isNull())
      DrawPicture(p, m_bmpFocus);
    else
      DrawPicture(p, m_bmpNormal);
    edge(false);
  }
  if (focused && m_nFocusMargin > 0) {
    p.setPen(QPen(ColorRef(m_crText), 1, Qt::DotLine));
    // A dotted rectangle inside the focus margin, drawn only when the margin is positive.
    p.drawRect(rc.adjusted(m_nFocusMargin, m_nFocusMargin, -m_nFocusMargin - 1, -m_nFocusMargin - 1));
  }
  p.setPen(ColorRef(m_crText));
  p.drawText(textRc, Qt::AlignCenter | Qt::TextSingleLine, text());
}

}  // namespace vidarc
