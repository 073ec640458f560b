#pragma once
// The main window's side of the recorder's configuration exchange: RSetup
// asks for the record behind the rights gate; the record that arrives
// (WM_DB_INFO_ACK) moves from the connection into the setup frame, which
// runs over it while the account keeps the setup right. The frame's OK
// hands the edited record back, and it goes on to the connection while the
// connection and the right are still there; anything else ends the
// exchange. The record is one ConfigRecord all the way, moved and never
// copied: it holds passwords, and whatever path ends its use wipes it. The
// status box resends a refused record or ends the exchange through here.
// The main window owns it and hands it the window's facts (the handle the
// System pages post to), the local settings (the frame's opacity), the
// status reporter with the rights gate, what the frame uses of the main
// window (the recorder windows' owner, the channels' stills, the owner's
// box) and, of the connection, the session (the rights gate, whether it is
// logged in and the exchange runs) and the configuration exchange.
//
// User-interface thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "app/mainroles.h"
#include "app/netreach.h"
#include "config/configrecord.h"
#include "net/recorderwindow.h"
#include "setup/frame/remotesetup.h"

namespace vidarc {

class IMainWindowFacts;
class CSessionView;
class CConfigExchange;
class CMessageRouter;
class CControlTable;
class CStatusAnswers;

class CMainSetup {
 public:
  // What the frame is handed of the main window, but its handle.
  struct FrameParts {
    IRecorderWindowOwner& owner;
    IChannelStills& stills;
    IOwnerMessageBox& box;
  };
  // What the exchange uses of the connection; each null while
  // disconnected.
  struct NetParts {
    NetReach<const CSessionView> session;  // the rights gate, the login, the pending request
    NetReach<CConfigExchange> config;      // the request, the record and its update
  };
  CMainSetup(IMainWindowFacts& window, ILocalSettings& settings, IStatusReporter& status, FrameParts frame,
             NetParts net)
      : m_window(window), m_settings(settings), m_status(status), m_frameParts(frame), m_net(std::move(net)) {}

  void AddRoutes(CMessageRouter& router);
  // The Remote Setup button.
  void AddControls(CControlTable& table);
  // The status box's resend and end of a refused record.
  void AddAnswers(CStatusAnswers& answers);
  // RSetup (IDC_RSETUP): the recorder's answer opens the setup frame.
  void OnRemoteSetup();
  // WM_DB_INFO_ACK: takes the record the connection staged and runs the
  // setup frame over it.
  void OnDbInfoAck();
  // The status box's resend after the recorder refused the record, and its
  // end when the record will not go again.
  void ResendConfigRecord();
  void DropConfigRecord();
  // The frame over `record` (fields past its end are read-only).
  using FrameFactory = std::function<std::unique_ptr<CRemoteSetupDlg>(const CRemoteSetupDlg::Links& links,
                                                                      ConfigRecord record, uint8_t alpha)>;
  // Tests put their own frame in place of the setup frame.
  void SetFrameFactory(FrameFactory f) { m_frameFactory = std::move(f); }
  bool FrameOpen() const { return m_pFrame != nullptr; }

 private:
  // Whether the connection's account may still use the setup frame.
  bool StillAllowed() const;
  // Runs the setup frame over `record`; after IDOK `edited` holds the
  // record the frame gave back.
  int RunFrame(ConfigRecord record, ConfigRecord& edited);
  // OK: the edited record goes to the recorder, unless the connection or
  // the setup right went while the frame ran.
  void SendEditedRecord(ConfigRecord&& edited);
  // The exchange ends without an update: nothing of the record is kept.
  void EndWithoutUpdate();

  IMainWindowFacts& m_window;
  ILocalSettings& m_settings;
  IStatusReporter& m_status;
  FrameParts m_frameParts;
  NetParts m_net;
  FrameFactory m_frameFactory;
  CRemoteSetupDlg* m_pFrame = nullptr;  // while the setup frame runs
};

}  // namespace vidarc
