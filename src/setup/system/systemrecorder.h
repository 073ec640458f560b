#pragma once
// What the System pages read of the recorder besides the record (the
// session's facts, the system-information blocks, the preset DST rules) and
// what they ask of it (the recorder's time, the main window's confirmation
// of an initialisation). A page takes one of these when it opens; the
// frame's owner's connection stands behind it, or a test's stand-in.
//
// User-interface thread.
#include <memory>

#include "platform/messages.h"
#include "setup/system/systemblocks.h"

namespace vidarc {

class CRemoteSetupDlg;

class ISystemRecorder {
 public:
  virtual ~ISystemRecorder() = default;
  // nullopt without a connection.
  virtual Session Facts() const = 0;
  // One copy of both blocks with the list positions built from them.
  virtual SysEtcSnapshot SysEtc() const = 0;
  virtual DstInfoTable DstPresets() const = 0;
  // Where the recorder's time answers go (WM_DVR_TIME_ACK; kNoWindow: nowhere).
  virtual void SetTimePage(HWND page) = 0;
  // Sends DVR_TIME_REQ while logged in; false when nothing was sent.
  virtual bool RequestRecorderTime() = 0;
  // The main window, which confirms an initialisation (WM_STATUS_BOX).
  virtual HWND MainWindow() const = 0;
};

// The recorder behind the frame's pages.
std::unique_ptr<ISystemRecorder> SystemRecorderOf(CRemoteSetupDlg* frame);

// Tests stand a recorder of their own in (null: the frame owner's connection).
using SystemRecorderFactory = std::unique_ptr<ISystemRecorder> (*)(CRemoteSetupDlg* frame);
void SetSystemRecorderFactory(SystemRecorderFactory factory);

}  // namespace vidarc
