#pragma once
// The display window as the main window's parts use it (IMainDisplay): the
// panes and channels it shows, its draw mode, full screen, its place, the
// pictures and captions it holds and the layout commands' view of its panes.
// The main window hands its parts this view of the display window it makes
// (mainwindowfacts.h), never the window itself; the live view is handed it
// too, with the split and channel buttons' commands on the panes.
// CMainDisplayView answers over the display's core and, where there is
// one, its window: the layout commands' tests have a core alone, and the
// window's questions then have no answer (an empty rectangle, no full
// screen, no repaint).
//
// User-interface thread only, as the display window.
#include <QRect>

#include "media/display/screenwndcore.h"

namespace vidarc {

class CScreenWnd;
class CSnapshotSlots;
struct ShownPanesSave;
struct PaneRect;

class IMainDisplay {
 public:
  virtual ~IMainDisplay() = default;

  // ---- The window ----
  virtual void Repaint() = 0;
  // Its place in the main window, and on the screen.
  virtual QRect Geometry() const = 0;
  virtual QRect ScreenRect() const = 0;
  virtual bool IsFullScreen() const = 0;
  virtual void EnterFullScreen(int monitor) = 0;
  virtual void ExitFullScreen() = 0;
  virtual void SetMonitorRects(const PaneRect rects[4]) = 0;

  // ---- Panes, layouts and channels ----
  virtual void GetLayout(int* code) const = 0;
  virtual int GetLayoutPage() const = 0;
  virtual void SetLayoutPage(int code, int page) = 0;
  virtual void SetHoldPage(bool hold) = 0;
  virtual CPaneOrder& PaneOrder() = 0;
  // The positions of the current page.
  virtual WORD PageMask() const = 0;
  virtual WORD GetShownMask() const = 0;
  virtual WORD GetAvailableMask() const = 0;
  virtual bool SetAvailableMask(WORD mask, bool resetOrder) = 0;
  virtual void SetSignalMask(WORD mask) = 0;
  virtual void ClearFrameMask() = 0;
  virtual void PaintMissingPanes(WORD mask) = 0;
  // What the split and channel buttons do to the panes (the live view): a
  // layout, stepping on to its next page when it is shown already and the
  // page is not held (false when no channel is available); one channel
  // alone (false when it is not available); every position its own channel
  // again; the page count of each layout for the recorder's channels, from
  // the first page; and the end of a double click's zoom.
  virtual bool SetLayout(int code) = 0;
  virtual bool ShowSingleChannel(int channel) = 0;
  virtual void ResetPaneOrder() = 0;
  virtual void SetPageCounts(const int pages[kLayoutCount]) = 0;
  virtual void EndZoom() = 0;

  // ---- Drawing and what it holds ----
  virtual bool SetDrawMode(bool yuv) = 0;
  virtual bool YuvAvailable() const = 0;
  virtual bool IsYuvMode() const = 0;
  virtual CScreenPictures& Pictures() = 0;
  virtual CScreenOsd& Osd() = 0;
  // Where the connection's and the local player's decoding threads hand
  // their pictures.
  virtual IVideoDisplay& Video() = 0;
  // The Save button's savers of the shown panes; how many started.
  virtual int SaveShownPanes(CSnapshotSlots* savers, const ShownPanesSave& how) = 0;
};

class CMainDisplayView final : public IMainDisplay {
 public:
  // The display window.
  explicit CMainDisplayView(CScreenWnd& window);
  // A core without a window (the layout commands' tests).
  explicit CMainDisplayView(CScreenCore& core) : m_core(core) {}

  void Repaint() override;
  QRect Geometry() const override;
  QRect ScreenRect() const override;
  bool IsFullScreen() const override;
  void EnterFullScreen(int monitor) override;
  void ExitFullScreen() override;
  void SetMonitorRects(const PaneRect rects[4]) override;

  void GetLayout(int* code) const override { m_core.Layout().GetLayout(code, nullptr); }
  int GetLayoutPage() const override { return m_core.Layout().GetLayoutPage(); }
  void SetLayoutPage(int code, int page) override { m_core.Layout().SetLayoutPage(code, page); }
  void SetHoldPage(bool hold) override { m_core.Layout().SetHoldPage(hold); }
  CPaneOrder& PaneOrder() override { return m_core.Layout().PaneOrder(); }
  WORD PageMask() const override { return m_core.Layout().m_wPageMask.load(); }
  WORD GetShownMask() const override { return m_core.Layout().GetShownMask(); }
  WORD GetAvailableMask() const override { return m_core.Layout().m_wAvailableMask.load(); }
  bool SetAvailableMask(WORD mask, bool resetOrder) override {
    return m_core.Layout().SetAvailableMask(mask, resetOrder);
  }
  void SetSignalMask(WORD mask) override { m_core.Layout().SetSignalMask(mask); }
  void ClearFrameMask() override { m_core.Layout().ClearFrameMask(); }
  void PaintMissingPanes(WORD mask) override { m_core.Feed().PaintMissingPanes(mask); }
  bool SetLayout(int code) override { return m_core.Layout().SetLayout(code); }
  bool ShowSingleChannel(int channel) override { return m_core.Layout().ShowSingleChannel(channel); }
  void ResetPaneOrder() override { m_core.Layout().ResetPaneOrder(); }
  void SetPageCounts(const int pages[kLayoutCount]) override;
  void EndZoom() override { m_core.Layout().m_bZoomed = false; }

  bool SetDrawMode(bool yuv) override { return m_core.SetDrawMode(yuv); }
  bool YuvAvailable() const override { return m_core.YuvAvailable(); }
  bool IsYuvMode() const override { return m_core.IsYuvMode(); }
  CScreenPictures& Pictures() override { return m_core.Pictures(); }
  CScreenOsd& Osd() override { return m_core.Osd(); }
  IVideoDisplay& Video() override { return m_core.Feed(); }
  int SaveShownPanes(CSnapshotSlots* savers, const ShownPanesSave& how) override;

 private:
  CScreenCore& m_core;
  CScreenWnd* m_pWindow = nullptr;
};

}  // namespace vidarc
