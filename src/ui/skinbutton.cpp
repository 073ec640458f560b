/*
 * Implements three strip-drawn buttons. Each draws one cell of a horizontal picture strip chosen
 * by m_nState; mouse move and leave swap between a resting state and its hover state, and
 * EnableButton ties together the drawn state, the cursor and the Qt enabled state. The plain
 * CSkinButton reports left-button down and up both by a synchronous message to a notify window and
 * by the skinPress signal. The captioned kinds skip that report by calling the QAbstractButton
 * handlers directly, and draw a caption over their cell.
 */
#include "ui/skinbutton.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/respack.h"

namespace vidarc {

CSkinButton::CSkinButton(QWidget* parent, int ctrlId) : QAbstractButton(parent) {
  SetDlgCtrlID(this, ctrlId);
  setMouseTracking(true);
  // No focus, so keyboard focus stays with other controls; mouse tracking delivers move events
  // without a pressed button, which the hover states need.
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover, false);
}

bool CSkinButton::SetStripPixmap(const QPixmap& strip) {
  if (strip.isNull()) return false;
  m_bmpStrip = strip;
  // Sized to the whole strip; once the caller narrows it to one cell, the button's width is also
  // the cell width that DrawCell and HasCell use.
  resize(strip.size());
  update();
  return true;
}

bool CSkinButton::LoadBitmaps(uint32_t nID) { return SetStripPixmap(ResBitmap(nID)); }

void CSkinButton::SetState(int nState) {
  // EnableButton(false) cleared m_bEnabled, so no caller can move a disabled button out of its
  // disabled cell.
  if (!m_bEnabled) return;
  m_nState = nState;
  update();
}

void CSkinButton::EnableButton(bool bEnable) {
  m_nState = bEnable ? kNormal : kDisabled;
  m_bDisabledLook = !bEnable;
  m_bEnabled = bEnable;
  setCursor(m_bDisabledLook ? m_hNoCursor : m_hHandCursor);
  update();
  // setEnabled comes last, after the state, flags and cursor are already set.
  setEnabled(bEnable);
}

void CSkinButton::DrawCell(QPainter& p, int k) const {
  DrawSkinBitmap(&p, m_bmpStrip, rect(), false, k);
}

void CSkinButton::paintEvent(QPaintEvent*) {
  if (m_bmpStrip.isNull()) return;
  QPainter p(this);
  // The window-only case: the state is not kDisabled, but the button or an ancestor up to its
  // window is disabled.
  if (LooksDisabled() && m_nState != kDisabled) {
    // Disabled as a window only: the strip's disabled cell, or its normal
    // face greyed where the strip has none.
    if (HasCell(kDisabled))
      DrawCell(p, kDisabled);
    else
      p.drawImage(rect(), GreyedPicture(m_bmpStrip.copy(0, 0, width(), m_bmpStrip.height()).toImage()),
                  QRect(0, 0, width(), height()));
    return;
  }
  // States outside 0-7 draw cell 0.
  DrawCell(p, (m_nState < 0 || m_nState > 7) ? 0 : m_nState);
}

void CSkinButton::mouseMoveEvent(QMouseEvent* e) {
  setCursor(m_bDisabledLook ? m_hNoCursor : m_hHandCursor);
  if (m_bEnabled) {
    // Only the two resting states gain a hover look, normal to hover and on to hover-on; selected
    // and the user states stay as they are.
    if (m_nState == kNormal) m_nState = kHover;
    else if (m_nState == kOn) m_nState = kHoverOn;
    update();
  }
  QAbstractButton::mouseMoveEvent(e);
}

void CSkinButton::leaveEvent(QEvent* e) {
  // Undoes the hover step of mouseMoveEvent; other states are left alone.
  if (m_nState == kHover) m_nState = kNormal;
  else if (m_nState == kHoverOn) m_nState = kOn;
  update();
  QAbstractButton::leaveEvent(e);
}

void CSkinButton::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange && !isEnabled()) {
    // As if the mouse left: each kind returns from its own hover look.
    QEvent leave(QEvent::Leave);
    leaveEvent(&leave);
  }
  QAbstractButton::changeEvent(e);
}

void CSkinButton::SendPress(LPARAM up) {
  // An explicit notify window wins over the ancestor search.
  HWND target = m_hNotify != kNoWindow ? m_hNotify : FindMessageTarget(this);
  // Sent, so the parent acts before the button goes on.
  if (target != kNoWindow) SendMessage(target, WM_SKINBUTTON_PRESS, WidgetHandle(this), up);
  emit skinPress(int(up));
}

void CSkinButton::mousePressEvent(QMouseEvent* e) {
  // Accepted and dropped, so the base class neither arms a click nor passes the press on to the
  // parent.
  if (!m_bEnabled) {
    e->accept();
    return;
  }
  // Reported before the base handler runs, so the parent sees the down report before the button's
  // pressed().
  if (e->button() == Qt::LeftButton) SendPress(0);
  QAbstractButton::mousePressEvent(e);
}

void CSkinButton::mouseReleaseEvent(QMouseEvent* e) {
  if (!m_bEnabled) {
    e->accept();
    return;
  }
  // Also before the base handler, so the up report comes before clicked().
  if (e->button() == Qt::LeftButton) SendPress(1);
  QAbstractButton::mouseReleaseEvent(e);
}

