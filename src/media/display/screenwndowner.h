#pragma once
// What the display window asks of its owner (the main window): the recorder
// session, and what only the owner knows: its sound device, the operator's
// camera names, its local player and PTZ panel, its buttons, its resources,
// the live backup. Each of the display's parts is handed the roles it asks
// (IScreenSession, IScreenPtz ...); the owner answers them all as one
// IScreenOwner. Every method is the owner's to answer; tests use the shared
// fakes.
//
// Called on the user-interface thread only.
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "media/display/osd.h"
#include "media/display/screeninput.h"
#include "util/session.h"

namespace vidarc {

class ILiveBackupWriter;

// The recorder session as it is now.
class IScreenSession {
 public:
  virtual ~IScreenSession() = default;
  // NoSession() while there is no connection.
  virtual const IRecorderSession& Session() const = 0;
};

// The PTZ panel as the panes follow it.
class IScreenPtz {
 public:
  virtual ~IScreenPtz() = default;
  // The panel is open during live video; the PTZ camera and the panel's
  // state (0 none, 1 no PTZ there, 2 PTZ there).
  virtual bool IsPtzPanelLive() const = 0;
  virtual int PtzChannel() const = 0;
  virtual int PtzState() const = 0;
  // Makes a channel the PTZ camera and tells the recorder.
  virtual void SetPtzChannel(int channel) = 0;
  // The PTZ panel drives the dome's own menu: the panes take no mouse input.
  virtual bool IsPtzDomeMenu() const = 0;
};

// The local player as the panes show it.
class IScreenLocalPlayer {
 public:
  virtual ~IScreenLocalPlayer() = default;
  // Whether it runs, is paused, and its speed code.
  virtual bool HasLocalPlayer() const = 0;
  virtual bool IsLocalPlayerPaused() const = 0;
  virtual bool GetLocalPlayerSpeed(int* speed) const = 0;
  // A pane's audio mark facts in local playback (the player's state and
  // speed, the sound of the node it plays, the selected channel); false
  // without a player.
  virtual bool GetLocalAudioFacts(int channel, AudioMarkFacts* facts) const = 0;
};

// The owner's commands that the panes give.
class IScreenCommands {
 public:
  virtual ~IScreenCommands() = default;
  // Lights the channel's button and the one-pane split button.
  virtual void ShowSingleChannelButtons(int channel) = 0;
  // The layout popup of full screen picked a layout (the split buttons'
  // command); a double click shows one channel alone (fromDoubleClick keeps
  // the zoom flag).
  virtual void SetSplitMode(int code) = 0;
  virtual void SelectChannel(int channel, bool fromDoubleClick) = 0;
  // A double click went back from one pane to layout `code`: light its split
  // button, give the channel buttons their normal look and ask the recorder
  // for the shown channels.
  virtual void ZoomRestored(int code) = 0;
};

// What the on-screen display is drawn from besides the session.
class IScreenResources {
 public:
  virtual ~IScreenResources() = default;
  virtual bool HasSoundDevice() const = 0;
  // The operator's own name for a camera (empty when none), as bytes.
  virtual std::string CameraName(int channel) const = 0;
  // Mark bitmaps and texts by id.
  virtual QImage ResourceBitmap(int id) const = 0;
  virtual QString ResourceText(int id) const = 0;
};

// Live backup to this PC (right click during live video): the facts the
// offer is decided on; a writer for the base name the operator typed (null
// when none can be made); handing it to the connection; stopping it; and
// the opacity of its questions.
class IScreenLiveBackup {
 public:
  virtual ~IScreenLiveBackup() = default;
  virtual LiveBackupFacts LiveBackup() const = 0;
  virtual std::unique_ptr<ILiveBackupWriter> MakeLiveBackupWriter(const std::string& baseName) = 0;
  virtual void StartLiveBackup(std::unique_ptr<ILiveBackupWriter> writer) = 0;
  virtual void StopLiveBackup() = 0;
  // The opacity of the dialogs (entry 0 the prompts, 8 the boxes).
  virtual uint8_t Opacity(int entry) const = 0;
};

class IScreenOwner : public IScreenSession,
                     public IScreenPtz,
                     public IScreenLocalPlayer,
                     public IScreenCommands,
                     public IScreenResources,
                     public IScreenLiveBackup {};

}  // namespace vidarc
