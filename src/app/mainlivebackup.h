#pragma once
// The main window's live backup: it makes the writer that backs live video
// up into the Download folder and hands it to the connection's live
// receiver, stops it, answers the display window's questions about it,
// takes the writers' failures (IRecWriterOwner) and shows what a failed
// writer kept (WM_RECWRITER_FAILED), and closes the sets a dead program
// left open. The display window's right click and the downloads use it as
// the live backups (mainroles.h). The main window owns it and hands it the
// window's facts (where the writers post), the local settings (the data
// folder, the player mode), the status reporter and, of the connection, the
// session (whether live video runs, the recorder's model), the live
// receiver the writer is handed to, and the download (whether one runs).
//
// Threads: RecWriterWindow and RecWriterFailed are called on the writer's
// thread (the failures are kept under m_writeFailLock and posted); all the
// rest runs on the user-interface thread.
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/mainroles.h"
#include "app/netreach.h"
#include "media/display/screeninput.h"
#include "recordings/recwriters.h"

namespace vidarc {

class IMainWindowFacts;
class CSessionView;
class CLiveReceiver;
class CTransfer;
class CMessageRouter;

class CMainLiveBackup : public IRecWriterOwner, public ILiveBackups {
 public:
  // What the live backup uses of the connection; each null while
  // disconnected.
  struct NetParts {
    NetReach<const CSessionView> session;  // whether live video runs, the recorder's model
    NetReach<CLiveReceiver> live;          // takes and stops the writer
    NetReach<CTransfer> transfer;          // whether a download runs
  };
  CMainLiveBackup(IMainWindowFacts& window, ILocalSettings& settings, IStatusReporter& status, NetParts net)
      : m_window(window), m_settings(settings), m_status(status), m_net(std::move(net)) {}

  void AddRoutes(CMessageRouter& router);

  // Starts backing up live video into the Download folder as a set named
  // `baseName` (empty: the PC's time in hexadecimal). Refused (false) while
  // no live video runs, while a backup runs, or for a name that is not a
  // safe file name of at most 100 characters (a status box says so).
  bool StartLiveBackup(const std::string& baseName);
  // The live backup writer for a base name; null while no live video runs
  // or a backup runs, or for a refused name.
  std::unique_ptr<ILiveBackupWriter> MakeLiveBackupWriter(const std::string& baseName) override;
  // Hands the writer to the live receiver (nothing while no live video runs
  // or a backup runs).
  void StartLiveBackup(std::unique_ptr<ILiveBackupWriter> writer) override;
  // Stops the running backup; its set is closed.
  void StopLiveBackup() override;
  bool IsLiveBackupOn() const override;
  // What the display window's right click offers.
  LiveBackupFacts Facts() const override;
  // Closes the sets of the Download folder that a dead program left open
  // and names them in one status box (not in player mode).
  void CloseLeftOpenSets();

  // The writers' side (any thread): progress goes to the main window; a
  // failure is kept and posted as WM_RECWRITER_FAILED.
  HWND RecWriterWindow() const override;
  void RecWriterFailed(const RecWriteFailure& failure) override;

 private:
  // Stops the backup and tells what a failed writer kept.
  void OnRecWriterFailed();

  IMainWindowFacts& m_window;
  ILocalSettings& m_settings;
  IStatusReporter& m_status;
  NetParts m_net;
  // A writer's failure, from its thread to the user-interface thread.
  std::mutex m_writeFailLock;
  std::vector<RecWriteFailure> m_writeFailures;
};

}  // namespace vidarc
