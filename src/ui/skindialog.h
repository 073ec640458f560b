#pragma once
// The base of every skinned dialog: a frameless window drawn from a skin
// picture, dragged by its body, partly transparent with the alpha of its kind
// (the opacity settings), magenta pixels turned into holes, and the dialog
// key rules below. It owns a message port, so other windows and worker
// threads reach it with the program's numbered messages.
#include <QDialog>
#include <QPixmap>
#include <memory>

#include "platform/messages.h"

class QKeyEvent;

namespace vidarc {

// The opacity entries of the local settings and the dialogs that use them.
enum OpacityKind {
  kOpacityLogin = 0,          // login dialog, password prompt, text prompt
  kOpacityRemoteSearch = 1,
  kOpacityRemoteSetup = 2,
  kOpacityLocalSearch = 3,
  kOpacityLocalSetup = 4,
  kOpacitySubBar = 5,         // playback sub-toolbar, PTZ pads
  kOpacityFirmware = 6,
  kOpacitySpare = 7,
  kOpacityMessageBox = 8,
  kOpacityKinds = 9,
};

// What the dialog key rules make of a key press.
enum class DialogKey {
  kPassOn,      // ordinary processing
  kNotDialogKey,  // Return or Escape: the focused control may use it, the dialog never ends by it
  kSwallow,     // Alt+F4: dropped
};
DialogKey PreTranslateDialogKeys(const QKeyEvent* e);

class CSkinDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CSkinDialog(QWidget* parent = nullptr);
  ~CSkinDialog() override;

  // The dialog's message handle (never reused; 0 after destruction).
  HWND GetSafeHwnd() const;
  CMsgPort* Port() const { return m_port.get(); }

  // Background picture drawn over rcBack (stretched, or cell 0 unscaled).
  // A null rectangle means the whole dialog.
  void SetBackground(const QPixmap& bmp, const QRect& rcBack = QRect(), bool bStretch = true);
  void SetBackgroundId(uint32_t id, const QRect& rcBack = QRect(), bool bStretch = true);
  // Where the body drags the dialog; a null rectangle means everywhere.
  void SetDragRect(const QRect& rc) { m_rcDrag = rc; }
  QRect DragRect() const { return m_rcDrag; }

  // Alpha of the dialog's kind and magenta holes (SetWindowOpacity).
  bool ApplyOpacity(uint8_t byAlpha);
  uint8_t Opacity() const { return m_byAlpha; }
  // Recomputes the magenta holes after the look changed.
  void UpdateColourKey();

  // The dialog key rules are on by default; a dialog that wants Return and
  // Escape to end it (as a simple prompt does) turns them off.
  void SetDialogKeys(bool on) { m_bDialogKeys = on; }
  bool DialogKeys() const { return m_bDialogKeys; }

  // Places and sizes the dialog in pixels and centres it over its parent
  // (or the screen).
  void SizeAndCentre(int width, int height);

 protected:
  // The dialog's numbered messages. WM_CLOSE closes it.
  virtual LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // Paints the background; the default draws the background picture, or a
  // plain dark fill without one.
  virtual void OnEraseBkgnd(QPainter& dc);

  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

  QPixmap m_bmpBack;
  QRect m_rcBack;
  bool m_bBackStretch = true;

 private:
  std::unique_ptr<CMsgPort> m_port;
  QRect m_rcDrag;
  QPoint m_dragOffset;
  bool m_bDragging = false;
  bool m_bDialogKeys = true;
  bool m_bColourKey = false;
  uint8_t m_byAlpha = 255;
};

}  // namespace vidarc
