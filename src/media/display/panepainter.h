#pragma once
// The pane paint: every pane of the current layout that meets a repaint's
// region, with its channel's newest picture and on-screen display, or the
// "no video" and video-loss pictures, and the background between panes. The
// RGB painter writes a new picture straight into the painter's pixels where
// it can, else draws the pane's image; in the YUV mode planar pictures go to
// the GPU view. The display window (CScreenWnd) owns one and paints with it
// in both draw modes.
//
// User-interface thread only: it takes each painted pane's newest picture
// out of its slot (CScreenPictures::Picture) and tells the hand-over that
// the window paints (CPaneFeed::NotePanesPainted).
#include <QImage>
#include <QRect>
#include <QRegion>
#include <cstdint>

#include "media/display/drawing.h"
#include "media/display/layout.h"
#include "media/display/osd.h"
#include "media/display/screenwndowner.h"

class QPainter;

namespace vidarc {

using COLORREF = uint32_t;  // 0x00BBGGRR

class CPaneLayout;
class CPaneFeed;
class CScreenPictures;
class CScreenOsd;
class CScreenGlView;

class CPanePainter {
 public:
  // What it paints from; all of them outlive it. The layout, the pictures
  // and the on-screen display are read directly, as each pane of each
  // repaint needs them.
  struct Parts {
    const IScreenSession& session;  // what a pane without a picture shows
    const CPaneLayout& layout;      // positions, pages, masks, rectangles
    CPaneFeed& feed;                // the "no video" marks; told of each paint
    CScreenPictures& pictures;      // the pictures taken out of their slots
    CScreenOsd& osd;                // captions and marks
  };
  explicit CPanePainter(const Parts& parts);
  CPanePainter(const CPanePainter&) = delete;
  CPanePainter& operator=(const CPanePainter&) = delete;

  // Paints every pane of the current layout that meets `dirty` with
  // `painter`; `gl`: the GPU view that draws planar pictures (null: the
  // RGB painter draws every picture).
  void PaintPanes(QPainter& painter, const QRegion& dirty, CScreenGlView* gl);
  // Whether a position of the page shows a picture now (what a snapshot
  // takes).
  bool PaneShowsPicture(int position);
  // The colour between panes and of a pane whose picture file is missing.
  void SetBackground(COLORREF background) { m_crBackground = background; }
  QColor Background() const;

  // Repaints counted since construction (each pane painted counts one),
  // and of these the pictures written straight into the painter's pixels.
  uint64_t PanePaintCount() const { return m_nPanePaints; }
  uint64_t StraightPaneCount() const { return m_nStraightPanes; }

 private:
  enum class PaneKind { kNone, kFrame, kNoVideo, kVideoLoss, kHidden };
  PaneKind DecidePosition(int position, int channel) const;
  void PaintPosition(QPainter& p, int position, const QRegion& dirty, CScreenGlView* gl);
  void PaintPicture(QPainter& p, const QRect& r, const QImage& picture, bool inset);
  void PaintFrame(QPainter& p, const QRect& r, int channel, CScreenGlView* gl);
  bool WriteStraight(QPainter& p, const QRect& r, int channel, const SourceRect& s);

  Parts m_parts;
  QImage m_imgNoVideo;     // ComMark.bmp
  QImage m_imgVideoLoss;   // VdoLoss.bmp
  COLORREF m_crBackground = 0x969696;
  uint64_t m_nPanePaints = 0;
  uint64_t m_nStraightPanes = 0;
  uint64_t m_straightSerial[kMaxChannels] = {};  // the picture last written straight
  COsdTextCache m_osdTexts;  // the panes' caption texts as laid out
};

}  // namespace vidarc
