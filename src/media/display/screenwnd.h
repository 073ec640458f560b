#pragma once
// The display window: every picture of the program is shown here, in panes
// laid out by a layout code and a page. The pane model, the frame buffers and
// the on-screen display state are in CScreenCore (screenwndcore.h); this
// class adds the widget that paints them.
//
// Decoding threads only hand pictures over (Publish); they never paint: a
// shown pane is marked changed, and the user-interface thread repaints it
// (at most once per screen refresh) with the newest picture of its channel.
//
// Two draw modes: YUV (the planar picture is uploaded to OpenGL textures and
// converted and scaled by the GPU) and RGB (the picture, scaled to its pane
// and converted to 32 bits in one pass when it is first painted, is drawn
// with QPainter). The YUV mode is
// available only where OpenGL works through a renderer in hardware
// (YuvDrawingAvailable); elsewhere SetDrawMode(true) returns false and the
// RGB mode stays on. Either mode shows pictures of either form.
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <memory>

#include "media/display/osd.h"
#include "media/display/panemouse.h"
#include "media/display/screenwndcore.h"
#include "media/display/screenwndgl.h"
#include "platform/messages.h"

namespace vidarc {

class CDivisionPopupDlg;
class CSnapshotSlots;
struct ShownPanesSave;

// Input and window life (all on the user-interface thread):
// - Full screen moves the window out of the main window into a frameless
//   top-level window over one monitor, with the layout popup at the bottom;
//   Enter, Escape, a right click and the popup's escape button bring it back.
//   A window-manager close of the full-screen window is ignored.
// - The mouse on the panes (drag and drop, the PTZ click, zoom by double
//   click) is CPaneMouse's (panemouse.h).
// - A right click outside full screen starts or stops the live backup.
class CScreenWnd : public QWidget, public CScreenCore, public IPanePainter {
  Q_OBJECT
 public:
  explicit CScreenWnd(IScreenOwner& owner, QWidget* parent = nullptr);
  ~CScreenWnd() override;

  HWND GetSafeHwnd() const;

  // Places the window (parent coordinates), keeps the border and background
  // and computes the pane rectangles.
  void PlaceWindow(int left, int top, int right, int bottom, int border, COLORREF background);

  // Stops painting and frees what the window holds; the object stays.
  void DestroyWindow();

  // Paints the whole window as it is now into an image (tests, snapshots of
  // the screen).
  QImage RenderToImage();

  // ---- Full screen ----
  // The monitor rectangles of up to four monitors (screen coordinates).
  void SetMonitorRects(const PaneRect rects[4]);
  void GetMonitorRects(PaneRect rects[4]) const;
  // Nothing when already in full screen. A monitor number without a screen
  // is clamped to the screens present.
  void EnterFullScreen(int monitor);
  // Nothing unless in full screen.
  void ExitFullScreen();
  bool IsFullScreen() const { return m_bFullScreen; }
  CDivisionPopupDlg* DivisionPopup() const { return m_pDivisionPopup; }

  // ---- The mouse on the panes ----
  const CPaneMouse& Mouse() const { return m_mouse; }

  // ---- Snapshots ----
  // Whether a position of the page shows a picture now (what a snapshot
  // takes).
  bool PaneShowsPicture(int position);
  // A whole copy of the channel's newest picture; false when it has none.
  bool CopyPicture(int channel, VideoPicture* out);
  // The Save button: copies the picture of every shown pane with video,
  // asks for a name, and starts one saver per picture in the slots. Returns
  // how many started (0 too after Cancel). Defined with the savers.
  int SaveShownPanes(CSnapshotSlots* savers, const ShownPanesSave& how);

  // What OpenGL is here (probed once), and whether the YUV draw mode can be
  // used with it (YuvDrawingAvailable; VIDARC_YUV_ON_SOFTWARE_GL=1 allows it
  // on a software renderer too, for measuring that mode).
  static const GpuProbe& OpenGlProbe();
  static bool OpenGlAvailable();

  // Repaints counted since construction (each pane painted counts one),
  // and of these the pictures written straight into the painter's pixels.
  uint64_t PanePaintCount() const { return m_nPanePaints; }
  uint64_t StraightPaneCount() const { return m_nStraightPanes; }

  // Paints every pane of the current layout that meets `dirty` with
  // `painter` (used by both draw modes). `gl` tells whether YUV pictures are
  // drawn by the GPU view.
  void PaintPanes(QPainter& painter, const QRegion& dirty, bool gl) override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

  // CScreenCore
  void Invalidate(bool erase) override;
  void RequestRepaint() override;
  bool ProbeGpu() override;
  void StartFrameRateTimer() override;
  void DrawModeChanged() override;

 private:
  friend class CScreenGlView;
  friend class CPaneMouse;
  enum class PaneKind { kNone, kFrame, kNoVideo, kVideoLoss, kHidden };
  LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l);
  void FlushChanged();
  QRect PaneQRect(int position) const;
  PaneKind DecidePosition(int position, int channel) const;
  void PaintPosition(QPainter& p, int position, const QRegion& dirty, bool gl);
  void PaintPicture(QPainter& p, const QRect& r, const QImage& picture, bool inset);
  void PaintFrame(QPainter& p, const QRect& r, int channel, bool gl);
  bool WriteStraight(QPainter& p, const QRect& r, int channel, const SourceRect& s);
  // Input (screenwndinput.cpp).
  void OnRightUp();
  void OnDivisionSelect(int id);
  bool LeaveFullScreenKey(QKeyEvent* e);

  std::unique_ptr<CMsgPort> m_port;
  CScreenGlView* m_glView = nullptr;
  QImage m_imgNoVideo;     // ComMark.bmp
  QImage m_imgVideoLoss;   // VdoLoss.bmp
  COLORREF m_crBackground = 0x969696;
  QElapsedTimer m_clock;
  qint64 m_lastFlushMs = -1000;
  bool m_flushPending = false;
  bool m_destroyed = false;
  uint64_t m_nPanePaints = 0;
  uint64_t m_nStraightPanes = 0;
  uint64_t m_straightSerial[kMaxChannels] = {};  // the picture last written straight
  COsdTextCache m_osdTexts;  // the panes' caption texts as laid out

  // Full screen.
  QRect m_rcSaved;                       // the window before full screen
  QPointer<QWidget> m_pParentSaved;      // its parent then
  bool m_bFullScreen = false;
  PaneRect m_MonitorInfo[4];
  CDivisionPopupDlg* m_pDivisionPopup = nullptr;
  QRect m_rcPopup;

  // Dragging and zooming.
  CPaneMouse m_mouse{*this};
};

}  // namespace vidarc