// ---------------------------------------------------------------------------

CSkinHoverButton::CSkinHoverButton(QWidget* parent, int ctrlId) : CSkinButton(parent, ctrlId) {
  // The hover button shows an arrow rather than the forbidden cursor when disabled.
  m_hNoCursor = Qt::ArrowCursor;
}

void CSkinHoverButton::SetFont(int nPointSize, int nWeight, const QString&) {
  m_font = MakeSkinFont(nPointSize, nWeight, QStringLiteral("Tahoma"));
  m_nFontHeight = PointsToPixels(nPointSize);
}

void CSkinHoverButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  int cell = 0;
  // State 0 and any state without a case use cell 0 and colour 0; states 1 and 2 share cell 1 but
  // differ in colour, and state 3 draws cell 3 with colour 0.
  COLORREF colour = m_crText[0];
  switch (m_nState) {
    case 1: cell = 1; colour = m_crText[1]; break;
    case 2: cell = 1; colour = m_crText[2]; break;
    case 3: cell = 3; colour = m_crText[0]; break;
    default: break;
  }
  DrawCell(p, cell);
  // Centred across, from the top: the caption is not a single line.
  p.setFont(font());
  p.setPen(ColorRef(colour));
  p.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop, m_strText);
}

void CSkinHoverButton::mouseMoveEvent(QMouseEvent* e) {
  // Only an active button shows the hand; an inactive one shows an arrow, and a disabled one
  // m_hNoCursor, which is also an arrow here.
  setCursor(m_bDisabledLook ? m_hNoCursor : (m_bActive == 1 ? m_hHandCursor : Qt::ArrowCursor));
  if (m_bEnabled) {
    // The hover look comes only from selected: an active day at state 1 becomes state 2 under the
    // mouse, and other states only repaint.
    if (m_bActive == 1 && m_nState == kSelected) m_nState = kHover;
    update();
  }
  QAbstractButton::mouseMoveEvent(e);
}

void CSkinHoverButton::leaveEvent(QEvent* e) {
  if (m_bActive == 1 && m_nState == kHover) m_nState = kSelected;
  update();
  QAbstractButton::leaveEvent(e);
}

// Straight to QAbstractButton, skipping SendPress: no press message or skinPress signal, only the
// base class signals.
void CSkinHoverButton::mousePressEvent(QMouseEvent* e) { QAbstractButton::mousePressEvent(e); }
void CSkinHoverButton::mouseReleaseEvent(QMouseEvent* e) { QAbstractButton::mouseReleaseEvent(e); }

// ---------------------------------------------------------------------------

CSkinTextButton::CSkinTextButton(QWidget* parent, int ctrlId) : CSkinButton(parent, ctrlId) {
  // Both cursors are arrows, so this button never shows the hand or the forbidden cursor.
  m_hNoCursor = Qt::ArrowCursor;
  m_hHandCursor = Qt::ArrowCursor;
  m_font = font();
}

void CSkinTextButton::SetFont(int nPointSize, int /*nWidth*/, int nWeight, const QString& face) {
  // Face names are cut to 31 characters before the font is made.
  m_font = MakeSkinFont(nPointSize, nWeight, face.left(31));
  m_nFontHeight = PointsToPixels(nPointSize);
  update();
}

void CSkinTextButton::SetText(int nIndent, const QString& text, bool bCentre) {
  m_nIndent = nIndent;
  m_strText = text;
  m_bCentre = bCentre;
}

void CSkinTextButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // States 1 to 3 pick their own cell and colour; every other state uses cell 0 and colour 0.
  int cell = (m_nState >= 1 && m_nState <= 3) ? m_nState : 0;
  COLORREF colour = m_crText[size_t(cell)];
  if (LooksDisabled()) {
    // The disabled face where the strip has one; the caption greyed always.
    cell = HasCell(kDisabled) ? kDisabled : 0;
    colour = m_crText[kDisabled];
  }
  DrawCell(p, cell);
  p.setFont(m_font);
  p.setPen(ColorRef(colour));
  // The indent narrows the text rectangle from the left only, so a centred caption centres in what
  // remains.
  QRect rc = rect().adjusted(m_nIndent, 0, 0, 0);
  p.drawText(rc, (m_bCentre ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine, m_strText);
}

void CSkinTextButton::mouseMoveEvent(QMouseEvent* e) {
  setCursor(Qt::ArrowCursor);
  if (m_bEnabled) {
    if (m_nState == kNormal) m_nState = kHover;
    update();
  }
  QAbstractButton::mouseMoveEvent(e);
}

void CSkinTextButton::leaveEvent(QEvent* e) {
  if (m_nState == kHover) m_nState = kNormal;
  update();
  QAbstractButton::leaveEvent(e);
}

void CSkinTextButton::mousePressEvent(QMouseEvent* e) {
  // The press position is kept in widget coordinates.
  m_ptClick = e->position().toPoint();
  QAbstractButton::mousePressEvent(e);
}

void CSkinTextButton::mouseReleaseEvent(QMouseEvent* e) { QAbstractButton::mouseReleaseEvent(e); }

}  // namespace vidarc
