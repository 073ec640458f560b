/*
 * Builds and draws the two popups the search panels open: a pick list of text entries and up to
 * three time sliders. Each popup sizes itself from the ask it is given and clamps its position to
 * stay inside its owner widget. A click on an enabled entry sends the choice through Chosen, and
 * then the pick list deletes itself. The slider popup sends all its values through Closed from its
 * destructor, so they go out however the widget comes to be destroyed.
 */
#include "search/searchpopups.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <algorithm>

#include "ui/skin.h"

namespace vidarc {

namespace {

QFont PanelFont() { return MakeSkinFont(9, 700, QStringLiteral("Arial Bold")); }

}  // namespace

CRemotePickListDlg::CRemotePickListDlg(QWidget* owner, Chosen chosen, const PickListAsk& ask, QPoint at)
    : QWidget(owner), m_chosen(std::move(chosen)), m_nKind(ask.kind), m_texts(ask.request.szText),
      m_nFirstEnabled(ask.firstEnabled), m_bFour(ask.fourColumns), m_nWidth(ask.request.nWidth) {
  // Entries beyond kMaxPickListEntries are dropped, so they are neither drawn nor clickable.
  if (m_texts.size() > size_t(kMaxPickListEntries)) m_texts.resize(size_t(kMaxPickListEntries));
  const int cols = Columns();
  // Rows round up: 5 entries in 4 columns give (5 + 3) / 4 = 2 rows, so h = 2 * 21 + 6 = 48.
  const int rows = (int(m_texts.size()) + cols - 1) / cols;
  const int w = std::max(m_nWidth, 20);
  const int h = rows * 21 + 6;
  // Kept inside the window.
  const int x = std::clamp(at.x(), 0, std::max(0, owner->width() - w));
  const int y = std::clamp(at.y(), 0, std::max(0, owner->height() - h));
  setGeometry(x, y, w, h);
}

QRect CRemotePickListDlg::EntryRect(int index) const {
  const int cols = Columns();
  // Each column gets an equal share of the width less the 3-pixel margin on each side; entries
  // fill row by row, so with 4 columns index 5 sits at column 1, row 1.
  const int cw = (width() - 6) / cols;
  return QRect(3 + (index % cols) * cw, 3 + (index / cols) * 21, cw, 21);
}

void CRemotePickListDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ColorRef(0xF4F0E8));
  p.setPen(ColorRef(0x5A3C3C));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.setFont(PanelFont());
  for (int i = 0; i < int(m_texts.size()); ++i) {
    // Entries before m_nFirstEnabled are drawn grey, and Choose ignores them.
    p.setPen(EntryEnabled(i) ? ColorRef(0x5A3C3C) : ColorRef(0xADADAD));
    p.drawText(EntryRect(i), Qt::AlignCenter, QString::fromStdString(m_texts[size_t(i)]));
  }
}

void CRemotePickListDlg::mousePressEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  // Only the first rectangle that contains the point counts; a click on the margin or on an empty
  // cell does nothing.
  for (int i = 0; i < int(m_texts.size()); ++i)
    if (EntryRect(i).contains(pt)) return Choose(i);
}

void CRemotePickListDlg::Choose(int index) {
  if (!EntryEnabled(index)) return;
  // Copies are taken so that the callback does not read members of a widget whose deletion
  // deleteLater has already scheduled.
  const Chosen chosen = m_chosen;
  const int kind = m_nKind;
  hide();
  deleteLater();
  if (chosen) chosen(kind, index);
}

CRemoteTimeSliderDlg::CRemoteTimeSliderDlg(QWidget* owner, Closed closed, const TimePopupAsk& ask, QPoint at)
    : QWidget(owner), m_closed(std::move(closed)), m_nKind(ask.kind),
      m_nCount(std::clamp(ask.request.nCount, 1, kMaxSliders)) {
  const int w = std::max(ask.request.nWidth, 100);
  // One 30-pixel row per slider plus 8, so three sliders give 98 pixels.
  const int h = 30 * m_nCount + 8;
  setGeometry(std::clamp(at.x(), 0, std::max(0, owner->width() - w)),
              std::clamp(at.y(), 0, std::max(0, owner->height() - h)), w, h);
  // Range by slider position: 0–24 for the first, 0–59 for the second and third; asked values
  // outside the range are clamped.
  static constexpr int kMax[3] = {24, 59, 59};
  for (int i = 0; i < m_nCount; ++i) {
    auto* s = new QSlider(Qt::Horizontal, this);
    s->setRange(0, kMax[i]);
    s->setValue(std::clamp(ask.request.nValue[size_t(i)], 0, kMax[i]));
    s->setGeometry(60, 4 + 30 * i, w - 70, 26);
    m_sliders[size_t(i)] = s;
    // Redraws so that the two-digit label beside each slider follows the drag.
    QObject::connect(s, &QSlider::valueChanged, this, [this] { update(); });
  }
}

CRemoteTimeSliderDlg::~CRemoteTimeSliderDlg() {
  // The values go to the panel when the popup closes (a panel replaced in
  // the meantime gets nothing).
  int v[3] = {0, 0, 0};
  // Sliders that were never built leave their value at 0, so with one slider the callback gets (h,
  // 0, 0).
  for (int i = 0; i < m_nCount; ++i) v[i] = m_sliders[size_t(i)]->value();
  if (m_closed) m_closed(m_nKind, v[0], v[1], v[2]);
}

void CRemoteTimeSliderDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ColorRef(0xF4F0E8));
  p.setPen(ColorRef(0x5A3C3C));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.setFont(PanelFont());
  for (int i = 0; i < m_nCount; ++i)
    p.drawText(QRect(6, 4 + 30 * i, 50, 26), Qt::AlignVCenter | Qt::AlignLeft,
               QString::asprintf("%02d", m_sliders[size_t(i)]->value()));
}

}  // namespace vidarc
