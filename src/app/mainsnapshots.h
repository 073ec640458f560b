#pragma once
// The main window's snapshots and picture viewer: Save writes the shown
// panes' pictures into the data folder's Saved folder through the sixteen
// saver slots, a timer (21027) disposes of finished savers and reports what
// was not saved, and Load runs the file dialog and the viewer over that
// folder; the recorder's windows take the channels' stills for the motion
// grid from it (IChannelStills). The main window owns it and routes the
// Save and Load buttons and the timer to it, and hands it the window's
// facts (the display, the timers, the parent of its boxes), the local
// settings (the data folder, the save format, the local log), the controls
// (Save), the window's state (what the display shows) and the connection's
// session (Load waits while the recorder's configuration is on its way).
//
// User-interface thread only (the savers' own threads are the slots').
#include <utility>
#include <vector>

#include "app/mainroles.h"
#include "app/netreach.h"
#include "media/snapshot/snapshotsaver.h"
#include "setup/frame/channelstill.h"

class QDialog;

namespace vidarc {

class IMainWindowFacts;
class CMainState;
class CSessionView;
class CMotionAreaCtrl;
class CMessageRouter;
class CControlTable;
class CStatusAnswers;

class CMainSnapshots : public IChannelStills {
 public:
  CMainSnapshots(IMainWindowFacts& window, ILocalSettings& settings, IMainControls& controls, const CMainState& state,
                 NetReach<const CSessionView> session)
      : m_window(window), m_settings(settings), m_controls(controls), m_state(state), m_session(std::move(session)) {}

  void AddRoutes(CMessageRouter& router);
  // The Save and Load buttons.
  void AddControls(CControlTable& table);
  // Whether Load's file dialog is open, as the alarm notice asks.
  void AddAnswers(CStatusAnswers& answers);
  // Save (IDC_SAVE) and Load (IDC_LOAD).
  void OnSave();
  void OnLoad();
  // Timer 21027: disposes of finished savers; when none is left, Save is
  // enabled again and what was not saved is reported in one box.
  void OnTimer();
  // The sixteen saver slots of the Save button.
  CSnapshotSlots& Savers() { return m_savers; }
  // Savers still writing are waited for (bounded) before the program ends.
  void WaitAll() { m_savers.WaitAll(); }
  // Whether Load's file dialog is open.
  bool FileDialogOpen() const { return m_pFileDlg != nullptr; }
  // The newest picture of a channel shown now, without its top 8 lines,
  // for the motion-region grid (false, the control unchanged, when the
  // channel has none to give).
  bool GrabChannelImage(CMotionAreaCtrl* target, int channel) override;

 private:
  // The box naming the snapshots that were not saved.
  void ReportFailures(const std::vector<SnapshotOutcome>& failed);

  IMainWindowFacts& m_window;
  ILocalSettings& m_settings;
  IMainControls& m_controls;
  const CMainState& m_state;
  NetReach<const CSessionView> m_session;
  CSnapshotSlots m_savers;
  QDialog* m_pFileDlg = nullptr;
  QDialog* m_pPictureDlg = nullptr;
};

}  // namespace vidarc
