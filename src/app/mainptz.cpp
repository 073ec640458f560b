// The main window's side of PTZ: it makes the PTZ pads where they first
// stand, answers what the pads and the display window ask about PTZ, and
// passes the pads' messages on to the connection.
#include "app/mainptz.h"

#include <QWidget>
#include <optional>

#include "app/controltable.h"
#include "app/localsettings.h"
#include "app/maindisplay.h"
#include "app/mainwindowfacts.h"
#include "app/messagerouter.h"
#include "media/picture.h"
#include "net/ptzcontrol.h"
#include "net/recorderrights.h"
#include "net/rights.h"
#include "net/sessionview.h"
#include "ui/skindialog.h"

namespace vidarc {

void CMainPtz::AddControls(CControlTable& table) {
  table.Add(IDC_PAN, [this] { OpenPan(); }, CControlTable::After::kShownPanes);
  table.Add(IDC_ZOOM, [this] { OpenZoom(); }, CControlTable::After::kShownPanes);
}

// Steps and presets from the pads go to OnStep and OnPreset.
void CMainPtz::AddRoutes(CMessageRouter& router) {
  router.Add(WM_PTZ_STEP, [this](WPARAM w, LPARAM l) { OnStep(w, l); });
  router.Add(WM_PTZ_PRESET, [this](WPARAM w, LPARAM l) { OnPreset(w, l); });
  // The connection repeats a PTZ command when the PTZ right went.
  router.Add(WM_COMMAND, IDC_PAN, [this](WPARAM, LPARAM) { OpenPan(); });
  router.Add(WM_COMMAND, IDC_ZOOM, [this](WPARAM, LPARAM) { OpenZoom(); });
}

// The session's command facts decide the gate; while disconnected CheckCommand is given null.
// kNothing leaves everything as it is. kRefuse closes the controller, the menu panel and the
// panel, resets both buttons and posts the no-right status. kAllow toggles the panel.
void CMainPtz::Open(int mode) {
  const CSessionView* session = m_net.session.get();
  CPtzControl* ptz = m_net.ptz.get();
  std::optional<CommandFacts> facts;
  if (session) facts = session->CommandState();
  switch (CheckCommand(facts ? &*facts : nullptr, GuardedCommand::kPtz)) {
    case Gate::kNothing:
      return;
    case Gate::kRefuse:
      ptz->ClosePtzController();
      ptz->ClosePtzMenuPanel();
      ptz->ClosePtzPanel();
      m_controls.SetButtonLook(IDC_PAN, ButtonLook::kNormal);
      m_controls.SetButtonLook(IDC_ZOOM, ButtonLook::kNormal);
      m_status.PostStatus(kStatusNoRight, 0);
      return;
    case Gate::kAllow:
      // Only an open panel in this same mode closes. For example, with the panel open in Pan,
      // pressing Zoom asks OpenPtzPanel for mode 1.
      if (ptz->PtzPanel() && ptz->PtzMode() == mode) {
        // The command of the panel's own mode closes it and its pads.
        ptz->ClosePtzController();
        ptz->ClosePtzMenuPanel();
        ptz->ClosePtzPanel();
      } else {
        ptz->OpenPtzPanel(mode);
      }
      return;
  }
}

// Pan passes mode 0 and Zoom mode 1, the values Open compares with the panel's PtzMode.
void CMainPtz::OpenPan() { Open(0); }
void CMainPtz::OpenZoom() { Open(1); }

// Every channel stays -1 and the page mask stays default without a display. Otherwise the first 16
// panes' channels are read in pane order.
PtzChannelInput CMainPtz::Page() const {
  PtzChannelInput in;
  in.channelAt.fill(-1);
  IMainDisplay* display = m_window.DisplayView();
  if (!display) return in;
  in.pagePositions = display->PageMask();
  for (int i = 0; i < 16; ++i) in.channelAt[size_t(i)] = display->PaneOrder().GetPaneChannel(i);
  return in;
}

// Every pad takes the sub-bar opacity. Positions are fixed window points mapped to the screen. For
// a 1024×768 window the keypad stands at (0, 507) and the dome pad at (823, 568).
HWND CMainPtz::MakePad(PtzPad pad, int mode) {
  const uint8_t alpha = m_settings.Settings().m_byOpacity[kOpacitySubBar];
  CSkinDialog& window = m_window.Window();
  CPtzPadBase* w = nullptr;
  QPoint at;
  switch (pad) {
    case PtzPad::kPanel:
      w = new CPtzPanZoomDlg(this, &window, alpha, mode);
      at = window.mapToGlobal(QPoint(730, 550));
      break;
    case PtzPad::kKeypad:
      w = new CPtzPresetDlg(this, &window, alpha);
      at = window.mapToGlobal(QPoint(0, window.height() - 261));
      break;
    case PtzPad::kDomePad:
      w = new CDomeMenuDlg(this, &window, alpha);
      at = window.mapToGlobal(QPoint(window.width() - 201, window.height() - 200));
      break;
  }
  // A pad value outside the three cases makes no window and returns kNoWindow.
  if (!w) return kNoWindow;
  w->move(at);
  w->show();
  return w->GetSafeHwnd();
}

HWND CMainPtz::PtzTarget() const { return m_window.Window().GetSafeHwnd(); }

CPtzControl* CMainPtz::PtzControl() const { return m_net.ptz.get(); }

// False while disconnected.
bool CMainPtz::HasPresetRight() const {
  const CRecorderRights* rights = m_net.rights.get();
  return rights && rights->HasPresetRight();
}

// The zoom mode goes to Zoom and any other mode to Pan, so it toggles like the buttons.
void CMainPtz::PtzCommand(int mode) {
  if (mode == kPtzModeZoom)
    OpenZoom();
  else
    OpenPan();
}

QRect CMainPtz::PtzVideoArea() const {
  IMainDisplay* display = m_window.DisplayView();
  if (!display) return {};
  return display->ScreenRect();
}

// Empty while disconnected, or when the panel handle maps to no widget or the widget is hidden.
QRect CMainPtz::PtzPanelRect() const {
  CPtzControl* ptz = m_net.ptz.get();
  if (!ptz) return {};
  auto* panel = qobject_cast<QWidget*>(ObjectFromHandle(ptz->PtzPanel()));
  return panel && panel->isVisible() ? QRect(panel->pos(), panel->size()) : QRect();
}

// True only with a connection, an open panel and live video running.
bool CMainPtz::PanelLive() const {
  CPtzControl* ptz = m_net.ptz.get();
  const CSessionView* session = m_net.session.get();
  return ptz && session && ptz->PtzPanel() != kNoWindow && session->IsLiveOn();
}

// -1 while disconnected; State gives 0 then.
int CMainPtz::Channel() const {
  CPtzControl* ptz = m_net.ptz.get();
  return ptz ? ptz->PtzChannel() : -1;
}

int CMainPtz::State() const {
  CPtzControl* ptz = m_net.ptz.get();
  return ptz ? ptz->PtzState() : 0;
}

void CMainPtz::SetChannel(int channel) {
  if (CPtzControl* ptz = m_net.ptz.get()) ptz->SetPtzChannel(channel);
}

bool CMainPtz::DomeMenu() const {
  CPtzControl* ptz = m_net.ptz.get();
  return ptz && ptz->IsPtzDomeMenu();
}

// A release of a direction is handled before the live and panel checks. For example, wParam 1 with
// kPtzUp sends the stop, while wParam 0 with kPtzUp sends the move only with live video and an
// open panel. For the preset button, wParam is passed on as its value.
void CMainPtz::OnStep(WPARAM upFlag, LPARAM what) {
  CPtzControl* ptz = m_net.ptz.get();
  const CSessionView* session = m_net.session.get();
  if (!ptz || !session) return;
  if (what >= kPtzUp && what <= kPtzRight && upFlag == 1) {
    // A hold that ends always stops the camera, whatever closed it.
    ptz->SendPtzMove(true, int(what));
    return;
  }
  if (!session->IsLiveOn() || !ptz->PtzPanel()) return;
  if (what >= kPtzUp && what <= kPtzRight)
    ptz->SendPtzMove(false, int(what));
  else if (what == kPtzPresetButton)
    ptz->OnPtzPresetButton(int(upFlag));
}

// A preset is dropped while disconnected.
void CMainPtz::OnPreset(WPARAM mode, LPARAM number) {
  if (CPtzControl* ptz = m_net.ptz.get()) ptz->SendPtzPreset(int(mode), int(number));
}

}  // namespace vidarc
