/*
 * Hosts a TransferStripState in a frameless tool window that holds a skinned progress bar and a
 * Stop button. SetRange and SetPos pass KB figures through the state, which scales them into the
 * bar's int range before the bar sees them. DestroyWindow ends the state and then hides the
 * window. Stop only calls the supplied callback. Dragging the background moves the window, and
 * every move is checked against the placement callback and snapped to its edges, with m_bSnapping
 * keeping the snap's own move from re-entering.
 */
#include "search/transferprogress.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/reshelpers.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skinbutton.h"
#include "ui/skinslider.h"

namespace vidarc {

namespace {
constexpr uint32_t kStripBack = 1634, kBarBack = 1635, kBarFill = 1636, kStopBitmap = 1625;
constexpr int kStopId = 913, kBarId = 422;
}  // namespace

CTransferProgressDlg::CTransferProgressDlg(QWidget* parent, TransferJob job, std::function<void()> stop,
                                           std::function<std::optional<QRect>()> place)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint),
      m_state(job),
      m_stop(std::move(stop)),
      m_place(std::move(place)) {
  SetDlgCtrlID(this, 110);
  m_pBar = new CSkinProgress(this, kBarId);
  m_pBar->LoadBackBitmap(kBarBack);
  m_pBar->LoadFillBitmap(kBarFill);
  m_pBar->SetTextStyle(true, 0x00FEFE);
  const QPixmap back = ResBitmap(kBarBack);
  // The bar is as tall as its back bitmap, or 18 pixels when that resource gives no pixmap.
  m_pBar->setGeometry(kStripBarX, kStripBarY, kStripBarWidth, back.isNull() ? 18 : back.height());
  m_pStop = new CSkinButton(this, kStopId);
  m_pStop->LoadBitmaps(kStopBitmap);
  m_pStop->setGeometry(kStripStopX, kStripStopY, kStripStopSize, kStripStopSize);
  // A click reaches the job only through OnStop, which calls m_stop; the window itself stays open.
  QObject::connect(m_pStop, &QAbstractButton::clicked, this, [this] { OnStop(); });
}

bool CTransferProgressDlg::Create() {
  resize(kStripWidth, kStripHeight);
  if (QWidget* p = parentWidget()) {
    const QPoint centre = p->mapToGlobal(p->rect().center());
    // Puts the strip's centre on the parent's centre in screen coordinates: a parent centred at
    // (800, 450) puts the strip at (800 - 177, 450 - 20) = (623, 430).
    move(centre.x() - kStripWidth / 2, centre.y() - kStripHeight / 2);
  }
  // A fixed alpha: the opacity settings do not apply to this strip.
  SetWindowOpacity(this, kStripAlpha);
  return true;
}

void CTransferProgressDlg::Show() {
  show();
  raise();
}

void CTransferProgressDlg::DestroyWindow() {
  // Ending the state first means that any SetPos arriving after this is dropped by Position.
  m_state.End();
  hide();
}

void CTransferProgressDlg::SetRange(uint32_t, uint32_t hi) {
  // The low bound is ignored because the bar always runs from 0. Passing connected as true means a
  // download's strip is always made here. Begin zeroes the done figure, so the bar restarts at 0.
  m_state.Begin(hi, true);
  m_pBar->SetRange(0, m_state.BarMax());
  m_pBar->SetPos(m_state.BarPos());
}

void CTransferProgressDlg::SetPos(uint32_t pos) {
  // A position arriving before SetRange or after DestroyWindow leaves the bar untouched.
  if (!m_state.Position(pos)) return;
  m_pBar->SetPos(m_state.BarPos());
}

QString CTransferProgressDlg::PercentText() const { return m_pBar->m_strText; }

void CTransferProgressDlg::OnStop() {
  // The strip stays until the job's END closes it.
  if (m_stop) m_stop();
}

void CTransferProgressDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPixmap back = ResBitmap(kStripBack);
  if (!back.isNull())
    p.drawPixmap(rect(), back);
  else
    p.fillRect(rect(), ColorRef(0x3C2828));
}

void CTransferProgressDlg::mousePressEvent(QMouseEvent* e) {
  // Dragged by its background.
  if (e->button() == Qt::LeftButton) m_dragOffset = e->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CTransferProgressDlg::mouseMoveEvent(QMouseEvent* e) {
  // Each move also fires moveEvent, which may snap the strip.
  if (e->buttons() & Qt::LeftButton) move(e->globalPosition().toPoint() - m_dragOffset);
}

void CTransferProgressDlg::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  // The move below re-enters this handler, and the flag stops it from snapping again. Without a
  // place callback, no snapping happens.
  if (m_bSnapping || !m_place) return;
  const std::optional<QRect> place = m_place();
  if (!place) return;
  // QRect's right() and bottom() are inclusive, so +1 gives the edges SnapToPlace measures
  // against. For a place of QRect(0, 0, 1920, 1080), a strip at x 1560 ends at 1914, which is past
  // 1900, so it moves to x 1566.
  const WindowPlace w = SnapToPlace({x(), y(), width(), height()},
                                    {place->left(), place->top(), place->right() + 1, place->bottom() + 1});
  // Skips a move that would change nothing.
  if (w.x == x() && w.y == y()) return;
  m_bSnapping = true;
  move(w.x, w.y);
  m_bSnapping = false;
}

}  // namespace vidarc
