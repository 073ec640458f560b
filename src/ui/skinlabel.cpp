#include "ui/skinlabel.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/respack.h"

namespace vidarc {

CSkinLabel::CSkinLabel(QWidget* parent, int ctrlId, bool bNotify)
    : QWidget(parent), m_crHover(GetSysColor(COLOR_WINDOWTEXT)), m_crNormal(GetSysColor(COLOR_WINDOWTEXT)) {
  SetDlgCtrlID(this, ctrlId);
  m_font = MakeSkinFontPx(12, 700, QStringLiteral("Arial Bold"));
  SetNotify(bNotify);
}

void CSkinLabel::SetNotify(bool bNotify) {
  m_bNotify = bNotify;
  setAttribute(Qt::WA_TransparentForMouseEvents, !bNotify);
  setMouseTracking(bNotify);
}

void CSkinLabel::SetStyle(COLORREF crHover, COLORREF crNormal, int, uint8_t bMarker, bool, int nPointSize,
                          const QString&) {
  m_font = MakeSkinFont(nPointSize, 700, QStringLiteral("Arial Bold"));
  m_crHover = crHover;
  m_crNormal = crNormal;
  update();
  m_bMarker = bMarker;
}

bool CSkinLabel::SetPixmap(int nIndex, const QPixmap& pm) {
  if (nIndex < 0 || nIndex > 1 || pm.isNull()) return false;
  m_bmp[size_t(nIndex)] = pm;
  resize(pm.size());
  update();
  return true;
}

bool CSkinLabel::SetBitmap(int nIndex, uint32_t nID) { return SetPixmap(nIndex, ResBitmap(nID)); }

void CSkinLabel::SetText(const QString& text) {
  m_strText = text;
  update();
}

void CSkinLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect rc = rect();
  if (m_bMarker == 1 && m_bHover) {
    DrawSkinBitmap(&p, m_bmp[0], QRect(rc.left(), rc.top(), rc.width() - 9, rc.height()), true, 0);
    DrawSkinBitmap(&p, m_bmp[1], QRect(rc.right() - 8, rc.top(), 9, rc.height()), false, 0);
  } else if (!isEnabled() && !m_bmp[0].isNull()) {
    // Held (a value the record does not hold): greyed, text or none.
    p.drawImage(rc, GreyedPicture(m_bmp[0].toImage()));
  } else {
    DrawSkinBitmap(&p, m_bmp[0], rc, true, 0);
  }
  p.setFont(m_font);
  // A disabled label (a value the record does not hold) greys its text.
  p.setPen(ColorRef(!isEnabled() ? kDisabledText : m_bHover ? m_crHover : m_crNormal));
  // One line from the top, as a simple static draws it: from the left with a
  // hair of indent that keeps it off the picture's edge, or centred.
  if (m_bCentred)
    p.drawText(rc, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_strText);
  else
    p.drawText(rc.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_strText);
}

void CSkinLabel::SetCentred(bool centred) {
  m_bCentred = centred;
  update();
}

void CSkinLabel::mouseMoveEvent(QMouseEvent* e) {
  if (!m_bHover) {
    m_bHover = true;
    update();
  }
  QWidget::mouseMoveEvent(e);
}

void CSkinLabel::changeEvent(QEvent* e) {
  // A label disabled under the pointer gets no leave event: no hover stays.
  if (e->type() == QEvent::EnabledChange && !isEnabled()) m_bHover = false;
  QWidget::changeEvent(e);
}

void CSkinLabel::leaveEvent(QEvent* e) {
  m_bHover = false;
  update();
  QWidget::leaveEvent(e);
}

void CSkinLabel::mousePressEvent(QMouseEvent* e) {
  m_ptClick = e->position().toPoint();
  if (e->button() == Qt::LeftButton) emit clicked();
  e->accept();
}

}  // namespace vidarc
