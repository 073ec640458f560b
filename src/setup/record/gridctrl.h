#pragma once
// The two grid controls of the record setup pages, also shown read-only by
// the operation-log views: CMotionAreaCtrl lays on/off cells over a still
// picture of a camera and writes each cell into a motion mask (99 bytes per
// camera); CScheduleGridCtrl shows a week of hour cells, each drawn with the
// bitmap of its value, and writes each into a 168-byte table. Both keep
// their cells in one base, CCellGridCtrl, whose RemoveAllCells the owners
// call from their destroy handler.
//
// User-interface thread only. The owners point the controls at their mask
// or table (raw pointers they keep alive) and set the flags directly.
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRubberBand>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "setup/record/gridcells.h"

namespace vidarc {

class CCellGridCtrl : public QWidget {
 public:
  explicit CCellGridCtrl(QWidget* parent = nullptr);

  // A cell of that rectangle (control coordinates), state 0, at the head of
  // the list; writes nothing.
  void AddCell(int left, int top, int right, int bottom);
  // Removes every cell and repaints.
  bool RemoveAllCells();
  const CAreaCellList& CellList() const { return m_cells; }

  uint8_t m_bReadOnly = 0;  // 1: the mouse changes nothing

 protected:
  // Writes a cell's state into the owner's bytes.
  virtual void WriteCell(const AreaCell& cell) = 0;
  // What a press and release does (the rules of gridcells.h).
  virtual std::vector<AreaCell*> ApplyMouse(const CellRect& band, bool moved, int x, int y) = 0;
  // Draws the control into the memory picture.
  virtual void PaintGrid(QPainter& dc) = 0;
  // Every cell of that rectangle takes the state and writes it; repaints.
  void SetStateByRect(const CellRect& rect, int state);
  void SetStateAll(int state);

  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

  CAreaCellList m_cells;

 public:
  // The band being drawn (null when none has been), for tests and pictures.
  const QRubberBand* Band() const { return m_pBand.data(); }

 private:
  // Shown while a band is drawn.
  QPointer<QRubberBand> m_pBand;
  bool m_bTracking = false;
  bool m_bMoved = false;
  QPoint m_press;
  QPoint m_last;
};

class CMotionAreaCtrl : public CCellGridCtrl {
 public:
  explicit CMotionAreaCtrl(QWidget* parent = nullptr);

  // Bitmaps 2320 (background without a picture) and 2321 (cells that are
  // on without a picture) from the resource pack.
  void LoadBitmaps();
  void SetCellByRect(const CellRect& rect) { SetStateByRect(rect, 1); }
  void ClearCellByRect(const CellRect& rect) { SetStateByRect(rect, 0); }
  void SelectAll() { SetStateAll(1); }
  void ClearAll() { SetStateAll(0); }
  // A 24-bit picture of width x height pixels, rows bottom-up, bytes blue,
  // green, red: kept plain and as a tinted copy. A picture larger than the
  // buffers (720 x 576) is refused (false) and the previous one kept. The
  // caller sets m_bPictureReady afterwards.
  bool SetPicture(const uint8_t* pixels, int drawMode, int width, int height);

  uint8_t* m_pMask = nullptr;  // 99 bytes per camera
  int m_nCamera = 0;           // 0-15
  uint8_t m_bPal = 0;          // row height 32 when set, 36 when clear
  uint8_t m_bPictureReady = 0;
  int m_nPicWidth = 0;
  int m_nPicHeight = 0;

 protected:
  void WriteCell(const AreaCell& cell) override;
  std::vector<AreaCell*> ApplyMouse(const CellRect& band, bool moved, int x, int y) override;
  void PaintGrid(QPainter& dc) override;

 private:
  QPixmap m_bmpOff, m_bmpOn;
  QImage m_plain, m_tinted;  // top-down 32-bit copies of the picture
  std::vector<uint8_t> m_row; // one line of the picture being tinted
};

class CScheduleGridCtrl : public CCellGridCtrl {
 public:
  explicit CScheduleGridCtrl(QWidget* parent = nullptr);

  // Mode 1: bitmaps 1772-1780 for values 0-8; any other mode: 1771 (off,
  // value 0) and 1770 (on, value 1).
  void LoadBitmaps(int mode);
  void SetCellByRect(const CellRect& rect, int value) { SetStateByRect(rect, value); }
  void FillAll() { SetStateAll(1); }
  void ClearAll() { SetStateAll(0); }

  uint8_t* m_pData = nullptr;  // 168 bytes, day-major
  int m_nMode = 0;

 protected:
  void WriteCell(const AreaCell& cell) override;
  std::vector<AreaCell*> ApplyMouse(const CellRect& band, bool moved, int x, int y) override;
  void PaintGrid(QPainter& dc) override;

 private:
  QPixmap m_bmpValue[9];
};

}  // namespace vidarc
