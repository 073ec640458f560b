#pragma once
// A one-line text label over a stretched background picture, with a hover
// colour and, optionally, a marker picture at its right edge while hovered.
// Only a label that notifies (the static "notify" style) takes the mouse: it
// shows the hover look, records where it was pressed and reports clicked();
// any other label lets the mouse through to its dialog.
#include <QPixmap>
#include <QWidget>
#include <array>

#include "ui/skin.h"

namespace vidarc {

class CSkinLabel : public QWidget {
  Q_OBJECT
 public:
  explicit CSkinLabel(QWidget* parent = nullptr, int ctrlId = 0, bool bNotify = false);

  void SetNotify(bool bNotify);
  bool Notifies() const { return m_bNotify; }

  // Colours, marker and bold/size; the face is always the bold Arial
  // stand-in at -(points x 1.33 + 0.5) pixels.
  void SetStyle(COLORREF crHover, COLORREF crNormal, int nUnused, uint8_t bMarker, bool bBold, int nPointSize,
                const QString& face);
  // Picture 0 is the background, picture 1 the marker. Loading resizes the
  // label to the picture; false when the pack lacks it.
  bool SetBitmap(int nIndex, uint32_t nID);
  bool SetPixmap(int nIndex, const QPixmap& pm);
  void SetText(const QString& text);
  QString Text() const { return m_strText; }
  // The text centred across the label instead of from its left edge.
  void SetCentred(bool centred);

  // The text colour of a disabled label (as a disabled button's text).
  static constexpr COLORREF kDisabledText = 0xADADAD;

  COLORREF m_crHover, m_crNormal;
  QFont m_font;
  std::array<QPixmap, 2> m_bmp;
  bool m_bHover = false;
  QPoint m_ptClick{0, 0};
  uint8_t m_bMarker = 0;

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  QString m_strText;
  bool m_bNotify = false;
  bool m_bCentred = false;
};

}  // namespace vidarc
