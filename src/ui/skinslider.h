#pragma once
// A horizontal slider and a progress bar drawn from pictures, and the
// off-screen drawing context they (and grid controls) paint with.
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "platform/messages.h"
#include "ui/skin.h"

namespace vidarc {

// Slider made of a channel picture and a thumb picture. The parent learns of
// the press, every move and the release by posted messages (WM_SLIDER_PRESS,
// WM_SLIDER_MOVE, WM_SLIDER_RELEASE) with wParam = the slider's control id
// and lParam = the position after the step that caused them.
class CSkinSlider : public QWidget {
  Q_OBJECT
 public:
  explicit CSkinSlider(QWidget* parent = nullptr, int ctrlId = 0);

  void SetRange(int nMin, int nMax, bool bRedraw = false);
  void SetRangeMin(int nMin, bool bRedraw = false);
  void SetRangeMax(int nMax, bool bRedraw = false);
  int GetRangeMin() const { return m_nMin; }
  int GetRangeMax() const { return m_nMax; }
  // Lowered to the maximum, then raised to the minimum; redraws.
  void SetPos(int nPos);
  int GetPos() const { return m_nPos; }
  // The operator holds the thumb (pressed, not yet released).
  bool IsDragging() const { return m_bDragging; }
  void SetMargins(int nLeft, int nTop, int nRight, int nBottom);
  // Shows the focus rectangle while the slider has the focus (what other
  // windows call enabling the slider); the slider always takes the mouse.
  void EnableFocusRect(bool bShow, bool bRedraw = false);
  void EnableSlider(bool bShow, bool bRedraw = false) { EnableFocusRect(bShow, bRedraw); }

  // Pictures from the resource pack. bTransparent draws them with a colour
  // key: crKey, or with crKey 0xFF000000 the colour of pixel (xKey, yKey).
  // nChannel 0 removes the pictures. False when a picture is missing.
  bool SetChannelBitmaps(uint32_t nChannel, uint32_t nActive, bool bTransparent, COLORREF crKey, int xKey, int yKey);
  bool SetThumbBitmaps(uint32_t nThumb, uint32_t nActive, bool bTransparent, COLORREF crKey, int xKey, int yKey);
  // The same with pictures at hand (null active picture: none).
  bool SetChannelImages(const QImage& channel, const QImage& active, bool bTransparent, COLORREF crKey, int xKey, int yKey);
  bool SetThumbImages(const QImage& thumb, const QImage& active, bool bTransparent, COLORREF crKey, int xKey, int yKey);

  // Geometry: the thumb centre for a position and the position for a centre.
  int PosToPixel(int pos) const;
  int PixelToPos(int x) const;
  int Travel() const { return m_nChannelWidth - m_nMarginRight - m_nThumbWidth - m_nMarginLeft; }

  void SetNotifyWindow(HWND h) { m_hNotify = h; }

  int m_nMax = 100;
  int m_nMin = 0;
  int m_nPos = 0;
  int m_nChannelWidth = 0, m_nChannelHeight = 0;
  int m_nThumbWidth = 0, m_nThumbHeight = 0;
  int m_nMarginLeft = 0, m_nMarginRight = 0, m_nMarginTop = 0, m_nMarginBottom = 0;
  int m_nGrab = 0;
  bool m_bChannelActive = false, m_bThumbActive = false;
  bool m_bChannelTransparent = false, m_bThumbTransparent = false;
  bool m_bThumbLoaded = false, m_bChannelLoaded = false;
  bool m_bDragging = false;
  bool m_bFocused = false;
  bool m_bFocusRect = true;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void MoveStep(int x);
  void Post(UINT msg);
  void ReadClient();

  QImage m_bmpChannel, m_bmpChannelActive, m_bmpThumb, m_bmpThumbActive;
  HWND m_hNotify = kNoWindow;
};

// Progress bar made of a three-cell background (left cap, middle, right cap)
// and a three-cell fill, with an optional percentage text.
class CSkinProgress : public QWidget {
  Q_OBJECT
 public:
  explicit CSkinProgress(QWidget* parent = nullptr, int ctrlId = 0);

  // Position and percentage back to 0, text "0 %".
  void SetRange(int nMin, int nMax, bool bRedraw = false);
  // Clamped like the slider; with the text shown, "45.5 %" and the like.
  void SetPos(int nPos);
  int GetPos() const { return m_nPos; }
  void SetTextStyle(bool bShowText, COLORREF crText) { m_bShowText = bShowText; m_crText = crText; }
  bool LoadBackBitmap(uint32_t nID, int unused = 0);
  bool LoadFillBitmap(uint32_t nID);
  void SetBackImage(const QPixmap& pm) { m_bmpBack = pm; update(); }
  void SetFillImage(const QPixmap& pm) { m_bmpFill = pm; update(); }

  // Right edge of the fill's middle piece for the current position, or -1
  // when no middle piece is drawn; c is the cap width, w the client width.
  int FillMiddleRight(int c, int w) const;

  int m_nMax = 0, m_nMin = 0, m_nPos = 0;
  bool m_bShowText = false;
  COLORREF m_crText = 0x783C3C;
  QString m_strText = QStringLiteral("0.00%");
  float m_fPercent = 0;
  int m_nCells = 3;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QPixmap m_bmpBack, m_bmpFill;
};

// Collects the drawing of one paint in an off-screen picture and puts the
// result on the target when it goes out of scope. With bCopyBackground what
// is already under the area shows through; otherwise the area starts filled
// with the background colour. A printer target is drawn on directly.
class COffscreenDC {
 public:
  COffscreenDC(QPainter* target, const QRect& rect, bool bCopyBackground = false,
               const QColor& background = QColor());
  ~COffscreenDC();
  COffscreenDC(const COffscreenDC&) = delete;
  COffscreenDC& operator=(const COffscreenDC&) = delete;

  QPainter* operator->() { return m_pDC; }
  QPainter& dc() { return *m_pDC; }
  QRect Rect() const { return m_rect; }

 private:
  QPainter* m_pTarget;
  QPainter* m_pDC;
  QImage m_bitmap;
  QPainter m_memDC;
  QRect m_rect;
  bool m_bMemDC;
};

}  // namespace vidarc
