#pragma once
// The main window's PTZ: Pan and Zoom open and close the connection's PTZ
// panel behind the rights gate, the pads are made where they first stand
// and ask their questions here (IPtzPadOwner), and the pads' steps and
// presets (WM_PTZ_STEP, WM_PTZ_PRESET) and the connection's repeated
// command (WM_COMMAND with Pan or Zoom) go on to the connection. The main
// window owns it; the connection and the display window ask it about PTZ
// as the PTZ panel (mainroles.h). It is handed the window's facts (the
// display, where the pads stand), the local settings (the pads' opacity),
// the controls (Pan and Zoom), the status reporter and, of the connection,
// the session (the rights gate, whether live video runs, which the
// display's PTZ marks follow), the PTZ control and the account's rights
// (the preset right).
//
// User-interface thread only.
#include <QRect>
#include <utility>

#include "app/mainroles.h"
#include "app/netreach.h"
#include "net/ptz/ptzpadwindows.h"
#include "net/netowner.h"
#include "platform/msgids.h"

namespace vidarc {

class IMainWindowFacts;
class CSessionView;
class CRecorderRights;
class CMessageRouter;
class CControlTable;

class CMainPtz : public IPtzPadOwner, public IPtzPads {
 public:
  // What PTZ uses of the connection; each null while disconnected.
  struct NetParts {
    NetReach<const CSessionView> session;  // the rights gate, whether live video runs
    NetReach<CPtzControl> ptz;             // the panel, its pads and the camera's commands
    NetReach<const CRecorderRights> rights;  // the preset right
  };
  CMainPtz(IMainWindowFacts& window, ILocalSettings& settings, IMainControls& controls, IStatusReporter& status,
           NetParts net)
      : m_window(window),
        m_settings(settings),
        m_controls(controls),
        m_status(status),
        m_net(std::move(net)) {}

  void AddRoutes(CMessageRouter& router);
  // The Pan and Zoom buttons.
  void AddControls(CControlTable& table);
  // Pan (IDC_PAN) and Zoom (IDC_ZOOM): the panel in that mode, or closed
  // when it is open in that mode already.
  void OpenPan();
  void OpenZoom();
  // WM_PTZ_STEP (wParam 0 press, 1 release; lParam the direction, 4 the
  // preset button) and WM_PTZ_PRESET (the keypad's mode code and number).
  void OnStep(WPARAM upFlag, LPARAM what);
  void OnPreset(WPARAM mode, LPARAM number);

  // What the connection asks.
  PtzChannelInput Page() const override;
  HWND MakePad(PtzPad pad, int mode) override;
  // What the display window asks.
  bool PanelLive() const override;
  int Channel() const override;
  int State() const override;
  void SetChannel(int channel) override;
  bool DomeMenu() const override;

  // IPtzPadOwner.
  HWND PtzTarget() const override;
  CPtzControl* PtzControl() const override;
  bool HasPresetRight() const override;
  void PtzCommand(int mode) override;
  QRect PtzVideoArea() const override;
  QRect PtzPanelRect() const override;

 private:
  void Open(int mode);

  IMainWindowFacts& m_window;
  ILocalSettings& m_settings;
  IMainControls& m_controls;
  IStatusReporter& m_status;
  NetParts m_net;
};

}  // namespace vidarc
