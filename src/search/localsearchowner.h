#pragma once
// What the local search window needs of the main window, apart from the
// window itself so that the main window's header stays free of the search
// panels' headers.
#include <functional>
#include <string>

class QWidget;

#include "recordings/localplay.h"
#include "recordings/playlist.h"
#include "recordings/playorigin.h"
#include "net/evententry.h"

namespace vidarc {

// What the connection says about starting local playback.
struct LocalConnectionFacts {
  bool connected = false;
  bool helloOk = false;
  bool remotePlayOn = false;
  bool liveRequested = false;
  bool playRequested = false;
  // Play buttons are disabled while the recorder plays or is asked to.
  bool PlayDisabled() const { return connected && (remotePlayOn || liveRequested || playRequested); }
  // A Play during remote playback does nothing.
  bool PlayIgnored() const { return connected && helloOk && remotePlayOn; }
};

// What the local search window needs of the main window.
class ILocalSearchOwner : public ILocalPlayOwner {
 public:
  // The folder of the local sets ("Download" under the data folder, or
  // under the current directory in player-only mode).
  virtual std::string LocalSetsFolder() const = 0;
  // The local event log's file.
  virtual std::string LocalLogFile() const = 0;
  virtual bool PlayerOnlyMode() const = 0;
  virtual bool DownloadRunning() const = 0;
  virtual int DateFormatSetting() const = 0;
  virtual LocalConnectionFacts ConnectionFacts() const = 0;
  // The record of the panel that made the current play list.
  virtual LocalPlayOrigin& PlayOrigin() = 0;
  virtual void ClearPlayList() = 0;
  virtual void StopLocalPlay(bool keepSubBar) = 0;
  // The running local player's list; null without one.
  virtual const CPlayList* RunningPlayList() const = 0;
  // The display window's event list (the sub-toolbar steps through it).
  virtual DisplayEventList& DisplayEvents() = 0;
  // Builds the play list, stops live video and remote playback and starts
  // the player; shows the no-recording status box when nothing plays.
  virtual bool OpenRecording(const RecordingEntry& entry) = 0;
  // The status box of a kind.
  virtual void ShowLocalStatus(int kind, int code) = 0;
  // The bookmark, local log, information or copy panel of a template id,
  // made inside `slot` (which owns it); `closeWindow` ends the search window
  // after the panel's Play or Backup. Null when there is no such panel.
  virtual QWidget* MakeToolPanel(int templateId, QWidget* slot, std::function<void()> closeWindow) = 0;
};

}  // namespace vidarc
