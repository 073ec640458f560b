#pragma once
// The main window's skin and controls: the resource pack, the skin pieces it
// draws its background from (OnEraseBkgnd stays the window's), the program icon, the
// buttons and sliders made from the control table (mainlayout.h) with their
// tables by id, the looks the connection and the commands set on them, the
// tooltips that follow the connection's state, and the list of monitors the
// full screen picks from. The main window owns it; the other parts use it
// as the controls and the monitor list (mainroles.h). It is handed the
// window's facts (the window the controls stand on, the display window the
// monitors go to) and the connection's session, which the tooltips follow.
//
// User-interface thread only.
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <array>
#include <functional>
#include <map>

#include "app/mainroles.h"
#include "app/mainservices.h"
#include "app/netreach.h"
#include "resources/controlids.h"

class QObject;
class QWidget;

namespace vidarc {

class IMainWindowFacts;
class CSessionView;
class CSkinButton;
class CSkinSlider;

class CMainSkin : public IMainControls, public IMonitorList {
 public:
  // `session`: whether the connection stands, is logged in and records.
  CMainSkin(IMainWindowFacts& window, NetReach<const CSessionView> session);

  // Makes every control of the table on the main window; a button's click
  // goes to `onControl`, and `filter` sees each control's events (tooltips).
  void CreateControls(std::function<void(int)> onControl, QObject* filter);
  // Opens the resource pack the skin, the texts and the bitmaps come from.
  void LoadResourcePack();
  bool IsResourcePackLoaded() const { return m_bResLoaded; }
  // The skin pieces from the resource pack, and the site's logo.
  void LoadSkin();
  // The controls' pictures, ranges and places, as at start (the volume
  // slider's position; the program's volume is the sound part's).
  void LayoutControls();

  CSkinButton* Button(int id) const override;
  CSkinSlider* Slider(int id) const override;
  // A button's look by id (disabled, normal, lit ...); unknown ids do nothing.
  void SetButtonLook(int id, ButtonLook look) override;
  // The id of one of the controls (0 for another widget).
  int ControlId(const QWidget* w) const;
  // The tooltip text of a control as it stands now.
  QString ToolTipText(int id) const;

  // The monitors as they stand now; the display window gets their rects.
  void EnumMonitors() override;
  const MonitorRecord* Monitors() const override { return m_Monitors; }

  const QIcon& Icon() const { return m_icon; }
  // The skin pieces: top, top while folded, left, right, bottom, centre,
  // play bar, and the logo picture from the current folder.
  const QPixmap& Top() const { return m_bmpTop; }
  const QPixmap& TopFolded() const { return m_bmpTopFolded; }
  const QPixmap& Left() const { return m_bmpLeft; }
  const QPixmap& Right() const { return m_bmpRight; }
  const QPixmap& Bottom() const { return m_bmpBottom; }
  const QPixmap& Centre() const { return m_bmpCentre; }
  const QPixmap& PlayBar() const { return m_bmpPlayBar; }
  const QPixmap& Logo() const { return m_bmpLogo; }

 private:
  IMainWindowFacts& m_window;
  NetReach<const CSessionView> m_session;
  bool m_bResLoaded = false;  // the resource pack was found

  // Tables of the channel, split and playback buttons in id order.
  std::array<CSkinButton*, 16> m_pChannelButtons{};
  std::array<CSkinButton*, 9> m_pSplitButtons{};
  std::array<CSkinButton*, 7> m_pPlayButtons{};
  MonitorRecord m_Monitors[kMaxMonitors];

  QPixmap m_bmpTop, m_bmpTopFolded, m_bmpLeft, m_bmpRight, m_bmpBottom, m_bmpCentre, m_bmpPlayBar, m_bmpLogo;

  QIcon m_icon;
  std::map<int, QWidget*> m_controls;
};

}  // namespace vidarc
