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
// The main window owns it and hands it the local settings (the frame's
// opacity), the status boxes with the rights gate, the owner the frame
// reports to and, of the connection, the session (the rights gate, whether
// it is logged in and the exchange runs) and the configuration exchange.
//
// User-interface thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "app/netreach.h"
#include "config/configrecord.h"
#include "net/recorderwindow.h"
#include "setup/frame/remotesetup.h"

namespace vidarc {

class CMainLocalSetup;
class CMainStatus;
class CSessionView;
class CConfigExchange;
class CMessageRouter;
class CControlTable;

class CMainSetup {
 public:
  // The frame's owner (the connection's part) is made after this one and
  // asked only when a frame opens.
  using FrameOwner = std::function<IRecorderWindowOwner&()>;
  // What the exchange uses of the connection; each null while
  // disconnected.
  struct NetParts {
    NetReach<const CSessionView> session;  // the rights gate, the login, the pending request
    NetReach<CConfigExchange> config;      // the request, the record and its update
  };
  CMainSetup(CMainLocalSetup& settings, CMainStatus& status, FrameOwner frameOwner, NetParts net)
      : m_settings(settings), m_status(status), m_frameOwner(std::move(frameOwner)), m_net(std::move(net)) {}

  void AddRoutes(CMessageRouter& router);
  // The Remote Setup button.
  void AddControls(CControlTable& table);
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
  using FrameFactory = std::function<std::unique_ptr<CRemoteSetupDlg>(IRecorderWindowOwner*, ConfigRecord record,
                                                                      uint8_t alpha)>;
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

  CMainLocalSetup& m_settings;
  CMainStatus& m_status;
  FrameOwner m_frameOwner;
  NetParts m_net;
  FrameFactory m_frameFactory;
  CRemoteSetupDlg* m_pFrame = nullptr;  // while the setup frame runs
};

}  // namespace vidarc
