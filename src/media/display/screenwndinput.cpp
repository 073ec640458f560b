// The display window's input: the mouse events (passed on to CPaneMouse;
// the right click's live backup is here), the keys and the close that full
// screen takes (CFullScreen).
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "media/display/screeninput.h"
#include "media/display/screenwnd.h"
#include "media/livesinks.h"
#include "ui/messagedlg.h"
#include "ui/respack.h"
#include "ui/textprompt.h"
#include "util/text.h"

namespace vidarc {

namespace {

// Texts of the live backup's questions, and the base name's length.
constexpr uint32_t kTextBackupStart = 6105;
constexpr uint32_t kTextBackupStop = 6106;
constexpr int kBackupNameMaxChars = 100;
// Opacity entries of the prompt and of the boxes.
constexpr int kOpacityPrompt = 0;
constexpr int kOpacityBox = 8;

}  // namespace

// ------------------------------------------------------------ full screen

void CScreenWnd::closeEvent(QCloseEvent* e) {
  // The full-screen window is closed only by leaving full screen.
  if (m_fullScreen.IsFullScreen()) {
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}

void CScreenWnd::keyPressEvent(QKeyEvent* e) {
  if (!m_fullScreen.LeaveKey(e)) QWidget::keyPressEvent(e);
}

void CScreenWnd::keyReleaseEvent(QKeyEvent* e) {
  if (!m_fullScreen.LeaveKey(e)) QWidget::keyReleaseEvent(e);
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
  if (!m_mouse.OnMove(pt)) m_fullScreen.OnPointerMove(pt);
  e->accept();
}

void CScreenWnd::OnRightUp() {
  if (m_fullScreen.IsFullScreen()) {
    m_fullScreen.Exit();
    return;
  }
  if (!Session().IsLiveOn()) return;
  IScreenLiveBackup& backup = Owner();
  const LiveBackupOffer offer = DecideLiveBackupOffer(backup.LiveBackup());
  if (offer == LiveBackupOffer::kNothing) return;
  StatusBoxContent box;
  box.buttons = StatusButtons::kOkCancel;
  box.lines.push_back(ResText(offer == LiveBackupOffer::kStart ? kTextBackupStart : kTextBackupStop));
  if (!RunSkinStatusBox(this, backup.Opacity(kOpacityBox), box)) return;
  if (offer == LiveBackupOffer::kStop) {
    backup.StopLiveBackup();
    return;
  }
  // Cancel or Escape in the name prompt starts nothing; OK with no name
  // leaves the naming to the writer.
  CTextPromptDlg prompt(this, backup.Opacity(kOpacityPrompt), QStringLiteral("File Name"), true);
  if (prompt.DoModal() != IDOK) return;
  const std::string name = TextToBytes(prompt.m_strValue.left(kBackupNameMaxChars));
  if (backup.LiveBackup().running) return;
  if (std::unique_ptr<ILiveBackupWriter> writer = backup.MakeLiveBackupWriter(name))
    backup.StartLiveBackup(std::move(writer));
}

}  // namespace vidarc
