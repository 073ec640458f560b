#pragma once
// The setup frame services the shell and the connection rely on. Until the
// setup subsystem is built these are inert stand-ins with the same names: the
// frame closes at once without changes, so nothing is sent.
#include <cstddef>
#include <cstdint>

#include "net/recorderwindow.h"
#include "platform/messages.h"
#include "setup/frame/configrecord.h"

namespace vidarc {

class CDstSetupDlg;

// The remote setup frame. While it is open its reply queue is registered
// with the connection, which posts the setup replies to it whole and closes
// it when the recorder's setup no longer holds.
class CRemoteSetupDlg {
 public:
  CRemoteSetupDlg(IRecorderWindowOwner* owner, uint8_t* configBuf, uint8_t alpha)
      : m_pOwner(owner), m_pConfig(configBuf), m_byAlpha(alpha), m_replies(kNoWindow),
        m_registration(owner, ReplyWindow::kRemoteSetup, &m_replies) {}
  virtual ~CRemoteSetupDlg() = default;
  // 1 (OK) with the record edited in place and back in network order; any
  // other result leaves nothing to send.
  virtual int DoModal() { return 2; }
  virtual HWND GetSafeHwnd() const { return kNoWindow; }
  IRecorderWindowOwner* m_pOwner;
  uint8_t* m_pConfig;
  uint8_t m_byAlpha;
  CDstSetupDlg* m_pDstPage = nullptr;  // the open DST page, null when none

 private:
  CReplyQueue m_replies;
  CReplyRegistration m_registration;
};

class CMailSetupDlg {
 public:
  virtual ~CMailSetupDlg() = default;
  virtual void SendTestMail() {}
};

}  // namespace vidarc
