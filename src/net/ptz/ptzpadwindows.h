#pragma once
// The three PTZ pads: the panel (arrows that move the camera while held, in
// pan/tilt or zoom/focus mode, the preset button, mode and close buttons),
// the preset keypad and the dome menu pad. Small modeless skinned windows
// that the main window makes and owns; each deletes itself when closed, so
// its handle (the connection keeps it) dies with it.
//
// User-interface thread only. The panel's arrows and preset button report
// through WM_PTZ_STEP and the keypad's result through WM_PTZ_PRESET, both
// sent to the owner's window; the pads' own requests (Dome, Sel, Prev, X)
// go through the connection while it exists.
#include <QPointer>
#include <array>

#include "net/ptz/ptzrules.h"
#include "net/ptzpadapi.h"
#include "ui/skinbutton.h"
#include "ui/skindialog.h"

namespace vidarc {

class CPtzControl;

// Control ids of the pads.
enum PtzControl : int {
  IDC_PTZ_UP = 440, IDC_PTZ_DOWN = 441, IDC_PTZ_LEFT = 442, IDC_PTZ_RIGHT = 443,
  IDC_PTZ_PAN = 444, IDC_PTZ_ZOOM = 445, IDC_PTZ_CLOSE = 446,
  IDC_PTZ_PRESET_PAN = 447, IDC_PTZ_PRESET_ZOOM = 448,
  IDC_DOME_SEL = 357, IDC_DOME_PREV = 358, IDC_DOME_CLOSE = 359,
  IDC_KEY_PRESET = 550, IDC_KEY_LEARN = 551, IDC_KEY_DOME = 552, IDC_KEY_SET = 553, IDC_KEY_CALL = 554,
  IDC_KEY_OK = 555, IDC_KEY_CLOSE = 556, IDC_KEY_DIGIT1 = 570 /* 570-578: 1-9, 579: 0 */, IDC_KEY_TOUR = 580,
};

// What the pads need of the main window.
class IPtzPadOwner {
 public:
  virtual ~IPtzPadOwner() = default;
  // Where WM_PTZ_STEP and WM_PTZ_PRESET are sent.
  virtual HWND PtzTarget() const = 0;
  // The connection's PTZ control; null while there is no connection.
  virtual CPtzControl* PtzControl() const = 0;
  // The logged-in account may call and set presets (false without a
  // connection).
  virtual bool HasPresetRight() const = 0;
  // The main window's Pan (mode 0) or Zoom (mode 1) command.
  virtual void PtzCommand(int mode) = 0;
  // The video area in screen coordinates (null while there is no display).
  virtual QRect PtzVideoArea() const = 0;
  // The panel's place in screen coordinates (null while it is closed).
  virtual QRect PtzPanelRect() const = 0;
};

class CPtzPadBase : public CSkinDialog {
  Q_OBJECT
 public:
  CPtzPadBase(IPtzPadOwner* owner, QWidget* parent, uint8_t alpha);

 protected:
  // Where the pad may stand, given where it was put.
  virtual QRect Snap(const QRect& r) const { return SnapToArea(r, m_pOwner->PtzVideoArea()); }
  void moveEvent(QMoveEvent* e) override;
  void showEvent(QShowEvent* e) override;
  // Hides and closes the pad (it deletes itself).
  void CloseSelf();

  IPtzPadOwner* m_pOwner;
  uint8_t m_byAlpha;
  bool m_bSnapping = false;
};

class CPtzPanZoomDlg : public CPtzPadBase, public IPtzPanel {
  Q_OBJECT
 public:
  CPtzPanZoomDlg(IPtzPadOwner* owner, QWidget* parent, uint8_t alpha, int mode);
  ~CPtzPanZoomDlg() override;

  int Mode() const override { return m_nMode; }
  void SetMode(int mode) override;
  void EnableArrows(bool on) override;
  void SetPresetLook(int look) override;
  bool IsDomeMenu() const override { return m_bDomeMenu; }
  void SetDomeMenu(bool on) override { m_bDomeMenu = on; }
  void Bring() override;

  // The arrow held now (-1: none).
  int HeldArrow() const { return m_nHeld; }
  CSkinButton* ButtonOf(int id) const;

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void hideEvent(QHideEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void OnSkinPress(CSkinButton* b, bool up);
  // Ends a hold with exactly one stop.
  void EndHold();
  void ApplyPresetVisibility();

  int m_nMode = 0;
  bool m_bDomeMenu = false;
  int m_nHeld = -1;
  std::array<CSkinButton*, 9> m_buttons{};
};

class CPtzPresetDlg : public CPtzPadBase, public IPtzKeypad {
  Q_OBJECT
 public:
  CPtzPresetDlg(IPtzPadOwner* owner, QWidget* parent, uint8_t alpha);

  void SetValue(int value) override;
  const PtzKeypadState& State() const { return m_state; }
  CSkinButton* ButtonOf(int id) const;
  // Applies a key as its button does.
  void Press(PtzKey key, int digit = 0);

 protected:
  void OnEraseBkgnd(QPainter& dc) override;

 private:
  void ApplyLook();

  PtzKeypadState m_state;
  QFont m_digitFont;
  std::array<CSkinButton*, 18> m_buttons{};
};

class CDomeMenuDlg : public CPtzPadBase {
  Q_OBJECT
 public:
  CDomeMenuDlg(IPtzPadOwner* owner, QWidget* parent, uint8_t alpha);
  CSkinButton* ButtonOf(int id) const;

 protected:
  QRect Snap(const QRect& r) const override {
    return SnapDomePad(r, m_pOwner->PtzPanelRect(), m_pOwner->PtzVideoArea());
  }

 private:
  void Send(int subCommand);
  std::array<CSkinButton*, 3> m_buttons{};
};

}  // namespace vidarc
