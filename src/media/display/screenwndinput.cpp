// The display window's life as a window: full screen and back, the mouse
// (drag and drop of panes, the PTZ click, zoom by double click, the right
// click's live backup), the keys that leave full screen, and the copies of
// the shown pictures that snapshots are made from.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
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
// The drag picture's frame: COLORREF 0x505096.
constexpr QRgb kDragFrame = 0xFF965050;
// Texts of the live backup's questions, and the base name's length.
constexpr uint32_t kTextBackupStart = 6105;
constexpr uint32_t kTextBackupStop = 6106;
constexpr int kBackupNameMaxChars = 100;
// Opacity entries of the prompt and of the boxes.
constexpr int kOpacityPrompt = 0;
constexpr int kOpacityBox = 8;

QRect ToQRect(const PaneRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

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
  PlaceWindow(r.left, r.top, r.right, r.bottom, m_nBorder, kFullScreenBackground);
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

int CScreenWnd::PositionAt(const QPoint& pt) const {
  PaneRect rects[kMaxChannels];
  int order[kMaxChannels];
  for (int p = 0; p < kMaxChannels; ++p) {
    rects[p] = PositionRect(p);
    order[p] = m_nPaneOrder[p];
  }
  return PanePositionAt(m_wPageMask, order, m_wAvailableMask, rects, {pt.x(), pt.y()});
}

void CScreenWnd::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) OnLeftDown(e->position().toPoint());
  e->accept();
}

void CScreenWnd::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) OnDoubleClick();
  e->accept();
}

void CScreenWnd::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) OnLeftUp(e->position().toPoint());
  else if (e->button() == Qt::RightButton) OnRightUp();
  e->accept();
}

void CScreenWnd::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  m_ptLast = pt;
  if (MovedFromPress({m_ptDown.x(), m_ptDown.y()}, {pt.x(), pt.y()})) m_bMoved = true;
  if (m_bDragging) {
    setCursor(Qt::PointingHandCursor);
    const QRect old(m_ptDragImage, m_imgDrag.size());
    m_ptDragImage = pt - m_ptHotSpot;
    const QRegion dirty = QRegion(old) + QRegion(QRect(m_ptDragImage, m_imgDrag.size()));
    if (m_glView && m_glView->isVisible()) m_glView->update(dirty);
    else update(dirty);
  } else if (m_bFullScreen && m_pDivisionPopup &&
             InPopupBand(width(), height(), m_rcPopup.width(), m_rcPopup.height(), {pt.x(), pt.y()})) {
    PostMessage(GetSafeHwnd(), WM_SHOW_DIVISION_POPUP, 1, 0);
  }
  e->accept();
}

void CScreenWnd::OnLeftDown(const QPoint& pt) {
  m_nDragSource = -1;
  if (m_nLayout == 0 || Owner().IsPtzDomeMenu()) return;
  m_ptDown = m_ptLast = pt;
  m_bMoved = false;
  const int pos = PositionAt(pt);
  if (pos < 0) {
    setCursor(Qt::ForbiddenCursor);
    return;
  }
  m_nDragSource = pos;
  const QRect pane = PaneQRect(pos);
  const QRect r = pane.adjusted(1, 1, -1, -1);
  if (r.width() < 3 || r.height() < 3) return;  // nothing to drag
  // The pane's picture as the window shows it, in a frame.
  const QImage shown = RenderToImage().copy(pane);
  QImage img(r.size(), QImage::Format_RGB32);
  img.fill(kDragFrame);
  {
    QPainter p(&img);
    p.drawImage(QRect(1, 1, r.width() - 2, r.height() - 2), shown);
  }
  m_imgDrag = img;
  m_bDragging = true;
  setCursor(Qt::PointingHandCursor);
  m_ptDragImage = r.topLeft();
  m_ptHotSpot = pt - r.topLeft();
}

void CScreenWnd::EndDrag() {
  const QRect old(m_ptDragImage, m_imgDrag.size());
  m_bDragging = false;
  m_ptDragImage = QPoint();
  m_imgDrag = QImage();
  unsetCursor();
  if (m_glView && m_glView->isVisible()) m_glView->update(old);
  else update(old);
}

