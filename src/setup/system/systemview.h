#pragma once
// What the System menu's page windows add to every page window of the
// frame (pagewindow.h): the recorder behind the frame (systemrecorder.h),
// the row strips as the System models describe them, and the plain rows
// background drawn where a page's own is missing.
//
// User-interface thread only. A page keeps no copy of the record: it reads
// and writes the frame's record through its model, and redraws from it.
#include <memory>
#include <vector>

#include "setup/frame/pages/pagewindow.h"
#include "setup/system/systempage.h"
#include "setup/system/systemrecorder.h"

namespace vidarc {

class CSystemPageDlg : public CSetupPageWnd {
  Q_OBJECT
 public:
  CSystemPageDlg(CRemoteSetupDlg* frame, int background);
  ~CSystemPageDlg() override;

  ISystemRecorder& Recorder() const { return *m_recorder; }

 protected:
  using CSetupPageWnd::SetStrips;
  void SetStrips(const std::vector<RowStrip>& strips);

 private:
  std::unique_ptr<ISystemRecorder> m_recorder;
};

// The page windows of the System menu's slots (null for a slot with none).
QWidget* MakeSystemPageWindow(CRemoteSetupDlg* frame, SetupSlot slot);

}  // namespace vidarc
