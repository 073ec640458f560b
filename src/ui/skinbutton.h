#pragma once
// Picture buttons drawn from a state strip: one cell per state, side by side.
//   CSkinButton      picture only; reports press and release to its parent
//                    with WM_SKINBUTTON_PRESS (sent) as well as clicked()
//   CSkinHoverButton captioned calendar-day button with an active look
//   CSkinTextButton  the captioned standard button of every dialog
// The two captioned kinds report clicks through clicked() only.
#include <QAbstractButton>
#include <QFont>
#include <QPixmap>
#include <array>

#include "platform/messages.h"
#include "ui/skin.h"

namespace vidarc {

class CSkinButton : public QAbstractButton {
  Q_OBJECT
 public:
  // States (the cell drawn).
  enum {
    kNormal = 0, kSelected = 1, kHover = 2, kDisabled = 3, kOn = 4, kUser5 = 5, kHoverOn = 6, kUser7 = 7,
  };

  explicit CSkinButton(QWidget* parent = nullptr, int ctrlId = 0);

  // Loads the strip from the resource pack and sizes the button to the whole
  // strip (the caller then sizes it to one cell). False when the pack lacks it.
  bool LoadBitmaps(uint32_t nID);
  // The same with a picture at hand.
  bool SetStripPixmap(const QPixmap& strip);
  const QPixmap& Strip() const { return m_bmpStrip; }

  // Ignored while the button is disabled by EnableButton(false).
  void SetState(int nState);
  int GetState() const { return m_nState; }
  // true: state 0, normal cursor; false: state 3, no-entry cursor; the window
  // is enabled or disabled with it.
  void EnableButton(bool bEnable);
  bool IsButtonEnabled() const { return m_bEnabled; }
  void ShowButton(bool bShow) { setVisible(bShow); }
  // A text shows it as the button's tooltip; an empty text removes it.
  void SetToolTipText(const QString& text) { setToolTip(text); }

  // Where WM_SKINBUTTON_PRESS goes; by default the nearest ancestor with a
  // message port.
  void SetNotifyWindow(HWND h) { m_hNotify = h; }

 signals:
  // The same report as WM_SKINBUTTON_PRESS: 0 when the left button goes
  // down, 1 when it comes up.
  void skinPress(int upFlag);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;
  // A button disabled under the mouse leaves its hover look behind.
  void changeEvent(QEvent*) override;
  // The strip cell k, drawn unscaled over the whole button.
  void DrawCell(QPainter& p, int k) const;
  // Whether the strip holds cell k.
  bool HasCell(int k) const { return width() > 0 && m_bmpStrip.width() >= (k + 1) * width(); }
  // The button cannot be pressed: disabled by EnableButton, or its window
  // (or a panel between it and its dialog) disabled directly. Either way it
  // is drawn disabled, so that the operator does not press it in vain.
  bool LooksDisabled() const { return m_nState == kDisabled || !isEnabledTo(window()); }
  void SendPress(LPARAM up);

  QPixmap m_bmpStrip;
  bool m_bDisabledLook = false;
  bool m_bEnabled = true;
  int m_nState = 0;
  HWND m_hNotify = kNoWindow;
  Qt::CursorShape m_hHandCursor = Qt::PointingHandCursor;
  Qt::CursorShape m_hNoCursor = Qt::ForbiddenCursor;
};

class CSkinHoverButton : public CSkinButton {
  Q_OBJECT
 public:
  explicit CSkinHoverButton(QWidget* parent = nullptr, int ctrlId = 0);

  // Makes m_font (always the "Tahoma" stand-in) at -(points x 1.33 + 0.5).
  // The caption is drawn in the window's own font, as it always was.
  void SetFont(int nPointSize, int nWeight, const QString& face);
  void SetText(const QString& text) { m_strText = text; }
  QString Text() const { return m_strText; }

  QFont m_font;
  int m_nFontHeight = 0;
  QString m_strText;
  // Caption colours: states 0 and 3, state 1, state 2.
  std::array<COLORREF, 3> m_crText{0x783C3C, 0xFFFFFF, 0x0000FF};
  // 1: a day with recordings; only an active button shows the hand and the
  // hover look.
  uint8_t m_bActive = 0;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;
};

class CSkinTextButton : public CSkinButton {
  Q_OBJECT
 public:
  explicit CSkinTextButton(QWidget* parent = nullptr, int ctrlId = 0);

  // Antialiased font of -(points x 1.33 + 0.5) pixels; "Arial Bold" as a rule.
  void SetFont(int nPointSize, int nWidth, int nWeight, const QString& face);
  // Indent in pixels from the left edge, caption, centred or left-aligned.
  void SetText(int nIndent, const QString& text, bool bCentre);
  QString Text() const { return m_strText; }
  // Caption colours for states 0 to 3.
  void SetTextColours(COLORREF c0, COLORREF c1, COLORREF c2, COLORREF c3) { m_crText = {c0, c1, c2, c3}; }

  QFont m_font;
  int m_nFontHeight = 0;
  QString m_strText;
  int m_nIndent = 0;
  bool m_bCentre = true;
  std::array<COLORREF, 4> m_crText{0x785A5A, 0x785A5A, 0x785A5A, 0xADADAD};
  QPoint m_ptClick{0, 0};

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;
};

}  // namespace vidarc
