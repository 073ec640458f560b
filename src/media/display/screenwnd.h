#pragma once
// The display window: every picture of the program is shown here, in panes
// laid out by a layout code and a page. The pane model, the pictures and
// the on-screen display state are in CScreenCore (screenwndcore.h); this
// class adds the widget that shows them, and owns the widget's parts: the
// pane paint (CPanePainter, panepainter.h), full screen (CFullScreen,
// fullscreen.h) and the mouse on the panes (CPaneMouse, panemouse.h).
//
// Decoding threads only hand pictures over (CPaneFeed::Publish); they never
// paint: a shown pane is marked changed, and the user-interface thread
// repaints it (at most once per screen refresh) with the newest picture of
// its channel.
//
// Two draw modes: YUV (the planar picture is uploaded to OpenGL textures and
// converted and scaled by the GPU) and RGB (the picture, scaled to its pane
// and converted to 32 bits in one pass when it is first painted, is drawn
// with QPainter). The YUV mode is
// available only where OpenGL works through a renderer in hardware
// (YuvDrawingAvailable); elsewhere SetDrawMode(true) returns false and the
// RGB mode stays on. Either mode shows pictures of either form.
//
// Input and window life (all on the user-interface thread): full screen is
// CFullScreen's, the mouse on the panes CPaneMouse's; a right click outside
// full screen starts or stops the live backup.
#include <QElapsedTimer>
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <memory>

#include "media/display/fullscreen.h"
#include "media/display/panemouse.h"
#include "media/display/panepainter.h"
#include "media/display/screenwndcore.h"
#include "media/display/screenwndgl.h"
#include "platform/messages.h"

namespace vidarc {

class CSnapshotSlots;
struct ShownPanesSave;

class CScreenWnd : public QWidget,
                   public IScreenSurface,
                   public IFullScreenHost,
                   public IPaneMouseView,
                   public IPanePainter,
                   public CScreenCore {
  Q_OBJECT
 public:
  explicit CScreenWnd(IScreenOwner& owner, QWidget* parent = nullptr);
  ~CScreenWnd() override;

  HWND GetSafeHwnd() const override;

  // Places the window (parent coordinates), keeps the border and background
  // and computes the pane rectangles.
  void PlaceWindow(int left, int top, int right, int bottom, int border, COLORREF background) override;

  // Stops painting and frees what the window holds; the object stays.
  void DestroyWindow();

  // Paints the whole window as it is now into an image (tests, snapshots of
  // the screen, the picture a drag takes).
  QImage RenderToImage() override;

  // The widget's parts.
  CFullScreen& FullScreen() { return m_fullScreen; }
  const CPaneMouse& Mouse() const { return m_mouse; }
  const CPanePainter& Painter() const { return m_painter; }

  // The Save button: copies the picture of every shown pane with video,
  // asks for a name, and starts one saver per picture in the slots. Returns
  // how many started (0 too after Cancel). Defined with the savers.
  int SaveShownPanes(CSnapshotSlots* savers, const ShownPanesSave& how);

  // What OpenGL is here (probed once), and whether the YUV draw mode can be
  // used with it (YuvDrawingAvailable; VIDARC_YUV_ON_SOFTWARE_GL=1 allows it
  // on a software renderer too, for measuring that mode).
  static const GpuProbe& OpenGlProbe();
  static bool OpenGlAvailable();

  // IPanePainter: paints every pane of the current layout that meets
  // `dirty` with `painter` (both draw modes), and the drag picture over
  // them. `gl` tells whether YUV pictures are drawn by the GPU view.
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

  // IScreenSurface
  void Invalidate(bool erase) override;
  void RequestRepaint() override;
  bool ProbeGpu() override;
  void StartFrameRateTimer() override;
  void DrawModeChanged() override;

  // IPaneMouseView
  void SetPointer(Qt::CursorShape shape) override;
  void ResetPointer() override;
  void RepaintRegion(const QRegion& region) override;
  void RepaintWindow() override;
  QSize ViewSize() const override;

 private:
  LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l);
  void FlushChanged();
  // Input (screenwndinput.cpp).
  void OnRightUp();

  std::unique_ptr<CMsgPort> m_port;
  CScreenGlView* m_glView = nullptr;
  QElapsedTimer m_clock;
  qint64 m_lastFlushMs = -1000;
  bool m_flushPending = false;
  bool m_destroyed = false;
  CPanePainter m_painter;
  CFullScreen m_fullScreen;
  CPaneMouse m_mouse;
};

}  // namespace vidarc