void CScreenWnd::OnLeftUp(const QPoint& pt) {
  if (!m_bDragging) return;
  m_ptLast = pt;
  if (MovedFromPress({m_ptDown.x(), m_ptDown.y()}, {pt.x(), pt.y()})) m_bMoved = true;
  const QSize size = m_imgDrag.size();
  const QPoint hot = m_ptHotSpot;
  EndDrag();
  if (Owner().IsPtzDomeMenu()) return;

  const ScreenPoint drop = DropPoint({pt.x(), pt.y()}, size.width(), size.height(), {hot.x(), hot.y()});
  const int target = PositionAt(QPoint(drop.x, drop.y));
  const int source = m_nDragSource;
  if (target >= 0 && source >= 0) {
    if (target != source) {
      SwapPanes(source, target);
      Invalidate(false);
    } else {
      // A click on a pane makes it the PTZ camera.
      const int c = GetPaneChannel(target);
      if (Session().IsConnected() && Session().IsLiveOn() && Owner().IsPtzPanelLive() && Owner().PtzChannel() != c)
        Owner().SetPtzChannel(c);
    }
  }
  if (m_bMoved) {
    m_bOutlines = HasPaneOutlines(m_nLayout);
    Invalidate(false);
  }
}

void CScreenWnd::OnDoubleClick() {
  if (Owner().IsPtzDomeMenu()) return;
  if (!m_bZoomed) {
    const int source = m_nDragSource;
    if (source >= 0 && source < kMaxChannels && m_nLayout != 0) {
      m_nZoomLayout = m_nLayout;
      m_nZoomPage = m_nPage;
      m_bZoomed = true;
      Owner().SelectChannel(GetPaneChannel(source), true);
    }
  } else {
    SetLayoutPage(m_nZoomLayout, m_nZoomPage);
    m_bZoomed = false;
    UpdatePageMask();
    Owner().ZoomRestored(m_nZoomLayout);
  }
  m_bHoldPage = false;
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

// ---------------------------------------------------------------- painting

void CScreenWnd::PaintDragAndOutlines(QPainter& p) {
  if (m_bOutlines) {
    m_bOutlines = false;
    QPen pen(QColor(0x96, 0x96, 0x96));
    pen.setWidth(2);
    p.save();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const int code = m_nLayout;
    for (int k = 0; k < LayoutPaneCount(code); ++k) {
      const QRect r = ToQRect(LayoutPaneRect(code, k, width(), height(), m_nBorder)).adjusted(-1, -1, 1, 1);
      p.drawRect(r);
    }
    p.restore();
  }
  if (m_bDragging && !m_imgDrag.isNull()) p.drawImage(m_ptDragImage, m_imgDrag);
}

// --------------------------------------------------------------- snapshots

bool CScreenWnd::PaneShowsPicture(int position) {
  if (position < 0 || position >= kMaxChannels || !(m_wPageMask & (1u << position))) return false;
  const int c = m_nPaneOrder[position];
  if (c < 0 || c >= kMaxChannels || !(m_wAvailableMask & (1u << c))) return false;
  return DecidePosition(position, c) == PaneKind::kFrame && Picture(c).IsValid();
}

bool CScreenWnd::CopyPicture(int channel, VideoPicture* out) {
  const VideoPicture& pic = Picture(channel);
  if (!pic.IsValid() || !out) return false;
  out->channel = pic.channel;
  out->width = pic.width;
  out->height = pic.height;
  out->order = pic.order;
  out->frameTime = pic.frameTime;
  out->streamSerial = pic.streamSerial;
  out->flags = pic.flags;
  out->serial = pic.serial;
  std::memcpy(out->name, pic.name, sizeof out->name);
  out->buffer = NewPictureBuffer();
  if (!out->buffer) return false;
  std::memcpy(out->buffer.get(), pic.buffer.get(), PictureBytes(pic.order, pic.width, pic.height));
  return true;
}

}  // namespace vidarc
