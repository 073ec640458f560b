#pragma once
// The setup frame services the shell and the connection rely on. Until the
// setup subsystem is built these are inert stand-ins with the same names: the
// frame closes at once without changes, so nothing is sent.
#include <cstddef>
#include <cstdint>

#include "platform/messages.h"
#include "setup/frame/configrecord.h"

namespace vidarc {

class CMainDlg;
class CDstSetupDlg;

class CRemoteSetupDlg {
 public:
  CRemoteSetupDlg(CMainDlg* owner, uint8_t* configBuf, uint8_t alpha)
      : m_pOwner(owner), m_pConfig(configBuf), m_byAlpha(alpha) {}
  virtual ~CRemoteSetupDlg() = default;
  // 1 (OK) with the record edited in place and back in network order; any
  // other result leaves nothing to send.
  virtual int DoModal() { return 2; }
  virtual HWND GetSafeHwnd() const { return kNoWindow; }
  CMainDlg* m_pOwner;
  uint8_t* m_pConfig;
  uint8_t m_byAlpha;
  CDstSetupDlg* m_pDstPage = nullptr;  // the open DST page, null when none
};

class CMailSetupDlg {
 public:
  virtual ~CMailSetupDlg() = default;
  virtual void SendTestMail() {}
};

}  // namespace vidarc
