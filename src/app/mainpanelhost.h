#pragma once
// The local panels' host over the main window: the local search window
// makes one and passes it to each panel it creates, with what it does after
// a Play or a Backup (it closes itself).
#include <functional>

#include "app/localpanel.h"

class QWidget;

namespace vidarc {

class CMainDlg;

// The local search window's panel of `templateId` in `slot`, with a host of
// its own that lives as long as the slot; null for an unknown template.
QWidget* MakeLocalToolPanel(CMainDlg& dlg, int templateId, QWidget* slot, std::function<void()> closeWindow);

class CMainPanelHost : public ILocalPanelHost {
 public:
  CMainPanelHost(CMainDlg& dlg, std::function<void()> closeWindow);

  std::string DataFolder() const override;
  std::string RecordingsFolder() const override;
  int DateFormat() const override;
  std::array<uint16_t, 4> FileVersion() const override;
  int BookmarkPlayRow() const override;
  bool RemotePlayActive() const override;
  void PlayLocal(const LocalPlayAsk& ask) override;
  void Report(int kind, int code) override;
  std::unique_ptr<QPrinter> DefaultPrinter() override;
  bool CopyRunning() const override;
  void StartCopy(BackupJob job, uint32_t totalKB) override;

 private:
  CMainDlg& m_dlg;
  std::function<void()> m_close;
};

}  // namespace vidarc
