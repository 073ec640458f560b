#pragma once
// The main window's side of the recorder's configuration exchange: RSetup
// asks for the record behind the rights gate; the record that arrives
// (WM_DB_INFO_ACK) is copied into this buffer and the setup frame runs over
// it while the account keeps the setup right; OK sends it back while the
// connection and the right are still there, anything else ends the
// exchange. The buffer is wiped when the frame is done. The status box
// resends a refused record or ends the exchange through here. The main
// window owns it.
//
// User-interface thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "net/recorderwindow.h"
#include "setup/frame/remotesetup.h"

namespace vidarc {

class CMainDlg;
class CMessageRouter;
class CControlTable;

class CMainSetup {
 public:
  explicit CMainSetup(CMainDlg& dlg) : m_dlg(dlg) {}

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
  // The frame over `configBuf`, of which `length` bytes came from the
  // recorder (the fields past them are read-only).
  using FrameFactory = std::function<std::unique_ptr<CRemoteSetupDlg>(IRecorderWindowOwner*, uint8_t* configBuf,
                                                                      uint8_t alpha, size_t length)>;
  // Tests put their own frame in place of the setup frame.
  void SetFrameFactory(FrameFactory f) { m_frameFactory = std::move(f); }
  bool FrameOpen() const { return m_pFrame != nullptr; }

 private:
  // Whether the connection's account may still use the setup frame.
  bool StillAllowed() const;

  CMainDlg& m_dlg;
  uint8_t m_configBuf[kConfigRecordMax] = {};
  FrameFactory m_frameFactory;
  CRemoteSetupDlg* m_pFrame = nullptr;  // while the setup frame runs
};

}  // namespace vidarc
