#pragma once
// The display window's full screen (user-interface thread only): the window
// moves out of the main window into a frameless top-level window over one
// monitor, with the layout popup at the bottom, which shows when the
// pointer reaches the bottom centre. Enter, Escape, a right click and the
// popup's escape button bring it back; a window-manager close of the
// full-screen window is ignored. The display window (CScreenWnd) owns one
// and passes its keys, pointer moves and the popup's messages on.
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <cstdint>

#include "media/display/layout.h"
#include "platform/messages.h"

class QKeyEvent;
class QWidget;

namespace vidarc {

class CDivisionPopupDlg;
class CPaneGeometry;
class IScreenCommands;
using COLORREF = uint32_t;  // 0x00BBGGRR

// What full screen asks of the window it moves.
class IFullScreenHost {
 public:
  virtual ~IFullScreenHost() = default;
  // Where the layout popup posts its choice (WM_DIVISION_SELECT) and the
  // pointer's wake-up (WM_SHOW_DIVISION_POPUP).
  virtual HWND GetSafeHwnd() const = 0;
  // Places the window (parent coordinates) with its border and background.
  virtual void PlaceWindow(int left, int top, int right, int bottom, int border, COLORREF background) = 0;
};

class CFullScreen {
 public:
  // All of them outlive it.
  struct Parts {
    QWidget& window;                // the widget moved out and back
    IFullScreenHost& host;
    const CPaneGeometry& geometry;  // the border kept in full screen
    IScreenCommands& commands;      // the popup's layout buttons
  };
  explicit CFullScreen(const Parts& parts);
  CFullScreen(const CFullScreen&) = delete;
  CFullScreen& operator=(const CFullScreen&) = delete;

  // The monitor rectangles of up to four monitors (screen coordinates).
  void SetMonitorRects(const PaneRect rects[4]);
  void GetMonitorRects(PaneRect rects[4]) const;
  // Nothing when already in full screen, or once closed. A monitor number
  // without a screen is clamped to the screens present.
  void Enter(int monitor);
  // Nothing unless in full screen.
  void Exit();
  bool IsFullScreen() const { return m_bFullScreen; }
  CDivisionPopupDlg* DivisionPopup() const { return m_pDivisionPopup; }
  // The window is destroyed: the popup goes, and the window goes back under
  // the main window, which deletes its children; full screen is not entered
  // again.
  void Close();

  // Enter and Escape leave full screen (when in it) and, with Alt+F4, are
  // taken by the display window: true then.
  bool LeaveKey(QKeyEvent* e);
  // A pointer move no drag took: the popup wakes in its band.
  void OnPointerMove(const QPoint& pt);
  // The popup's messages.
  void OnDivisionSelect(int id);
  void OnShowPopup(WPARAM show);

 private:
  Parts m_parts;
  QRect m_rcSaved;                   // the window before full screen
  QPointer<QWidget> m_pParentSaved;  // its parent then
  bool m_bFullScreen = false;
  bool m_bClosed = false;
  PaneRect m_MonitorInfo[4];
  CDivisionPopupDlg* m_pDivisionPopup = nullptr;
  QRect m_rcPopup;
};

}  // namespace vidarc
