#pragma once
// What the download panels need of the main window: the room on the data
// folder's drive, whether live backup runs, the boxes and the name prompt
// they show, and the start of the download itself (the writer made and the
// data asked for through the connection).
//
// User-interface thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "search/download.h"

class QWidget;

namespace vidarc {

class IDownloadHost {
 public:
  virtual ~IDownloadHost() = default;
  // Free bytes on the data folder's drive; none for an optical drive or one
  // whose space cannot be read.
  virtual std::optional<uint64_t> DataFolderFreeBytes() const = 0;
  virtual bool LiveBackupRuns() const = 0;
  // A download writer exists (one download at a time).
  virtual bool DownloadRuns() const = 0;
  // Too little room for a size: the status box of kind 13 with the figures.
  virtual void ReportNoRoom(const SpaceCheck& space) = 0;
  // A modal box of up to three lines over `over`.
  virtual void ShowBox(QWidget* over, const std::vector<std::string>& lines) = 0;
  // The base-name prompt over `over`, modal: what was typed after OK (or
  // Enter), nothing when the operator closed it (Escape).
  virtual std::optional<std::string> AskBaseName(QWidget* over) = 0;
  // Makes the writer for `start` and sends its TRANS_DATA_REQ. False when
  // nothing started.
  virtual bool StartDownload(const BackupStart& start) = 0;
};

}  // namespace vidarc
