#pragma once
// What the local search window's bookmark, log, information and copy
// panels need of their owner, and their common base: a 403 x 417 child
// placed at (197, 83) in the window, drawn on its background picture, with
// the skinned text buttons of the panels. The panels are self-contained:
// the window creates one with itself as the parent and a host, and deletes
// it when another panel takes its place.
#include <QPrinter>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "recordings/usbbackup.h"

namespace vidarc {

class CSkinTextButton;

// Play a recording set from a second: what the bookmark panel asks.
struct LocalPlayAsk {
  std::string setName;  // the set's base name in the recordings folder
  int32_t start = 0;    // recorder seconds
  int32_t end = 0;      // 0: to the end
  uint8_t panel = 0;    // the play origin's panel (LocalPlayPanel, playorigin.h)
  int32_t row = 0;      // its list row
};

class ILocalPanelHost {
 public:
  virtual ~ILocalPanelHost() = default;
  // The data folder (its Log folder holds the bookmarks and the local log).
  virtual std::string DataFolder() const = 0;
  // The folder of the local recording sets (player mode: the copy's own).
  virtual std::string RecordingsFolder() const = 0;
  virtual int DateFormat() const = 0;
  // The program's file version (major, minor, build, revision).
  virtual std::array<uint16_t, 4> FileVersion() const = 0;
  // The row of the bookmark panel's last Play, when the current play list
  // came from it; -1 otherwise.
  virtual int BookmarkPlayRow() const = 0;
  // Remote playback runs: local Play does nothing.
  virtual bool RemotePlayActive() const = 0;
  // Stops what plays and plays the set (the window closes afterwards).
  virtual void PlayLocal(const LocalPlayAsk& ask) = 0;
  // A status report (kind, code) to show in the status box.
  virtual void Report(int kind, int code) = 0;
  // The default printer, null when there is none.
  virtual std::unique_ptr<QPrinter> DefaultPrinter() = 0;
  // The copy worker: whether one runs, and starting one (the window closes
  // afterwards).
  virtual bool CopyRunning() const = 0;
  virtual void StartCopy(BackupJob job, uint32_t totalKB) = 0;
};

// The panels' place in the local search window.
constexpr int kLocalPanelX = 197, kLocalPanelY = 83, kLocalPanelW = 403, kLocalPanelH = 417;
constexpr uint32_t kLocalPanelSkin = 1751;
constexpr uint32_t kLocalPanelButtons = 2258;
constexpr uint32_t kLocalListTextColour = 0x783C3C;

class CLocalToolPanel : public QWidget {
  Q_OBJECT
 public:
  CLocalToolPanel(QWidget* parent, ILocalPanelHost& host, int templateId, uint32_t skinId = kLocalPanelSkin);

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;
  CSkinTextButton* MakeButton(int id, uint32_t textId, QRect r);

  ILocalPanelHost& m_host;

 private:
  uint32_t m_nSkin;
};

}  // namespace vidarc
