/*
 * A full-screen strip of ten skin buttons that forwards presses to its owner window, plus a
 * tooltip filter. The constructor arms the show timer. OnMessage turns its tick into
 * ShowPopup(true), which arms the hide timer, and the hide tick hides the strip again.
 * CSkinToolTip stores a fixed text as a widget property and answers each tooltip event from that
 * text or from the provider.
 */
#include "ui/divisionpopup.h"

#include <QHelpEvent>
#include <QToolTip>

#include "ui/respack.h"

namespace vidarc {

namespace {
constexpr UINT kShowTimer = TIMER_POPUP_SHOW;  // show 100 ms after creation
constexpr UINT kHideTimer = TIMER_POPUP_HIDE;  // hide 4 s after each showing
constexpr uint32_t kPopupBack = 1536;
constexpr uint32_t kEscStrip = 1540;
}  // namespace

CDivisionPopupDlg::CDivisionPopupDlg(HWND owner, QWidget* parent) : CSkinDialog(parent), m_hOwner(owner) {
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  SetBackground(ResBitmap(kPopupBack), QRect(), false);
  resize(401, 44);
  for (int k = 0; k < 10; ++k) {
    // Button 409 uses the escape strip at x 355. Any other id maps to i = id - 400, using bitmap
    // 1510+i at x 4+39i; for example, 403 uses bitmap 1513 at x 121.
    const int id = 409 - k;
    auto* b = new CSkinButton(this, id);
    m_btn[size_t(k)] = b;
    if (id == 409) {
      b->LoadBitmaps(kEscStrip);
      b->setGeometry(355, 4, 38, 36);
    } else {
      const int i = id - 400;
      b->LoadBitmaps(1510 + uint32_t(i));
      b->setGeometry(4 + 39 * i, 4, 35, 36);
    }
    b->show();
    connect(b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
  }
  Port()->SetTimer(kShowTimer, 100);
}

LRESULT CDivisionPopupDlg::OnCommand(int id) {
  // An id outside 400-409 returns 0 without sending anything.
  if (id < 400 || id > 409) return 0;
  return SendMessage(m_hOwner, WM_DIVISION_SELECT, WPARAM(id), 0);
}

void CDivisionPopupDlg::PlacePopup(int left, int, int right, int bottom, uint8_t byAlpha) {
  hide();
  const int w = width(), h = height();
  setParent(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  // The strip is centred horizontally. For example, left 0, right 1920 and width 401 give x 759,
  // with y set to bottom minus the height.
  move(left + ((right - left) - w) / 2, bottom - h);
  hide();
  ApplyOpacity(byAlpha);
}

void CDivisionPopupDlg::ShowPopup(bool bShow) {
  if (bShow) {
    show();
    Port()->SetTimer(kHideTimer, 4000);
  } else {
    hide();
  }
}

LRESULT CDivisionPopupDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER) {
    if (wParam == kShowTimer) {
      // Each timer is killed before it is acted on, so it fires once. Every ShowPopup(true)
      // re-arms the hide timer for a full 4 seconds.
      Port()->KillTimer(kShowTimer);
      ShowPopup(true);
    } else if (wParam == kHideTimer) {
      Port()->KillTimer(kHideTimer);
      ShowPopup(false);
    }
    return 0;
  }
  return CSkinDialog::OnMessage(msg, wParam, lParam);
}

// ---------------------------------------------------------------------------

bool CSkinToolTip::AddTool(QWidget* pWnd, const QString& text) {
  if (!pWnd) return false;
  pWnd->setProperty("vidarcTip", text);
  pWnd->installEventFilter(this);
  return true;
}

QString CSkinToolTip::TextFor(QWidget* tool) const {
  if (!tool) return QString();
  const QString fixed = tool->property("vidarcTip").toString();
  // A fixed text takes priority. The provider is asked only when the tool was added with empty
  // text.
  if (!fixed.isEmpty()) return fixed;
  return m_provider ? m_provider(tool) : QString();
}

bool CSkinToolTip::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* w = qobject_cast<QWidget*>(watched);
    auto* help = static_cast<QHelpEvent*>(event);
    // Text is cut to 79 characters. Empty text hides any tooltip, and the event is consumed either
    // way, so Qt's default tooltip never shows.
    const QString text = TextFor(w).left(79);
    if (text.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), text, w);
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vidarc
