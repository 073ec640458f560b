// The display window's life as a window: full screen and back, the mouse
// events (passed on to CPaneMouse; the right click's live backup is here),
// the keys that leave full screen, and the copies of the shown pictures that
// snapshots are made from.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <cstring>

#include "media/display/screeninput.h"
#include "media/display/screenwnd.h"
#include "media/livesinks.h"
#include "ui/divisionpopup.h"
#include "ui/messagedlg.h"
#include "ui/respack.h"
#include "ui/textprompt.h"
#include "util/text.h"

namespace vidarc {

namespace {

constexpr COLORREF kFullScreenBackground = 0x969696;
constexpr uint8_t kPopupAlpha = 150;
constexpr int kPopupWidth = 401;
constexpr int kPopupHeight = 44;
// Texts of the live backup's questions, and the base name's length.
constexpr uint32_t kTextBackupStart = 6105;
constexpr uint32_t kTextBackupStop = 6106;
constexpr int kBackupNameMaxChars = 100;
// Opacity entries of the prompt and of the boxes.
constexpr int kOpacityPrompt = 0;
constexpr int kOpacityBox = 8;

}  // namespace

// ------------------------------------------------------------ full screen

void CScreenWnd::SetMonitorRects(const PaneRect rects[4]) {
  for (int i = 0; i < 4; ++i) m_MonitorInfo[i] = rects[i];
}

void CScreenWnd::GetMonitorRects(PaneRect rects[4]) const {
  for (int i = 0; i < 4; ++i) rects[i] = m_MonitorInfo[i];
}

void CScreenWnd::EnterFullScreen(int monitor) {
  if (m_bFullScreen || m_destroyed) return;
  m_rcSaved = geometry();
  m_pParentSaved = parentWidget();
  hide();
  setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);

  const QList<QScreen*> screens = QGuiApplication::screens();
  const int m = ClampMonitor(monitor, int(screens.size()));
  PaneRect r = FullScreenRect(m_MonitorInfo, monitor, int(screens.size()));
  if (r.IsEmpty()) {
    // No record for the monitor: the screen itself.
    QScreen* sc = m < screens.size() ? screens[m] : QGuiApplication::primaryScreen();
    const QRect g = sc ? sc->geometry() : QRect(0, 0, 800, 600);
    r = PaneRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  }

  m_pDivisionPopup = new CDivisionPopupDlg(GetSafeHwnd());
  m_pDivisionPopup->resize(kPopupWidth, kPopupHeight);
  m_rcPopup = m_pDivisionPopup->rect();
  m_pDivisionPopup->PlacePopup(r.left, r.top, r.right, r.bottom, kPopupAlpha);

  setFocusPolicy(Qt::StrongFocus);
  PlaceWindow(r.left, r.top, r.right, r.bottom, Geometry().m_nBorder, kFullScreenBackground);
  m_bFullScreen = true;
  raise();
  activateWindow();
  setFocus();
}

void CScreenWnd::ExitFullScreen() {
  if (!m_bFullScreen) return;
  if (m_pDivisionPopup) {
    // A press of the popup's own escape button ends here: it goes once its
    // click is over.
    m_pDivisionPopup->hide();
    m_pDivisionPopup->deleteLater();
    m_pDivisionPopup = nullptr;
  }
  hide();
  setParent(m_pParentSaved, Qt::Widget);
  setFocusPolicy(Qt::NoFocus);
  m_bFullScreen = false;
  PlaceWindow(m_rcSaved.left(), m_rcSaved.top(), m_rcSaved.left() + m_rcSaved.width(),
              m_rcSaved.top() + m_rcSaved.height(), 1, kFullScreenBackground);
  if (m_pParentSaved) {
    QWidget* main = m_pParentSaved->window();
    main->show();
    main->activateWindow();
  }
}

void CScreenWnd::OnDivisionSelect(int id) {
  const int code = DivisionButtonLayout(id);
  if (code >= 0)
    Owner().SetSplitMode(code);
  else
    ExitFullScreen();
}

