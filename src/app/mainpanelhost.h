#pragma once
// The local panels' host over the main window's parts: the local search
// window makes one and passes it to each panel it creates, with what it does
// after a Play or a Backup (it closes itself). It is handed the window's
// facts (the handle the copy worker posts to), the local settings, the
// status reporter, the program's version, local playback as the local
// search window's owner, the copy to removable media and the connection's
// session (whether remote playback runs).
#include <array>
#include <cstdint>
#include <functional>

#include "app/localpanel.h"
#include "app/mainroles.h"
#include "app/netreach.h"

class QWidget;

namespace vidarc {

class IMainWindowFacts;
class ILocalSearchOwner;
class CSessionView;

class CMainPanelHost : public ILocalPanelHost {
 public:
  // What the panels use; the window outlives them all.
  struct Parts {
    IMainWindowFacts& window;        // the copy worker's window
    ILocalSettings& settings;        // the data folder, the date format, the player mode
    IStatusReporter& status;         // the status boxes
    ILocalSearchOwner& localPlay;    // the local player and its origin
    IUsbCopyWorker& copy;            // the copy worker
    std::array<uint16_t, 4> fileVersion;  // the program's version
    // Whether remote playback runs; null while disconnected (and where no
    // connection is handed: no remote playback runs then).
    NetReach<const CSessionView> session{};
  };
  CMainPanelHost(const Parts& parts, std::function<void()> closeWindow);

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
  Parts m_parts;
  std::function<void()> m_close;
};

// The local search window's panel of `templateId` in `slot`, with a host of
// its own that lives as long as the slot; null for an unknown template.
QWidget* MakeLocalToolPanel(const CMainPanelHost::Parts& parts, int templateId, QWidget* slot,
                            std::function<void()> closeWindow);

}  // namespace vidarc
