#pragma once
// A picture-drawn check box (or radio button, or push button) that keeps its
// own checked state. Radio buttons with the same parent and group number
// form a group: checking one unchecks the others (posted, so the others
// change after the current event). The shape can follow a mask picture
// (black inside, white outside).
#include <QAbstractButton>
#include <QImage>

#include "ui/skin.h"

namespace vidarc {

class CSkinCheckBox : public QAbstractButton {
  Q_OBJECT
 public:
  // Behaviour, as the dialog template's style gave it.
  enum Kind { kPush = 0, kCheck = 2, kRadio = 4 };

  explicit CSkinCheckBox(QWidget* parent = nullptr, int ctrlId = 0, Kind kind = kCheck, int group = 0);

  // Pictures from the resource pack (0: none). Draw mode 0 unscaled at the
  // top-left, 1 stretched, 2 tiled. With a mask the window takes the mask's
  // shape and, in mode 0, its size.
  void SetBitmaps(uint32_t nNormal, uint32_t nDown, uint32_t nOver, uint32_t nDisabled, uint32_t nFocus,
                  uint32_t nMask, short nDrawMode, short bBorder, short nFocusMargin);
  // The same with pictures at hand (null: none).
  void SetImages(const QImage& normal, const QImage& down, const QImage& over, const QImage& disabled,
                 const QImage& focus, const QImage& mask, short nDrawMode, short bBorder, short nFocusMargin);

  // BM_SETCHECK / BM_GETCHECK. A push button stays unchecked.
  void SetCheck(int nCheck);
  int GetCheck() const { return m_bChecked; }
  Kind ButtonKind() const { return Kind(m_nStyle); }
  int Group() const { return m_nGroup; }
  void SetTextColor(COLORREF cr) { m_crText = cr; update(); }

  // The region of a mask picture: every run of pixels that are not white.
  static QRegion MaskRegion(const QImage& mask);

  uint8_t m_bChecked = 0;
  int m_nStyle;
  uint8_t m_bTracking = 0;
  uint8_t m_bButtonDown = 0;
  short m_nFocusMargin = 0;
  COLORREF m_crText;
  bool m_bBorder = false;
  short m_nDrawMode = 1;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  void ToggleByUser();
  void OnGroupUncheck();
  void DrawPicture(QPainter& p, const QImage& img) const;

  QImage m_bmpNormal, m_bmpDown, m_bmpDisabled, m_bmpMask, m_bmpOver, m_bmpFocus;
  int m_nGroup;
};

}  // namespace vidarc