void CScreenWnd::closeEvent(QCloseEvent* e) {
  // The full-screen window is closed only by leaving full screen.
  if (m_bFullScreen) {
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}

bool CScreenWnd::LeaveFullScreenKey(QKeyEvent* e) {
  const int k = e->key();
  if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {
    ExitFullScreen();
    // Taken here, so that the main window's default buttons never see them.
    e->accept();
    return true;
  }
  if (k == Qt::Key_F4 && (e->modifiers() & Qt::AltModifier)) {
    e->accept();
    return true;
  }
  return false;
}

void CScreenWnd::keyPressEvent(QKeyEvent* e) {
  if (!LeaveFullScreenKey(e)) QWidget::keyPressEvent(e);
}

void CScreenWnd::keyReleaseEvent(QKeyEvent* e) {
  if (!LeaveFullScreenKey(e)) QWidget::keyReleaseEvent(e);
}

// ------------------------------------------------------------------ mouse

void CScreenWnd::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) m_mouse.OnLeftDown(e->position().toPoint());
  e->accept();
}

void CScreenWnd::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) m_mouse.OnDoubleClick();
  e->accept();
}

void CScreenWnd::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) m_mouse.OnLeftUp(e->position().toPoint());
  else if (e->button() == Qt::RightButton) OnRightUp();
  e->accept();
}

void CScreenWnd::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  if (!m_mouse.OnMove(pt) && m_bFullScreen && m_pDivisionPopup &&
             InPopupBand(width(), height(), m_rcPopup.width(), m_rcPopup.height(), {pt.x(), pt.y()})) {
    PostMessage(GetSafeHwnd(), WM_SHOW_DIVISION_POPUP, 1, 0);
  }
  e->accept();
}

void CScreenWnd::OnRightUp() {
  if (m_bFullScreen) {
    ExitFullScreen();
    return;
  }
  if (!Session().IsLiveOn()) return;
  const LiveBackupOffer offer = DecideLiveBackupOffer(Owner().LiveBackup());
  if (offer == LiveBackupOffer::kNothing) return;
  StatusBoxContent box;
  box.buttons = StatusButtons::kOkCancel;
  box.lines.push_back(ResText(offer == LiveBackupOffer::kStart ? kTextBackupStart : kTextBackupStop));
  if (!RunSkinStatusBox(this, Owner().Opacity(kOpacityBox), box)) return;
  if (offer == LiveBackupOffer::kStop) {
    Owner().StopLiveBackup();
    return;
  }
  // Cancel or Escape in the name prompt starts nothing; OK with no name
  // leaves the naming to the writer.
  CTextPromptDlg prompt(this, Owner().Opacity(kOpacityPrompt), QStringLiteral("File Name"), true);
  if (prompt.DoModal() != IDOK) return;
  const std::string name = TextToBytes(prompt.m_strValue.left(kBackupNameMaxChars));
  if (Owner().LiveBackup().running) return;
  if (std::unique_ptr<ILiveBackupWriter> writer = Owner().MakeLiveBackupWriter(name))
    Owner().StartLiveBackup(std::move(writer));
}

// --------------------------------------------------------------- snapshots

bool CScreenWnd::PaneShowsPicture(int position) {
  if (position < 0 || position >= kMaxChannels || !(m_wPageMask & (1u << position))) return false;
  const int c = PaneOrder().m_nPaneOrder[position];
  if (c < 0 || c >= kMaxChannels || !(m_wAvailableMask & (1u << c))) return false;
  return DecidePosition(position, c) == PaneKind::kFrame && Pictures().Picture(c).IsValid();
}

bool CScreenWnd::CopyPicture(int channel, VideoPicture* out) {
  const VideoPicture& pic = Pictures().Picture(channel);
  if (!pic.IsValid() || !out) return false;
  // A copy of its own, also of a lent picture (lines as shown).
  *out = pic.Copy();
  return out->IsValid();
}

}  // namespace vidarc
